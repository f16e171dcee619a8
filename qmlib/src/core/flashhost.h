// TFlashHost: the host of one movie file. While a movie plays the window manager draws no
// frames. No movie player exists on this platform, so every host stays inactive and callers
// take their "no movie" paths.
#pragma once

class TFlashHostData;

class TFlashHost {
public:
    explicit TFlashHost(char const* file);
    ~TFlashHost();
    TFlashHost(TFlashHost const&) = delete;
    TFlashHost& operator=(TFlashHost const&) = delete;

    // False for an inactive host.
    bool Start(bool loop, bool translate, bool allowInput);
    bool IsPlaying();
    void Stop();

    char const* GetFile() const;
    bool IsActive() const;

private:
    TFlashHostData* mData;
};

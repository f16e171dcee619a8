// TStreamSpooler: one reader of a data source with a position of its own, filling output
// buffers with PCM; it wraps to the start of the data for a looping playback.
#pragma once

#include <cstdint>
#include <memory>

class TSoundDataSource;

class TStreamSpooler {
public:
    explicit TStreamSpooler(std::shared_ptr<TSoundDataSource> source);
    virtual ~TStreamSpooler() = default;
    TStreamSpooler(TStreamSpooler const&) = delete;
    TStreamSpooler& operator=(TStreamSpooler const&) = delete;

    // Fills bytes bytes of buffer from the current position, zeroing what the data does not
    // cover; *got receives the bytes of data written. False once the data ended without loop.
    virtual bool StreamToBuffer(int bytes, void* buffer, unsigned* got, bool loop);
    // Position = 2 x trunc(rate x seconds x channels).
    virtual void SetPosition(float seconds);
    virtual float GetLength();
    // Deletes the spooler; its owner calls this instead of deleting it.
    virtual void Destroy();
    virtual void Reset();

    std::shared_ptr<TSoundDataSource> const& GetSource() const { return mSource; }
    uint32_t GetPosition() const { return mPosition; }

private:
    std::shared_ptr<TSoundDataSource> mSource;
    uint32_t mPosition = 0;
};

// TSimpleHttp: the engine's small HTTP client. It collects an address and form arguments,
// starts one transfer at a time and is polled for its status; the transfer advances only while
// it is polled. The hiscore service is its user.
#pragma once

#include "foundation/str.h"

class THttpData;

class TSimpleHttp {
public:
    // Status of the last transfer, as GetStatus reports it.
    enum EStatus { kRunning = 0, kDone = 1, kFailed = 2, kFileNotOpened = 3 };

    // The configuration value that limits a reply's size in bytes, and its default (16 MiB, far
    // above any reply the hiscore server sends). A longer reply ends as a failed transfer.
    static char const* const kMaxReplyKey;
    static constexpr unsigned long kDefaultMaxReply = 16ul << 20;

    TSimpleHttp() = default;
    virtual ~TSimpleHttp();
    TSimpleHttp(TSimpleHttp const&) = delete;
    TSimpleHttp& operator=(TSimpleHttp const&) = delete;

    // Starts a new request description; a transfer still running is let go. Without outFile
    // the result is kept in memory.
    void Init(char const* url, bool post, char const* outFile = nullptr);
    // Appends "key=value" with the value percent-escaped; "?" starts the arguments of a GET,
    // "&" separates later ones.
    void AddArg(char const* key, char const* value);
    void AddArg(char const* key, int value);
    // Lets the current transfer go and starts a new one, its reply limited by the setting
    // kMaxReplyKey. The argument is not used.
    void DoRequest(int unused = 0);
    // kFailed when no transfer was started; otherwise gives the transfer one turn.
    int GetStatus();
    // The body of a finished in-memory transfer, NUL-terminated; null otherwise. Valid until
    // the transfer is let go.
    char const* GetContents() const;

    str const& GetArguments() const { return mArguments; }
    str const& GetAddress() const { return mAddress; }

private:
    void LetGo();

    str mAddress;
    str mArguments;
    str mOutFile;
    bool mFirstArg = true;
    bool mPost = false;
    THttpData* mWorker = nullptr;
};

// A value escaped for a query or form body by the table the hiscore server expects.
str HttpEscapeValue(char const* value);

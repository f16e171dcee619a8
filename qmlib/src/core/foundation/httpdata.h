// THttpData: one HTTP transfer, its result kept in memory or written to a resource file. The
// transfers run on libcurl's multi interface and advance only in turns the owner hands out
// (YieldTo), so a transfer never blocks its caller and nothing runs behind the main thread.
// Declared here for the online services. Implemented in qmlib/src/linux/httpdata.cpp.
//
// Ownership: the owner may read a transfer until it lets it go (LetGo). A transfer let go while
// still running goes on in later turns of any other transfer and frees itself once it has
// ended; one that has already ended is freed at once. Main thread only.
#pragma once

#include <cstddef>
#include <memory>

class THttpData {
public:
    enum EStatus { kRunning = 0, kDone = 1, kFailed = 2, kFileNotOpened = 3 };

    // Starts the transfer: a POST with args as the form body, or a GET of url followed by
    // args. With outFile (a resource name) the body is written there, else kept in memory. A
    // body longer than maxBody bytes ends the transfer as failed as soon as that is known (from
    // the length the server announces, or once that much has arrived).
    THttpData(char const* url, char const* outFile, char const* args, bool post,
              unsigned long maxBody);
    THttpData(THttpData const&) = delete;
    THttpData& operator=(THttpData const&) = delete;

    // One turn for every live transfer: moves what the network has ready and returns at once,
    // never waiting for data that has not arrived.
    void YieldTo();
    // Sets the stop flag and hands out one turn; the pointer must not be used afterwards.
    void LetGo();

    int GetStatus() const;
    // The NUL-terminated bytes received so far; null for a transfer into a file.
    char const* GetBuffer() const;
    unsigned long GetReceived() const;
    // Appends to the in-memory result, growing it by doubling up to the body limit; always
    // NUL-terminated. False when the result would pass the limit.
    bool WriteToBuffer(char const* data, unsigned long length);

    // Transfers that exist, held or let go; for tests.
    static int LiveTransfers();

private:
    friend class THttpPump;
    struct TTransfer;

    ~THttpData();
    // libcurl's body callback; self is the transfer.
    static size_t Receive(char* data, size_t size, size_t count, void* self);
    // The transfer library reported the end with this result code.
    void Finish(int result);
    void EndTransfer();

    std::unique_ptr<TTransfer> mTransfer;
};

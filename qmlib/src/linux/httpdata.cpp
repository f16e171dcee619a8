// THttpData on libcurl's multi interface: every live transfer is an easy handle on one shared
// multi handle, which exists while at least one transfer does. A turn performs what the sockets
// have ready and never waits for more (the game polls once a frame, and a frame cannot afford a
// wait), so the transfers advance only while someone polls, as cooperative threads did. The
// library itself is loaded with the first transfer (TCurlLibrary).
#include "foundation/httpdata.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "foundation/debug.h"
#include "files/file.h"
#include "linux/curllibrary.h"

namespace {
constexpr char kUserAgent[] = "qmlib/Mac";
// Larger results would overflow the 32-bit counters; the body limit never goes above it.
constexpr unsigned long kMaxResult = 0x7fffffffUL;
}  // namespace

struct THttpData::TTransfer {
    std::string url;
    std::string outFile;
    std::string args;
    CURL* easy = nullptr;
    std::unique_ptr<TFile> file;
    unsigned long received = 0;
    unsigned long maxBody = 0;
    std::vector<char> buffer;  // its size is the capacity; empty for a transfer into a file
    bool stop = false;
    bool post = false;
    bool writeFailed = false;
    bool tooLong = false;
    int status = kRunning;
};

// The multi handle and the transfers that exist. Made with the first transfer; removed when
// the last one is freed outside a turn, or at the end of the turn that freed it.
class THttpPump {
public:
    static THttpPump* Get() {
        if (!sPump) sPump = new THttpPump;
        return sPump;
    }
    static THttpPump* Existing() { return sPump; }

    CURLM* Multi() const { return mMulti; }
    TCurlLibrary const* Curl() const { return mCurl; }
    int Count() const { return static_cast<int>(mLive.size()); }
    void Enter(THttpData* transfer) { mLive.insert(transfer); }

    static void Leave(THttpData* transfer) {
        if (!sPump) return;
        sPump->mLive.erase(transfer);
        DropWhenIdle();
    }

    void RunTurn() {
        mInTurn = true;
        Perform();
        std::vector<THttpData*> ended;
        for (THttpData* transfer : mLive)
            if (transfer->mTransfer->stop && transfer->mTransfer->status != THttpData::kRunning)
                ended.push_back(transfer);
        for (THttpData* transfer : ended) delete transfer;
        mInTurn = false;
        DropWhenIdle();
    }

private:
    THttpPump() {
        if (mCurl) mMulti = mCurl->mMultiInit();
        if (!mMulti) WriteDbg("HTTP: the transfer library could not be started");
    }
    ~THttpPump() {
        if (mMulti) mCurl->mMultiCleanup(mMulti);
    }

    static void DropWhenIdle() {
        if (sPump && sPump->mLive.empty() && !sPump->mInTurn) {
            delete sPump;
            sPump = nullptr;
        }
    }

    void Perform() {
        if (!mMulti) return;
        int running = 0;
        mCurl->mMultiPerform(mMulti, &running);
        int left = 0;
        while (CURLMsg* message = mCurl->mMultiInfoRead(mMulti, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* owner = nullptr;
            mCurl->mEasyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
            if (owner) static_cast<THttpData*>(owner)->Finish(message->data.result);
        }
    }

    static THttpPump* sPump;
    TCurlLibrary const* const mCurl = TCurlLibrary::GetInstance();
    CURLM* mMulti = nullptr;
    std::set<THttpData*> mLive;
    bool mInTurn = false;
};

THttpPump* THttpPump::sPump = nullptr;

namespace {
using TReceiver = size_t (*)(char*, size_t, size_t, void*);

// A POST carries the arguments as its form body; a GET appends them to the address.
CURL* MakeRequest(std::string const& url, std::string const& args, bool post, unsigned long maxBody,
                  void* owner, TReceiver receive, TCurlLibrary const& curl) {
    CURL* easy = curl.mEasyInit();
    if (!easy) return nullptr;
    std::string address = post ? url : url + args;
    curl.mEasySetopt(easy, CURLOPT_URL, address.c_str());
    curl.mEasySetopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl.mEasySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.mEasySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A body announced as longer than the limit is refused before any of it is read.
    curl.mEasySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    curl.mEasySetopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl.mEasySetopt(easy, CURLOPT_WRITEDATA, owner);
    curl.mEasySetopt(easy, CURLOPT_PRIVATE, owner);
    if (post) {
        curl.mEasySetopt(easy, CURLOPT_POST, 1L);
        curl.mEasySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(args.size()));
        curl.mEasySetopt(easy, CURLOPT_COPYPOSTFIELDS, args.c_str());
    } else {
        curl.mEasySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    return easy;
}
}  // namespace

THttpData::THttpData(char const* url, char const* outFile, char const* args, bool post,
                     unsigned long maxBody)
    : mTransfer(std::make_unique<TTransfer>()) {
    TTransfer& t = *mTransfer;
    t.url = url ? url : "";
    t.outFile = outFile ? outFile : "";
    t.args = args ? args : "";
    t.post = post;
    t.maxBody = std::min(maxBody, kMaxResult - 1);
    THttpPump* pump = THttpPump::Get();
    pump->Enter(this);

    t.easy = pump->Multi() ? MakeRequest(t.url, t.args, t.post, t.maxBody, this, &THttpData::Receive, *pump->Curl())
                            : nullptr;
    if (t.easy && pump->Curl()->mMultiAddHandle(pump->Multi(), t.easy) != CURLM_OK) {
        pump->Curl()->mEasyCleanup(t.easy);
        t.easy = nullptr;
    }
    if (!t.easy) {
        // Nothing is opened, so an output file is left as it was.
        t.status = kFailed;
        return;
    }
    if (t.outFile.empty()) {
        t.buffer.assign(1, '\0');
        return;
    }
    t.file = std::make_unique<TFile>();
    if (!t.file->Open(t.outFile.c_str(), kFileWrite)) {
        WriteDbg("HTTP: the output file %s could not be opened", t.outFile.c_str());
        t.file.reset();
        t.status = kFileNotOpened;
        EndTransfer();
    }
}

THttpData::~THttpData() {
    EndTransfer();
    THttpPump::Leave(this);
}

// Hands the easy handle back and closes the output file; the status stays as set.
void THttpData::EndTransfer() {
    TTransfer& t = *mTransfer;
    if (t.easy) {
        // A handle exists only once the library is loaded.
        TCurlLibrary const* curl = TCurlLibrary::GetInstance();
        if (THttpPump* pump = THttpPump::Existing(); pump && pump->Multi())
            curl->mMultiRemoveHandle(pump->Multi(), t.easy);
        curl->mEasyCleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.file) t.file->Close();
    t.file.reset();
}

void THttpData::Finish(int result) {
    TTransfer& t = *mTransfer;
    bool ok = result == CURLE_OK && !t.writeFailed;
    if (result == CURLE_FILESIZE_EXCEEDED || t.tooLong)
        WriteDbg("HTTP: the reply is longer than %lu bytes, transfer ended", t.maxBody);
    else if (result != CURLE_OK && !t.writeFailed)
        WriteDbg("HTTP: transfer failed: %s",
                 TCurlLibrary::GetInstance()->mEasyStrerror(static_cast<CURLcode>(result)));
    t.status = ok ? kDone : kFailed;
    EndTransfer();
}

size_t THttpData::Receive(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<THttpData*>(self);
    TTransfer& t = *transfer->mTransfer;
    size_t length = size * count;
    if (length > t.maxBody - t.received) {
        t.tooLong = true;
        t.writeFailed = true;
        return 0;  // makes the library end the transfer with an error
    }
    bool written = t.file ? t.file->Write(data, length) == length
                          : transfer->WriteToBuffer(data, length);
    if (!written) {
        WriteDbg("HTTP: received data could not be stored, transfer ended");
        t.writeFailed = true;
        return 0;  // makes the library end the transfer with an error
    }
    t.received += length;
    return length;
}

void THttpData::YieldTo() {
    if (THttpPump* pump = THttpPump::Existing()) pump->RunTurn();
}

void THttpData::LetGo() {
    mTransfer->stop = true;
    if (mTransfer->status != kRunning) {
        delete this;
        return;
    }
    YieldTo();
}

int THttpData::GetStatus() const { return mTransfer->status; }

char const* THttpData::GetBuffer() const {
    return mTransfer->buffer.empty() ? nullptr : mTransfer->buffer.data();
}

unsigned long THttpData::GetReceived() const { return mTransfer->received; }

bool THttpData::WriteToBuffer(char const* data, unsigned long length) {
    TTransfer& t = *mTransfer;
    if (t.buffer.empty() || length > t.maxBody - t.received) return false;
    unsigned long need = t.received + length + 1;
    if (need > t.buffer.size()) {
        unsigned long capacity = t.buffer.size();
        while (capacity < need) capacity *= 2;
        t.buffer.resize(std::min(capacity, t.maxBody + 1));
    }
    std::memcpy(t.buffer.data() + t.received, data, length);
    t.buffer[t.received + length] = '\0';
    return true;
}


int THttpData::LiveTransfers() {
    THttpPump* pump = THttpPump::Existing();
    return pump ? pump->Count() : 0;
}

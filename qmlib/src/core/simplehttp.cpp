// TSimpleHttp: request description and escaping; the transfer itself is a THttpData.
#include "simplehttp.h"

#include <cstring>

#include "httpdata.h"

namespace {
// The bytes the server expects escaped; every other byte (letters, digits, ! ' ( ) * - . _ ~,
// control characters and bytes of 0x80 and above) passes unchanged.
constexpr char kEscaped[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
}  // namespace

// Null gives an empty string. The loop ends before the terminating NUL, which strchr would
// otherwise match. "a b&c" becomes "a%20b%26c".
str HttpEscapeValue(char const* value) {
    str out;
    if (!value) return out;
    for (char const* p = value; *p; ++p) {
        if (std::strchr(kEscaped, *p))
            out += str::getFormatted("%%%02X", static_cast<unsigned char>(*p));
        else
            out += *p;
    }
    return out;
}

TSimpleHttp::~TSimpleHttp() { LetGo(); }

void TSimpleHttp::Init(char const* url, bool post, char const* outFile) {
    mAddress = url ? url : "";
    mOutFile = outFile ? outFile : "";
    mPost = post;
    mArguments = str();
    mFirstArg = true;
    // Drops any earlier transfer, so GetStatus gives kFailed until DoRequest starts a new one.
    LetGo();
}

// Adding a=1 and then b=2 gives "?a=1&b=2", or "a=1&b=2" for a post. Only the value is escaped;
// the key goes in as it is given.
void TSimpleHttp::AddArg(char const* key, char const* value) {
    if (!mFirstArg)
        mArguments += '&';
    else if (!mPost)
        mArguments += '?';
    mArguments += key ? key : "";
    mArguments += '=';
    mArguments += HttpEscapeValue(value);
    mFirstArg = false;
}

void TSimpleHttp::AddArg(char const* key, int value) {
    AddArg(key, str::getFormatted("%d", value).c_str());
}

void TSimpleHttp::DoRequest(int) {
    LetGo();
    mWorker = new THttpData(mAddress.c_str(), mOutFile.empty() ? nullptr : mOutFile.c_str(),
                            mArguments.c_str(), mPost);
}

int TSimpleHttp::GetStatus() {
    if (!mWorker) return kFailed;
    // Yields to the worker before reading its status, which GetContents does not do.
    mWorker->YieldTo();
    return mWorker->GetStatus();
}

char const* TSimpleHttp::GetContents() const {
    if (!mWorker || mWorker->GetStatus() != kDone) return nullptr;
    return mWorker->GetBuffer();
}

void TSimpleHttp::LetGo() {
    if (!mWorker) return;
    THttpData* worker = mWorker;
    // Cleared before the call, so this object no longer refers to a worker it has let go.
    mWorker = nullptr;
    worker->LetGo();
}

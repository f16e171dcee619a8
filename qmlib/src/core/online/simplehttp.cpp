// TSimpleHttp: request description and escaping; the transfer itself is a THttpData.
#include "online/simplehttp.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/httpdata.h"
#include "foundation/platformbase.h"

namespace {
// The bytes the server expects escaped; every other byte (letters, digits, ! ' ( ) * - . _ ~,
// control characters and bytes of 0x80 and above) passes unchanged.
constexpr char kEscaped[] = " \"#$%&+,/:;<=>?@[\\]^`{|}";
}  // namespace

char const* const TSimpleHttp::kMaxReplyKey = "httpmaxreply";

namespace {
// The reply limit of the configuration; a value that is not a positive number gives the default.
unsigned long maxReply() {
    long long configured = std::atoll(TPlatformBase::GetConfig(TSimpleHttp::kMaxReplyKey, "").c_str());
    return configured > 0 ? static_cast<unsigned long>(configured) : TSimpleHttp::kDefaultMaxReply;
}
}  // namespace

str HttpEscapeValue(char const* value) {
    static char const kHex[] = "0123456789ABCDEF";
    std::string out;
    if (!value) return str();
    for (char const* p = value; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (std::strchr(kEscaped, *p)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += *p;
        }
    }
    return str(out.data(), out.size());
}

TSimpleHttp::~TSimpleHttp() { LetGo(); }

void TSimpleHttp::Init(char const* url, bool post, char const* outFile) {
    mAddress = url ? url : "";
    mOutFile = outFile ? outFile : "";
    mPost = post;
    mArguments = str();
    mFirstArg = true;
    LetGo();
}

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
                            mArguments.c_str(), mPost, maxReply());
}

int TSimpleHttp::GetStatus() {
    if (!mWorker) return kFailed;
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
    mWorker = nullptr;
    worker->LetGo();
}

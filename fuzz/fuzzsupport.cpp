// The shared set-up of the fuzz harnesses: the working folder and memory resources.
#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "sound/sounddatasource.h"

// Hostile sizes are refused by returning null from the allocator, as the engine expects of a
// failed allocation, rather than by the sanitizer stopping the run. A harness may define its own.
__attribute__((weak)) char const* FuzzSanitizerOptions() { return "allocator_may_return_null=1"; }

extern "C" char const* __asan_default_options() { return FuzzSanitizerOptions(); }

namespace {
std::string gFolder;

void RemoveFolder() {
    std::error_code error;
    if (!gFolder.empty()) std::filesystem::remove_all(gFolder, error);
}
}  // namespace

void FuzzSetUp() {
    if (!gFolder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "qmfuzz.XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    gFolder = pattern;
    atexit(RemoveFolder);
    for (char const* sub : {"assets", "user", "common", "desktop", "data"})
        std::filesystem::create_directories(gFolder + "/" + sub);
    std::filesystem::current_path(gFolder);
    setenv("HOME", gFolder.c_str(), 1);
    setenv("XDG_DATA_HOME", (gFolder + "/data").c_str(), 1);
    TFile::mUserDir = (gFolder + "/user").c_str();
    TFile::mCommonDir = (gFolder + "/common").c_str();
    TFile::mDesktopDir = (gFolder + "/desktop").c_str();
    TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
    TPlatform::SetConfig(TPlatform::kQMGameHandle, "fuzzgame");
    for (char const* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY"})
        unsetenv(name);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

unsigned DecodeSound(TSoundDataSource& source) {
    constexpr unsigned kMaxDecoded = 1u << 20;
    static char buffer[16384];
    unsigned position = 0;
    while (position < kMaxDecoded) {
        unsigned got = source.Read(buffer, position, sizeof buffer);
        if (got == 0)
            break;
        position += got;
    }
    return position;
}

std::string const& FuzzFolder() { return gFolder; }

TFuzzResource::TFuzzResource(char const* name, uint8_t const* data, size_t size)
    : mName(name), mBytes(data, data + size) {
    // A memory resource needs an address even when it holds nothing.
    mBytes.reserve(1);
    TFile::AddMemoryFile(mName.c_str(), mBytes.data(), static_cast<unsigned int>(mBytes.size()));
}

TFuzzResource::~TFuzzResource() {
    TFile::AddMemoryFile(mName.c_str(), nullptr, 0);
}

// What every fuzz harness shares: a private working folder with user, common and desktop
// folders (so nothing a harness does touches the machine's own files), the build's encryption
// key, and the fuzz input registered as a memory resource, so that each parser reads it through
// the engine's own file layer exactly as it reads a game file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Makes the working folder and points the file system at it, sets the build's key and a game
// handle, and drops any proxy setting (nothing a harness sends leaves the machine). Called once
// per process: libFuzzer's initialisation hook (defined with it) calls it for every harness.
void FuzzSetUp();

// The input registered under a resource name until the next call for that name (or Drop).
class TFuzzResource {
public:
    TFuzzResource(char const* name, uint8_t const* data, size_t size);
    ~TFuzzResource();
    TFuzzResource(TFuzzResource const&) = delete;
    TFuzzResource& operator=(TFuzzResource const&) = delete;

private:
    std::string mName;
    std::vector<unsigned char> mBytes;
};

class TSoundDataSource;

// Reads the source from the start until it ends or 1 MB is decoded (so that long streams stay
// quick); returns the bytes read.
unsigned DecodeSound(TSoundDataSource& source);

// The sanitizer options of the harness; the default lets hostile sizes fail allocation.
char const* FuzzSanitizerOptions();

// The working folder made by FuzzSetUp.
std::string const& FuzzFolder();

// Splits the first byte off the input as a selector of the harness's variant.
inline unsigned char TakeSelector(uint8_t const*& data, size_t& size) {
    if (size == 0) return 0;
    unsigned char selector = data[0];
    ++data;
    --size;
    return selector;
}

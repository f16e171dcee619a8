// The engine entry as the tests call it.
#include "platformfixture.h"

#include "foundation/quillmark.h"

void PlatformFixture::Run(std::vector<std::string> args, void (*main)(TPlatform*, char const*)) {
    args.insert(args.begin(), "test_platform");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    QuillmarkExec(static_cast<int>(args.size()), argv.data(), main, false);
}

// TCurlLibrary: libcurl opened with dlopen, its entry points looked up by name.
#include "linux/curllibrary.h"

#include <dlfcn.h>

#include "foundation/debug.h"

namespace {

// The library's names on Debian, by the TLS library it was built with.
constexpr char const* kLibraryNames[] = {"libcurl.so.4", "libcurl-gnutls.so.4"};

template <typename TEntry>
bool Resolve(void* library, char const* name, TEntry& entry) {
    entry = reinterpret_cast<TEntry>(dlsym(library, name));
    if (!entry) WriteDbg("HTTP: the transfer library has no %s", name);
    return entry != nullptr;
}

}  // namespace

TCurlLibrary const* TCurlLibrary::GetInstance() {
    static TCurlLibrary const* const sLibrary = [] {
        auto* library = new TCurlLibrary;
        if (library->Load()) return library;
        delete library;
        return static_cast<TCurlLibrary*>(nullptr);
    }();
    return sLibrary;
}

// The library stays loaded to the end of the run: its global state cannot be taken down while
// other libraries in the process may share its TLS library.
bool TCurlLibrary::Load() {
    void* library = nullptr;
    for (char const* name : kLibraryNames)
        if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!library) {
        WriteDbg("HTTP: the transfer library could not be loaded: %s", dlerror());
        return false;
    }
    decltype(&curl_global_init) globalInit = nullptr;
    bool const complete = Resolve(library, "curl_global_init", globalInit) &&
                          Resolve(library, "curl_easy_init", mEasyInit) &&
                          Resolve(library, "curl_easy_setopt", mEasySetopt) &&
                          Resolve(library, "curl_easy_getinfo", mEasyGetinfo) &&
                          Resolve(library, "curl_easy_cleanup", mEasyCleanup) &&
                          Resolve(library, "curl_easy_strerror", mEasyStrerror) &&
                          Resolve(library, "curl_multi_init", mMultiInit) &&
                          Resolve(library, "curl_multi_add_handle", mMultiAddHandle) &&
                          Resolve(library, "curl_multi_remove_handle", mMultiRemoveHandle) &&
                          Resolve(library, "curl_multi_perform", mMultiPerform) &&
                          Resolve(library, "curl_multi_info_read", mMultiInfoRead) &&
                          Resolve(library, "curl_multi_cleanup", mMultiCleanup);
    return complete && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

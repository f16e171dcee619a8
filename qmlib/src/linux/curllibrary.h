// TCurlLibrary: the entry points of libcurl, which the platform layer loads when the first HTTP
// transfer starts. The game talks HTTP only for its online scores, so a run that never does
// keeps libcurl and the TLS, Kerberos, LDAP and SSH libraries it brings (some 6 MB resident)
// out of the process.
#pragma once

#include <curl/curl.h>

class TCurlLibrary {
public:
    // The library, loaded and set up by the first call; null, said once in the log, when it
    // cannot be had: every transfer then fails.
    static TCurlLibrary const* GetInstance();

    decltype(&curl_easy_init) mEasyInit = nullptr;
    decltype(&curl_easy_setopt) mEasySetopt = nullptr;
    decltype(&curl_easy_getinfo) mEasyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) mEasyCleanup = nullptr;
    decltype(&curl_easy_strerror) mEasyStrerror = nullptr;
    decltype(&curl_multi_init) mMultiInit = nullptr;
    decltype(&curl_multi_add_handle) mMultiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) mMultiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) mMultiPerform = nullptr;
    decltype(&curl_multi_info_read) mMultiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) mMultiCleanup = nullptr;

private:
    TCurlLibrary() = default;
    bool Load();
};

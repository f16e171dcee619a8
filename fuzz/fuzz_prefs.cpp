// "user:prefs.dat" in both forms: the enciphered chunk file and the older XML store (with and
// without a key text, chosen by the first byte). The store is read, then queried.
#include "files/encryptionkey.h"
#include "files/prefs.h"
#include "engine/platform.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    unsigned char selector = TakeSelector(data, size);
    TPlatform::SetConfig(TPlatform::kEncryptionKey, selector & 1 ? "" : BuildEncryptionKey());
    TFuzzResource file("user:prefs.dat", data, size);
    TPrefs prefs(false);
    prefs.GetInstallKey();
    int users = prefs.GetNumUsers();
    unsigned char buffer[64];
    for (int user = -1; user < users && user < 8; ++user) {
        for (char const* key : {"name", "a", "b", "save", "volume"}) {
            prefs.GetStr(key, "-", user);
            prefs.GetInt(key, 0, user);
            prefs.GetBinary(key, buffer, sizeof buffer, user);
        }
    }
    if (users > 0)
        prefs.DeleteUser(0);
    return 0;
}

// The hardware fingerprint on Linux: the address of the first network interface, in name order,
// under /sys/class/net that is not a loopback and has a 6-byte hardware address.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "linux/directorysearch.h"
#include "foundation/machineid.h"

namespace {

constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK

// Held in a function so that it is constructed on first use, whichever static initializer asks
// first.
str& InterfaceFolder() {
    static str folder("/sys/class/net");
    return folder;
}

// The first line of a small file, or empty.
str ReadLine(str const& path) {
    FILE* file = fopen(path.c_str(), "r");
    if (!file) return str();
    char line[128] = {};
    if (!fgets(line, sizeof line, file)) line[0] = 0;
    fclose(file);
    line[strcspn(line, "\r\n")] = 0;
    return str(line);
}

// Accepts exactly six colon-separated hex bytes: "00:1a:2b:3c:4d:5e" leaves used at 17, its full
// length, while a longer hardware address also yields six values but fails the length test. An
// empty text or an all-zero address is refused.
bool ParseAddress(str const& text, unsigned char out[6]) {
    unsigned int b[6];
    int used = 0;
    if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%n", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
               &used) != 6 ||
        used != int(text.length()))
        return false;
    unsigned int any = 0;
    for (int i = 0; i < 6; ++i) {
        out[i] = static_cast<unsigned char>(b[i]);
        any |= b[i];
    }
    return any != 0;
}

bool IsLoopback(str const& folder, str const& name) {
    str type = ReadLine(folder + "/type");
    // With no readable type, only the name can tell.
    if (type.empty()) return name == "lo";
    return type.to_int() == kLoopbackType;
}

bool ReadFirstAddress(unsigned char address[6]) {
    std::vector<str> names;
    TDirectorySearch search(InterfaceFolder().c_str());
    str name;
    bool isFolder = false;
    // Entries here are normally symbolic links to device folders, which the search reports as
    // folders only when given isFolder.
    while (search.GetNextFile(&name, &isFolder))
        if (isFolder) names.push_back(name);
    // readdir promises no order; sorting keeps the chosen interface the same between runs.
    std::sort(names.begin(), names.end());
    for (str const& each : names) {
        str folder = InterfaceFolder() + "/" + each;
        if (IsLoopback(folder, each)) continue;
        if (ParseAddress(ReadLine(folder + "/address"), address)) return true;
    }
    return false;
}

}  // namespace

void qmSetNetworkInterfaceFolder(char const* folder) {
    InterfaceFolder() = folder ? folder : "/sys/class/net";
}

int GetHardwareFingerprint(long long& out) {
    // The address fills the first six bytes and the last two stay zero, so all eight copied are
    // defined.
    unsigned char bytes[8] = {};
    if (ReadFirstAddress(bytes)) {
        memcpy(&out, bytes, 8);
        return 1;
    }
    WriteDbg("GetMACAddress: no network interface with a hardware address in %s",
             InterfaceFolder().c_str());
    // The result is 1 here too; only this value marks the missing address.
    unsigned int halves[2] = {kNoFingerprintHalf, kNoFingerprintHalf};
    memcpy(&out, halves, 8);
    return 1;
}

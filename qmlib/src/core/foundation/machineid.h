// The machine identifier and unique identifiers, both built on the hardware fingerprint: the
// 6 bytes of the computer's network hardware address followed by two zero bytes.
// GetHardwareFingerprint and qmSetNetworkInterfaceFolder are implemented in
// qmlib/src/linux/hardwareid.cpp, the rest in foundation/machineid.cpp.
#pragma once

#include "foundation/str.h"

// Both 32-bit halves of the fingerprint when no hardware address can be read.
constexpr unsigned int kNoFingerprintHalf = 0xDEADBEEFu;

// Fills out with the fingerprint (or the failure value); always returns 1.
int GetHardwareFingerprint(long long& out);

// 16 characters with codes 64 to 95, derived from the fingerprint.
str qmGetComputerId();
str qmComputerIdFromFingerprint(long long fingerprint);

// Four words: the fingerprint's two halves in memory order, the time in seconds, one rand().
void qmGenerateGUID(long* out);
// The same four words, fetched afresh, as 32 lower-case hexadecimal digits.
str qmGenerateGUIDStr();

// The folder of network interfaces the fingerprint is read from ("/sys/class/net"); tests put
// a folder of their own there. Null restores the default.
void qmSetNetworkInterfaceFolder(char const* folder);

/*
 * Follows a machine's identity from a folder of network interfaces to the values built on it: an
 * interface address becomes an 8-byte fingerprint, which in turn supplies the start of the GUIDs
 * and the 16-character computer id. A temporary folder takes the place of the system's own. That
 * setting is shared by the whole process, so the fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/machineid.h"
#include "tempfolder.h"

namespace {

class MachineIdTest : public ::testing::Test {
protected:
    void TearDown() override { qmSetNetworkInterfaceFolder(nullptr); }

    // A null argument leaves the file out altogether, while an empty string writes a file holding
    // only a newline; the tests need both forms.
    void Interface(std::string const& name, char const* type, char const* address) {
        if (type) net.Write(name + "/type", std::string(type) + "\n");
        if (address) net.Write(name + "/address", std::string(address) + "\n");
    }
    // A fake /sys/class/net: the loopback, a tunnel without an address, a plain file, and two
    // Ethernet interfaces (one a link to its device folder, as in /sys).
    void FillTypicalFolder() {
        Interface("lo", "772", "00:00:00:00:00:00");
        Interface("a0tun", "65534", "");
        net.Write("bonding_masters", "");
        devices.Write("enp0s3/type", "1\n");
        devices.Write("enp0s3/address", "08:00:27:12:34:5a\n");
        std::filesystem::create_directory_symlink(devices / "enp0s3", net / "enp0s3");
        Interface("eth1", "1", "02:42:ac:11:00:02");
        qmSetNetworkInterfaceFolder(net.path().c_str());
    }

    TempFolder net;
    TempFolder devices;
};

// Splits the value as it lies in memory. On a little-endian machine half 0 of 08:00:27:12:34:5a is
// 0x12270008 and half 1 is 0x00005a34.
uint32_t Half(long long fingerprint, int i) {
    uint32_t halves[2];
    memcpy(halves, &fingerprint, 8);
    return halves[i];
}

// In name order a0tun comes first but has no address, so enp0s3 is taken ahead of eth1. Its six
// address bytes fill the front of the fingerprint and the last two stay zero.
TEST_F(MachineIdTest, FirstNonLoopbackInterfaceInNameOrder) {
    FillTypicalFolder();
    long long fingerprint = 0;
    EXPECT_EQ(GetHardwareFingerprint(fingerprint), 1);
    unsigned char bytes[8];
    memcpy(bytes, &fingerprint, 8);
    unsigned char const expected[8] = {0x08, 0x00, 0x27, 0x12, 0x34, 0x5a, 0, 0};
    EXPECT_EQ(0, memcmp(bytes, expected, 8));

    str guid = qmGenerateGUIDStr();
    ASSERT_EQ(guid.length(), 32u);
    EXPECT_EQ(guid.substr(0, 16), str::getFormatted("%08x%08x", Half(fingerprint, 0), Half(fingerprint, 1)));
    for (unsigned int i = 0; i < guid.length(); ++i)
        EXPECT_TRUE(isdigit(guid[i]) || (guid[i] >= 'a' && guid[i] <= 'f')) << guid.c_str();

    long words[4];
    qmGenerateGUID(words);
    // The words are of type long, which may be 64 bits wide, so the cast compares the low 32 bits
    // only.
    EXPECT_EQ(uint32_t(words[0]), Half(fingerprint, 0));
    EXPECT_EQ(uint32_t(words[1]), Half(fingerprint, 1));
    EXPECT_NEAR(double(words[2]), double(time(nullptr)), 5.0);
}

// The return value is 1 here too, so failure shows only in the two halves. An address of four
// bytes is not usable, and a missing folder gives the same result as one without a usable
// interface.
TEST_F(MachineIdTest, NoUsableInterfaceGivesTheFailureValue) {
    Interface("lo", nullptr, "00:00:00:00:00:00");
    Interface("sit0", "776", "00:00:00:00");
    qmSetNetworkInterfaceFolder(net.path().c_str());
    testing::internal::CaptureStderr();
    long long fingerprint = 0;
    EXPECT_EQ(GetHardwareFingerprint(fingerprint), 1);
    qmSetNetworkInterfaceFolder((net / "missing").c_str());
    long long missing = 0;
    GetHardwareFingerprint(missing);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Half(fingerprint, 0), kNoFingerprintHalf);
    EXPECT_EQ(Half(fingerprint, 1), kNoFingerprintHalf);
    EXPECT_EQ(missing, fingerprint);
}

TEST_F(MachineIdTest, IdentifierIsSixteenCharactersFromSixtyFourToNinetyFive) {
    FillTypicalFolder();
    str id = qmGetComputerId();
    EXPECT_EQ(id, qmGetComputerId());
    long long failure;
    uint32_t halves[2] = {kNoFingerprintHalf, kNoFingerprintHalf};
    memcpy(&failure, halves, 8);
    for (long long fingerprint : {0LL, -1LL, failure, 0x0000563412270008LL}) {
        str each = qmComputerIdFromFingerprint(fingerprint);
        ASSERT_EQ(each.length(), 16u);
        for (unsigned int i = 0; i < 16; ++i) {
            EXPECT_GE(each[i], 64);
            EXPECT_LE(each[i], 95);
        }
    }
    // This is the address of enp0s3 read as a little-endian number, which ties the id to the
    // interface chosen above.
    EXPECT_EQ(id, qmComputerIdFromFingerprint(0x00005a3412270008LL));
    EXPECT_NE(id, qmComputerIdFromFingerprint(failure));
    EXPECT_NE(qmComputerIdFromFingerprint(1), qmComputerIdFromFingerprint(2));
}

}  // namespace

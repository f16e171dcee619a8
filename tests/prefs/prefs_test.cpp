/*
 * The tests run TPrefs against real files in a temporary directory, checking both the values it
 * returns and the bytes it leaves on disk. Small helpers assemble tagged chunks by hand, so saved
 * files can be compared with expected bytes and damaged ones can be fed to the loader. A typical
 * test writes through one TPrefs in an inner scope, lets it be destroyed, then inspects the file
 * or loads it through a second instance. The fixture resets the directory, user path and
 * encryption key before each test, because some tests change them.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/encrypt.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "engine/platform.h"
#include "files/prefs.h"
#include "legacyprefs.h"

namespace {
using Bytes = std::string;

// Low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void putU32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) *out += static_cast<char>(v >> (8 * i));
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/qm_prefs_XXXXXX";
        mDir = mkdtemp(pattern);
        setenv("HOME", mDir.c_str(), 1);
        setenv("XDG_DATA_HOME", mDir.c_str(), 1);
        std::filesystem::create_directories(mDir + "/user");
        TFile::mUserDir = (mDir + "/user").c_str();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        TPlatform::SetConfig(TPlatform::kInstallKey, "");
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        // The path is static and would otherwise still name the directory removed on the next
        // line.
        TFile::mUserDir = str();
        std::filesystem::remove_all(mDir);
    }

    std::string prefsPath() const { return mDir + "/user/prefs.dat"; }
    // A file that can't be opened yields an empty string, so a missing file shows up as a failed
    // comparison.
    Bytes fileBytes(std::string const& path) const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(std::string const& path, Bytes const& bytes) const {
        // The temporary stream is flushed and closed when this statement ends, so a TPrefs created
        // next sees the whole file.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // "install.txt" as the asset scan would register it.
    void setInstallFile(std::string const& text) {
        std::string path = mDir + "/install.txt";
        writeFile(path, text);
        TFile::mResourceMap[str("install.txt")] = path.c_str();
    }

    // A chunk as the store writes it, its payload enciphered unless the tag begins with "U".
    Bytes chunk(char const* tag, Bytes const& payload) {
        TEncrypt cipher(BuildEncryptionKey());
        Bytes body = payload;
        if (tag[0] != 'U') {
            // The first call has no output buffer and only asks for the enciphered size; the
            // second fills the body.
            body.resize(cipher.EncryptBinary(payload.data(), payload.size(), nullptr, 0, false));
            cipher.EncryptBinary(payload.data(), payload.size(), body.data(), body.size(), false);
        }
        Bytes out(tag, 4);
        // The length counts the body as stored, after enciphering, not the plain payload.
        putU32(&out, body.size());
        return out + body;
    }
    // The terminating NUL is part of the stored text, so "75" takes three bytes.
    Bytes text(char const* s) { return Bytes(s, strlen(s) + 1); }
    // The key length includes its NUL and the value runs to the end of the chunk. For "volume" and
    // "75" that is 07 00, seven key bytes and three value bytes, 12 in all. One byte holds the
    // length here, so test keys must stay short.
    Bytes record(char const* key, Bytes const& value) {
        Bytes out;
        out += static_cast<char>(strlen(key) + 1);
        out += '\0';
        return out + text(key) + value;
    }
    Bytes user(int index) { return chunk("USER", Bytes{static_cast<char>(index), '\0'}); }

    std::string mDir;
};
}  // namespace

TEST_F(PrefsTest, FileHoldsOneValueByteForByte) {
    {
        TPrefs prefs(true);
        prefs.SetInt("volume", 75, -1, true);
    }
    // Values set for index -1 belong to no user and are stored behind USER chunk 0.
    Bytes expected = chunk("IKEY", text("unknown")) + chunk("IKEY", text("unknown")) + user(0) +
                     chunk("KVPR", record("volume", text("75")));
    EXPECT_EQ(fileBytes(prefsPath()), expected);

    TPrefs again(true);
    EXPECT_EQ(again.GetInt("volume", 0, -1), 75);
    // Integers are kept as decimal text, so the same value can be read either way.
    EXPECT_EQ(again.GetStr("volume", "", -1), str("75"));
}

TEST_F(PrefsTest, ValuesAndDefaults) {
    TPrefs prefs(false);
    prefs.SetStr("name", "Ann", 0, false);
    unsigned char blob[3] = {0, 0xff, 7};
    prefs.SetBinary("blob", blob, 3, 0, false);

    EXPECT_EQ(prefs.GetStr("name", "dflt", 0), str("Ann"));
    EXPECT_EQ(prefs.GetStr("nokey", "dflt", 0), str("dflt"));
    // Asking for a user who doesn't exist gives the default.
    EXPECT_EQ(prefs.GetStr("name", "dflt", 5), str("dflt"));
    EXPECT_EQ(prefs.GetInt("nokey", -12, -1), -12);

    unsigned char out[8] = {};
    // GetBinary returns 0 once the value is copied, the size needed if the buffer is missing or
    // too small, and -1 if there is no value. Here three bytes don't fit in none, nor in two.
    EXPECT_EQ(prefs.GetBinary("blob", nullptr, 0, 0), 3);
    EXPECT_EQ(prefs.GetBinary("blob", out, 2, 0), 3);
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, 0), 0);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), 3), Bytes("\0\xff\x07", 3));
    EXPECT_EQ(prefs.GetBinary("nokey", out, sizeof out, 0), -1);
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, 7), -1);  // no such user
    // The blob was set for user 0, and a lookup at index -1 doesn't search the users.
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, -1), -1);

    EXPECT_FALSE(std::filesystem::exists(prefsPath())) << "saving was not allowed";
}

TEST_F(PrefsTest, UsersAreCreatedAndDeleted) {
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetNumUsers(), 0);
    // Setting a value for user 3 also creates users 0 to 2, hence a count of four.
    prefs.SetStr("name", "D", 3, false);
    EXPECT_EQ(prefs.GetNumUsers(), 4);
    prefs.SetStr("name", "A", 0, false);
    prefs.SetStr("name", "B", 1, true);

    prefs.DeleteUser(0);
    // Later users move down one place: B goes from 1 to 0, the unnamed user from 2 to 1, and D
    // from 3 to 2.
    EXPECT_EQ(prefs.GetNumUsers(), 3);
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("B"));
    EXPECT_EQ(prefs.GetStr("name", "-", 1), str("-"));
    EXPECT_EQ(prefs.GetStr("name", "", 2), str("D"));
    prefs.DeleteUser(9);
    EXPECT_EQ(prefs.GetNumUsers(), 3);

    prefs.SetStr("far", "x", static_cast<int>(TPrefs::kMaxListIndex), false);  // unreadable index
    EXPECT_EQ(prefs.GetNumUsers(), 3);
    prefs.SavePrefs();
    TPrefs again(true);
    // User 1 holds no values but must still count after a reload, or D would lose index 2.
    EXPECT_EQ(again.GetNumUsers(), 3);
    EXPECT_EQ(again.GetStr("name", "", 2), str("D"));
}

TEST_F(PrefsTest, InstallKeysKeepInstallationsApart) {
    setInstallFile("Alpha");
    {
        TPrefs prefs(true);
        // The key is the install file's text in lower case.
        EXPECT_EQ(prefs.GetInstallKey(), str("alpha"));
        prefs.SetStr("name", "Ann", 0, true);
    }
    setInstallFile("b");
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        prefs.SetStr("name", "Bob", 0, true);
    }
    setInstallFile("");  // adopts the key saved last
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetInstallKey(), str("b"));
        EXPECT_EQ(prefs.GetStr("name", "", 0), str("Bob"));
    }
    setInstallFile("alpha");
    TPrefs prefs(true);
    // Ann's value has to survive the save made under key "b", so saving must carry over the other
    // installations' data.
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
}

TEST_F(PrefsTest, BadChunkEndsTheLoadKeepingEarlierValues) {
    Bytes good = chunk("IKEY", text("unknown")) + chunk("IKEY", text("unknown")) + user(0) +
                 chunk("KVPR", record("a", text("1")));
    // Appended after most of the bad chunks. It is valid in itself, so failing to find "b" shows
    // that loading stops at the damage instead of skipping it.
    Bytes later = chunk("KVPR", record("b", text("2")));
    Bytes zeroLength("KVPR\0\0\0\0", 8);
    Bytes huge = "KVPR";
    putU32(&huge, TPrefs::kMaxChunkLength + 1);
    // The length field still states the full body, but its last three bytes are gone.
    Bytes truncated = later.substr(0, later.size() - 3);
    // Claims a 64-byte key when only two bytes follow.
    Bytes badKeyLength = chunk("KVPR", Bytes("\x40\0ab", 4));
    Bytes emptyKey = chunk("KVPR", Bytes("\0\0value", 7));
    // The two key bytes are "ab", so the last one isn't the required NUL.
    Bytes keyWithoutNul = chunk("KVPR", Bytes("\x02\0abvalue", 9));
    for (Bytes const& bad : {zeroLength + later, huge + later, truncated, badKeyLength + later,
                             chunk("JUNK", "xyz") + later, chunk("USER", Bytes("\x01\x04", 2)) + later,
                             emptyKey + later, keyWithoutNul + later}) {
        writeFile(prefsPath(), good + bad);
        {
            TPrefs prefs(true);
            EXPECT_EQ(prefs.GetStr("a", "", -1), str("1"));
            EXPECT_EQ(prefs.GetStr("b", "-", -1), str("-"));
            // The damaged original is set aside when saving, before new content takes its place.
            prefs.SavePrefs();
        }
        EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), good + bad);
        // Without this the next round's copy would get a numbered name and the comparison above
        // would read a stale file.
        std::filesystem::remove(prefsPath() + ".damaged");
    }
}

TEST_F(PrefsTest, EmptyBinaryValueReadsAsEmptyText) {
    TPrefs prefs(false);
    prefs.SetBinary("blank", nullptr, 0, -1, false);
    // A zero-length value still exists, so the default "-" must not be returned.
    EXPECT_EQ(prefs.GetStr("blank", "-", -1), str(""));
    EXPECT_EQ(prefs.GetBinary("blank", nullptr, 0, -1), 0);
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideBeforeSaving) {
    Bytes garbage = "this is not a preferences file at all";
    writeFile(prefsPath(), garbage);
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        EXPECT_EQ(fileBytes(prefsPath()), garbage) << "loading changes nothing";
        prefs.SetStr("name", "Ann", 0, true);
        // The second save finds a good file written by the first and must not disturb the copy
        // already set aside.
        prefs.SetStr("name", "Ann", 1, true);
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), garbage);
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetStr("name", "", 1), str("Ann"));

    // A second damaged file never replaces the first one kept.
    writeFile(prefsPath(), "again");
    TPrefs second(true);
    second.SavePrefs();
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), garbage);
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged1"), "again");
}

TEST_F(PrefsTest, FileUnderAnotherKeyIsKeptAside) {
    {
        TPrefs prefs(true);
        prefs.SetStr("name", "Ann", 0, true);
    }
    Bytes original = fileBytes(prefsPath());
    TPlatform::SetConfig(TPlatform::kEncryptionKey, "b3RoZXJrZXkAAA");
    {
        TPrefs prefs(true);
        // USER chunks are stored plain, but the IKEY chunks before them can't be read under the
        // new key, so no users are loaded.
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        prefs.SavePrefs();
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), original);
}

namespace {
// Runs in the death test's child process, since the lowered limit can't be undone there. Reaching
// the exit means the save was not interrupted, which fails the test.
void saveBeyondFileSizeLimit() {
    // The default action kills the process; an ignored signal would only make the write fail.
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit = {64, 64};
    setrlimit(RLIMIT_FSIZE, &limit);
    TPrefs prefs(true);
    prefs.SetStr("save", std::string(100000, 's').c_str(), 0, true);
    std::exit(0);
}
}  // namespace

TEST_F(PrefsTest, InterruptedSaveLeavesTheOldFileWhole) {
    {
        TPrefs prefs(true);
        prefs.SetStr("name", "Ann", 0, true);
    }
    Bytes original = fileBytes(prefsPath());
    // The child dies of SIGXFSZ while its save writes past the file size limit.
    EXPECT_EXIT(saveBeyondFileSizeLimit(), testing::KilledBySignal(SIGXFSZ), "");
    // Holds only if a save leaves the existing file alone until the new content is completely
    // written.
    EXPECT_EQ(fileBytes(prefsPath()), original);
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
    EXPECT_EQ(prefs.GetStr("save", "-", 0), str("-"));
}

namespace {
// Two installations: the first has a global value, read at index -1, and one player, read as user
// 0; the second has only a global value.
std::string const kLegacyStore =
    "<>\n    <install\n        qminstallkey=\"Unknown\">\n        <global\n            volume=\"5\">\n"
    "        </global>\n        <player\n            name=\"Ann\"\n            level=\"3\">\n"
    "        </player>\n    </install>\n    <install\n        qminstallkey=\"other\">\n"
    "        <global\n            name=\"Zed\">\n        </global>\n    </install>\n</>\n";
}  // namespace

TEST_F(PrefsTest, LegacyFileIsReadAndRewrittenAsChunks) {
    writeFile(prefsPath(), legacyFile(kLegacyStore, legacyChecksum(kLegacyStore)));
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetInt("volume", 0, -1), 5);
        EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
        EXPECT_EQ(prefs.GetInt("level", 0, 0), 3);
        EXPECT_EQ(prefs.GetNumUsers(), 1);
    }
    // No save was requested, yet once the first instance is gone the file must be in chunk form.
    EXPECT_EQ(fileBytes(prefsPath()).substr(0, 4), "IKEY");
    EXPECT_FALSE(std::filesystem::exists(prefsPath() + ".damaged"));
    setInstallFile("Other");
    TPrefs other(true);
    // Reads the second installation from the rewritten file, so the conversion must keep
    // installations other than the current one.
    EXPECT_EQ(other.GetStr("name", "", -1), str("Zed"));
}

TEST_F(PrefsTest, LegacyFileWithoutKeyIsTheStoreItself) {
    TPlatform::SetConfig(TPlatform::kEncryptionKey, "");
    // The store text is written bare, without the wrapping and checksum that legacyFile adds in
    // the other legacy tests.
    writeFile(prefsPath(), kLegacyStore);
    setInstallFile("");  // adopts the first installation's key
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetInstallKey(), str("unknown"));
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
}

TEST_F(PrefsTest, LegacyFileFailingItsCheckIsKeptAside) {
    // Flipping the lowest bit guarantees a wrong checksum while the store text stays intact, so
    // only the check can cause the rejection.
    std::string file = legacyFile(kLegacyStore, legacyChecksum(kLegacyStore) ^ 1);
    writeFile(prefsPath(), file);
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 0);
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), file);
    EXPECT_EQ(fileBytes(prefsPath()).substr(0, 4), "IKEY");
}

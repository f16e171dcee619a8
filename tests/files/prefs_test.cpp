#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "files/encrypt.h"
#include "files/encryptionkey.h"
#include "files/file.h"
#include "engine/platform.h"
#include "files/prefs.h"
#include "files/savegenerations.h"
#include "files/userfolderlock.h"
#include "legacyprefs.h"
#include "privatehome.h"

namespace {
using Bytes = std::string;

void putU32(Bytes* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) *out += static_cast<char>(v >> (8 * i));
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        mHome.emplace("qm_prefs_");
        ASSERT_TRUE(mHome->made());
        mDir = mHome->path();
        std::filesystem::create_directories(mDir + "/user");
        TFile::mUserDir = (mDir + "/user").c_str();
        TPlatform::SetConfig(TPlatform::kEncryptionKey, BuildEncryptionKey());
        TPlatform::SetConfig(TPlatform::kInstallKey, "");
    }
    void TearDown() override {
        TFile::ShutDownFileSystem();
        TFile::mUserDir = str();
        mHome.reset();
    }

    std::string prefsPath() const { return mDir + "/user/prefs.dat"; }
    Bytes fileBytes(std::string const& path) const {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(std::string const& path, Bytes const& bytes) const {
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
            body.resize(cipher.EncryptBinary(payload.data(), payload.size(), nullptr, 0, false));
            cipher.EncryptBinary(payload.data(), payload.size(), body.data(), body.size(), false);
        }
        Bytes out(tag, 4);
        putU32(&out, body.size());
        return out + body;
    }
    Bytes text(char const* s) { return Bytes(s, strlen(s) + 1); }
    Bytes record(char const* key, Bytes const& value) {
        Bytes out;
        out += static_cast<char>(strlen(key) + 1);
        out += '\0';
        return out + text(key) + value;
    }
    Bytes user(int index) { return chunk("USER", Bytes{static_cast<char>(index), '\0'}); }

    // Two saves, the second adding a player: the files they wrote and the side file after them.
    struct TwoSaves {
        Bytes previous, newest, sums;
    };
    TwoSaves twoSaves() {
        {
            TPrefs prefs(true);
            prefs.SetStr("name", "Ann", 0, true);
            prefs.SetStr("name", "Bob", 1, true);
        }
        Bytes previous = fileBytes(prefsPath());
        {
            TPrefs prefs(true);
            prefs.SetStr("name", "Cid", 2, true);
        }
        return {previous, fileBytes(prefsPath()), fileBytes(prefsPath() + ".sum")};
    }

    std::optional<PrivateHome> mHome;
    std::string mDir;
};
}  // namespace

TEST_F(PrefsTest, FileHoldsOneValueByteForByte) {
    {
        TPrefs prefs(true);
        prefs.SetInt("volume", 75, -1, true);
    }
    Bytes expected = chunk("IKEY", text("unknown")) + chunk("IKEY", text("unknown")) + user(0) +
                     chunk("KVPR", record("volume", text("75")));
    EXPECT_EQ(fileBytes(prefsPath()), expected);

    TPrefs again(true);
    EXPECT_EQ(again.GetInt("volume", 0, -1), 75);
    EXPECT_EQ(again.GetStr("volume", "", -1), str("75"));
}

TEST_F(PrefsTest, ValuesAndDefaults) {
    TPrefs prefs(false);
    prefs.SetStr("name", "Ann", 0, false);
    unsigned char blob[3] = {0, 0xff, 7};
    prefs.SetBinary("blob", blob, 3, 0, false);

    EXPECT_EQ(prefs.GetStr("name", "dflt", 0), str("Ann"));
    EXPECT_EQ(prefs.GetStr("nokey", "dflt", 0), str("dflt"));
    EXPECT_EQ(prefs.GetStr("name", "dflt", 5), str("dflt"));
    EXPECT_EQ(prefs.GetInt("nokey", -12, -1), -12);

    unsigned char out[8] = {};
    EXPECT_EQ(prefs.GetBinary("blob", nullptr, 0, 0), 3);
    EXPECT_EQ(prefs.GetBinary("blob", out, 2, 0), 3);
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, 0), 0);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(out), 3), Bytes("\0\xff\x07", 3));
    EXPECT_EQ(prefs.GetBinary("nokey", out, sizeof out, 0), -1);
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, 7), -1);  // no such user
    EXPECT_EQ(prefs.GetBinary("blob", out, sizeof out, -1), -1);

    EXPECT_FALSE(std::filesystem::exists(prefsPath())) << "saving was not allowed";
}

TEST_F(PrefsTest, UsersAreCreatedAndDeleted) {
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetNumUsers(), 0);
    prefs.SetStr("name", "D", 3, false);
    EXPECT_EQ(prefs.GetNumUsers(), 4);
    prefs.SetStr("name", "A", 0, false);
    prefs.SetStr("name", "B", 1, true);

    prefs.DeleteUser(0);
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
    EXPECT_EQ(again.GetNumUsers(), 3);
    EXPECT_EQ(again.GetStr("name", "", 2), str("D"));
}

TEST_F(PrefsTest, InstallKeysKeepInstallationsApart) {
    setInstallFile("Alpha");
    {
        TPrefs prefs(true);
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
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
}

TEST_F(PrefsTest, LoadingGoesOnAfterADamagedChunk) {
    Bytes good = chunk("IKEY", text("unknown")) + chunk("IKEY", text("unknown")) + user(0) +
                 chunk("KVPR", record("a", text("1")));
    Bytes later = chunk("KVPR", record("b", text("2")));
    Bytes nextUser = user(1) + chunk("KVPR", record("c", text("3")));
    Bytes valueChunk = chunk("KVPR", record("x", text("lost")));
    Bytes longer = valueChunk, shorter = valueChunk, notBlocks = valueChunk, badPadding = valueChunk;
    longer[4] += 8;
    shorter[4] -= 8;
    notBlocks[4] += 1;
    badPadding.back() ^= 0x40;
    Bytes huge = valueChunk;
    huge.replace(4, 4, Bytes("\x01\0\x40\0", 4));  // above the 4 MiB limit
    Bytes zeroLength("KVPR\0\0\0\0", 8);
    Bytes truncated = later.substr(0, later.size() - 3);
    struct Case {
        char const* what;
        Bytes bad;
        bool laterKept;     // the value after the damage, in the same set
        bool nextUserKept;  // the next set's value
    } const cases[] = {
        {"length 0", zeroLength, true, true},
        {"length above the limit", huge, true, true},
        {"length one block too long", longer, true, true},
        {"length one block too short", shorter, true, true},
        {"length not whole blocks", notBlocks, true, true},
        {"padding encryption cannot write", badPadding, true, true},
        {"key length past the record", chunk("KVPR", Bytes("\x40\0ab", 4)), true, true},
        {"empty key", chunk("KVPR", Bytes("\0\0value", 7)), true, true},
        {"key without its NUL", chunk("KVPR", Bytes("\x02\0abvalue", 9)), true, true},
        {"tag damaged", "KVPS" + valueChunk.substr(4), true, true},
        // A lost set index: the values after it could belong to any set.
        {"index above the limit", chunk("USER", Bytes("\x01\x04", 2)), false, true},
        {"index of three bytes", chunk("USER", Bytes("\x01\0\0", 3)), false, true},
        // A chunk that names no tag could have been any, an install key too.
        {"unknown tag", chunk("JUNK", "xyz"), false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case without an earlier generation, so that what is kept is what reads.
        for (char const* side : {".1", ".sum"}) std::filesystem::remove(prefsPath() + side);
        writeFile(prefsPath(), good + c.bad + later + nextUser);
        {
            TPrefs prefs(true);
            EXPECT_EQ(prefs.GetStr("a", "", -1), str("1"));
            EXPECT_EQ(prefs.GetStr("b", "-", -1), str(c.laterKept ? "2" : "-"));
            EXPECT_EQ(prefs.GetStr("x", "-", -1), str("-"));
            EXPECT_EQ(prefs.GetStr("c", "-", 0), str(c.nextUserKept ? "3" : "-"));
            prefs.SavePrefs();
        }
        EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), good + c.bad + later + nextUser);
        std::filesystem::remove(prefsPath() + ".damaged");
    }

    writeFile(prefsPath(), good + truncated);
    TPrefs prefs(false);
    EXPECT_EQ(prefs.GetStr("a", "", -1), str("1"));
    EXPECT_EQ(prefs.GetStr("b", "-", -1), str("-"));
}

TEST_F(PrefsTest, ChunksBeforeTheFirstInstallKeyBelongNowhere) {
    Bytes first = chunk("IKEY", text("unknown"));
    Bytes rest = first + user(0) + chunk("KVPR", record("a", text("1")));
    Bytes orphans = user(0) + chunk("KVPR", record("z", text("9")));
    for (Bytes const& front : {Bytes("garbage in front"), orphans, "IKEX" + first.substr(4) + orphans}) {
        writeFile(prefsPath(), front + rest);
        TPrefs prefs(false);
        EXPECT_EQ(prefs.GetStr("a", "", -1), str("1"));
        EXPECT_EQ(prefs.GetStr("z", "-", -1), str("-"));
    }
}

namespace {
// Where each stored value lives: installation, set (-1 the global one) and key.
using ValueSpot = std::tuple<std::string, int, std::string>;
using StoredValues = std::map<ValueSpot, std::string>;

struct StoredChunk {
    size_t at;
    size_t size;
    std::string tag;
    std::string install;
    int user;
    std::string key;
};

char const* const kInstalls[] = {"a", "b"};
char const* const kKeys[] = {"name", "level", "room"};
}  // namespace

// A file of two installations, "b" saved last; every byte of every chunk's tag and length, and
// of every install key, damaged in turn costs only what that chunk carried.
TEST_F(PrefsTest, DamagedChunkHeaderOrKeyCostsOnlyThatChunk) {
    StoredValues all;
    auto store = [&](TPrefs& prefs, char const* install, int user, char const* key, std::string value) {
        prefs.SetStr(key, value.c_str(), user, false);
        all[{install, user, key}] = value;
    };
    setInstallFile("a");
    {
        TPrefs prefs(true);
        store(prefs, "a", -1, "level", "5");
        store(prefs, "a", 0, "name", "Ann");
        store(prefs, "a", 0, "room", "garden");
        store(prefs, "a", 1, "name", "Bob");
        store(prefs, "a", 2, "name", "Cid");
        store(prefs, "a", 2, "level", "12");
        prefs.SavePrefs();
    }
    setInstallFile("b");
    {
        TPrefs prefs(true);
        store(prefs, "b", -1, "room", "hall");
        store(prefs, "b", 0, "name", "Dee");
        store(prefs, "b", 1, "name", "Eve");
        prefs.SavePrefs();
    }
    // The rescue of a damaged file, as for a file of an earlier build: no checksums, no
    // previous generation.
    std::filesystem::remove(prefsPath() + ".sum");
    std::filesystem::remove(prefsPath() + ".1");
    Bytes const original = fileBytes(prefsPath());

    auto loaded = [&] {
        StoredValues values;
        for (char const* install : kInstalls) {
            setInstallFile(install);
            TPrefs prefs(false);
            for (int user = -1; user < 4; ++user)
                for (char const* key : kKeys) {
                    str value = prefs.GetStr(key, "\x01", user);
                    if (value != str("\x01")) values[{install, user, key}] = value.c_str();
                }
        }
        return values;
    };
    ASSERT_EQ(loaded(), all);

    TEncrypt cipher(BuildEncryptionKey());
    auto plain = [&](size_t at, uint32_t length) {
        std::string out(length, '\0');
        cipher.DecryptBinary(original.data() + at, length, out.data(), length, false);
        return out.substr(0, cipher.GetLastSize());
    };
    std::vector<StoredChunk> chunks;
    std::string install;
    int user = -1;
    for (size_t at = 0; at < original.size();) {
        std::string tag = original.substr(at, 4);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(original[at + 4 + i])) << (8 * i);
        std::string key;
        if (tag == "IKEY") install = plain(at + 8, length).c_str();
        if (tag == "USER") user = uint8_t(original[at + 8]) - 1;
        if (tag == "KVPR") key = plain(at + 8, length).substr(2).c_str();
        chunks.push_back({at, 8 + length, tag, install, user, key});
        at += 8 + length;
    }
    ASSERT_EQ(chunks.size(), 3u + 7u + all.size());

    for (StoredChunk const& c : chunks) {
        StoredValues expected = all;
        std::erase_if(expected, [&](auto const& entry) {
            auto const& [spot, value] = entry;
            auto const& [inInstall, inUser, inKey] = spot;
            if (c.tag == "KVPR") return spot == ValueSpot{c.install, c.user, c.key};
            if (c.tag == "USER") return inInstall == c.install && inUser == c.user;
            // The first chunk names the installation saved last, whose own section is found
            // again by the same bytes or as the one section whose key was lost: only another
            // installation's key is lost.
            return c.at > 0 && c.install == "a" && inInstall == "a";
        });
        size_t const damagedBytes = c.tag == "IKEY" ? c.size : 8;
        for (size_t byte = 0; byte < damagedBytes; ++byte)
            for (int flip : {0x01, 0x10, 0x80}) {
                SCOPED_TRACE(c.tag + " at " + std::to_string(c.at) + ", byte " + std::to_string(byte) +
                             " ^ " + std::to_string(flip));
                Bytes damaged = original;
                damaged[c.at + byte] ^= static_cast<char>(flip);
                writeFile(prefsPath(), damaged);
                EXPECT_EQ(loaded(), expected);
            }
    }
}

TEST_F(PrefsTest, EmptyBinaryValueReadsAsEmptyText) {
    TPrefs prefs(false);
    prefs.SetBinary("blank", nullptr, 0, -1, false);
    EXPECT_EQ(prefs.GetStr("blank", "-", -1), str(""));
    EXPECT_EQ(prefs.GetBinary("blank", nullptr, 0, -1), 0);
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAtOnce) {
    Bytes garbage = "this is not a preferences file at all";
    writeFile(prefsPath(), garbage);
    { TPrefs viewer(false); }
    EXPECT_EQ(fileBytes(prefsPath()), garbage) << "a store that never writes moves nothing";
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), garbage);
        EXPECT_EQ(fileBytes(prefsPath()).substr(0, 4), "IKEY") << "what was kept (nothing) is the new file";
        prefs.SetStr("name", "Ann", 0, true);
        prefs.SetStr("name", "Ann", 1, true);
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), garbage);
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetStr("name", "", 1), str("Ann"));

    // A second damaged file never replaces the first one kept.
    writeFile(prefsPath(), "again");
    TPrefs second(true);
    EXPECT_EQ(second.GetNumUsers(), 1) << "the previous generation, saved before the last";
    EXPECT_EQ(second.GetStr("name", "", 0), str("Ann"));
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), garbage);
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged1"), "again");

    // However many names are taken, the next damaged file gets a free one and saving goes on.
    for (int i = 2; i < 100; ++i) writeFile(prefsPath() + ".damaged" + std::to_string(i), "earlier");
    writeFile(prefsPath(), "and again");
    {
        TPrefs crowded(true);
        EXPECT_EQ(fileBytes(prefsPath() + ".damaged100"), "and again");
        crowded.SetStr("name", "Dee", 1, true);
    }
    EXPECT_EQ(TPrefs(true).GetStr("name", "", 1), str("Dee"));
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged99"), "earlier");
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
        EXPECT_EQ(prefs.GetNumUsers(), 0);
        prefs.SavePrefs();
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), original);
}

namespace {
void saveBeyondFileSizeLimit() {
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
    EXPECT_EQ(fileBytes(prefsPath()), original);
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
    EXPECT_EQ(prefs.GetStr("save", "-", 0), str("-"));
}

TEST_F(PrefsTest, KilledSavesTemporaryFileIsRemovedAtTheNextStart) {
    auto folderNames = [&] {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(mDir + "/user"))
            if (entry.path().extension() != ".sum") names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EXIT(saveBeyondFileSizeLimit(), testing::KilledBySignal(SIGXFSZ), "");
    std::vector<std::string> left = folderNames();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].substr(0, 13), "prefs.dat.tmp");
    // A save killed while it wrote the side file, or before it renamed the link that becomes
    // the previous generation, leaves those too.
    writeFile(mDir + "/user/prefs.dat.sum.tmpAbC123", "x");
    writeFile(mDir + "/user/prefs.dat.1.link", "x");
    // Names that a save of this file does not make stay.
    for (char const* other : {"prefs.dat.tmp12345", "prefs.dat.tmp1234567", "hiscore.dat.tmpAbC123"})
        writeFile(mDir + "/user/" + other, "x");

    { TPrefs viewer(false); }  // a store that never writes leaves the folder alone
    { TPrefs unlocked(true); }  // nor does one that may race another copy of the game
    EXPECT_EQ(folderNames().size(), 6u);
    ASSERT_EQ(TUserFolderLock::Take((mDir + "/user").c_str()), TUserFolderLock::kTaken);
    { TPrefs prefs(true); }
    TUserFolderLock::Release();
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"hiscore.dat.tmpAbC123", "prefs.dat.tmp12345",
                                                       "prefs.dat.tmp1234567", "running.lock"}));
}

namespace {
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
    EXPECT_EQ(fileBytes(prefsPath()).substr(0, 4), "IKEY");
    EXPECT_FALSE(std::filesystem::exists(prefsPath() + ".damaged"));
    setInstallFile("Other");
    TPrefs other(true);
    EXPECT_EQ(other.GetStr("name", "", -1), str("Zed"));
}

TEST_F(PrefsTest, LegacyFileWithoutKeyIsTheStoreItself) {
    TPlatform::SetConfig(TPlatform::kEncryptionKey, "");
    writeFile(prefsPath(), kLegacyStore);
    setInstallFile("");  // adopts the first installation's key
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetInstallKey(), str("unknown"));
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
}

TEST_F(PrefsTest, LegacyFileFailingItsCheckIsKeptAside) {
    std::string file = legacyFile(kLegacyStore, legacyChecksum(kLegacyStore) ^ 1);
    writeFile(prefsPath(), file);
    {
        TPrefs prefs(true);
        EXPECT_EQ(prefs.GetNumUsers(), 0);
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), file);
    EXPECT_EQ(fileBytes(prefsPath()).substr(0, 4), "IKEY");
}

// The layout lets a set index skip ahead or come back: the values land where it says, and the
// file is not taken for damaged.
TEST_F(PrefsTest, EveryIndexTheLayoutAllowsIsRead) {
    Bytes file = chunk("IKEY", text("unknown")) + chunk("IKEY", text("unknown")) + user(0) +
                 chunk("KVPR", record("name", text("Ann"))) + user(2) + chunk("KVPR", record("name", text("Cid"))) +
                 user(1) + chunk("KVPR", record("name", text("Bob")));
    writeFile(prefsPath(), file);
    testing::internal::CaptureStderr();
    TPrefs prefs(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(prefs.GetNumUsers(), 2);
    EXPECT_EQ(prefs.GetStr("name", "", -1), str("Ann"));
    EXPECT_EQ(prefs.GetStr("name", "", 0), str("Bob"));
    EXPECT_EQ(prefs.GetStr("name", "", 1), str("Cid"));
    EXPECT_FALSE(std::filesystem::exists(prefsPath() + ".damaged"));
}

namespace {
// The chunks of a file: where each starts, and its tag.
std::vector<std::pair<size_t, std::string>> chunksOf(Bytes const& file) {
    std::vector<std::pair<size_t, std::string>> chunks;
    for (size_t at = 0; at + 8 <= file.size();) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(file[at + 4 + i])) << (8 * i);
        chunks.push_back({at, file.substr(at, 4)});
        at += 8 + length;
    }
    return chunks;
}
}  // namespace

// Two saves: the second adds a player. Any one damage of the newest file, including those the
// chunks cannot show (a changed value byte, a flipped install key, a cut on a chunk boundary),
// is found and logged, the file is set aside at once, and the previous save is read whole.
TEST_F(PrefsTest, DamagedFileFallsBackToThePreviousGeneration) {
    auto const [previous, newest, sums] = twoSaves();
    ASSERT_EQ(fileBytes(prefsPath() + ".1"), previous);

    std::vector<std::pair<std::string, Bytes>> damages;
    auto chunks = chunksOf(newest);
    for (auto const& [at, tag] : chunks) {
        for (size_t offset : {size_t(0), size_t(5), size_t(9)}) {  // tag, length, payload
            Bytes flipped = newest;
            flipped[at + offset] ^= 0x04;
            damages.push_back({tag + " at " + std::to_string(at) + " byte " + std::to_string(offset), flipped});
        }
        // (the cut before the added set's chunks is the previous file itself)
        if (at > 0 && newest.substr(0, at) != previous) damages.push_back({"cut before " + tag + " at " + std::to_string(at), newest.substr(0, at)});
        damages.push_back({"cut inside " + tag + " at " + std::to_string(at), newest.substr(0, at + 3)});
    }
    damages.push_back({"last byte flipped", newest.substr(0, newest.size() - 1) + char(newest.back() ^ 1)});
    for (auto const& [what, damaged] : damages) {
        SCOPED_TRACE(what);
        writeFile(prefsPath(), damaged);
        writeFile(prefsPath() + ".1", previous);
        writeFile(prefsPath() + ".sum", sums);
        std::filesystem::remove(prefsPath() + ".damaged");
        testing::internal::CaptureStderr();
        TPrefs prefs(true);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("prefs.dat is damaged"), std::string::npos) << log;
        EXPECT_NE(log.find("loaded the previous generation"), std::string::npos) << log;
        EXPECT_EQ(prefs.GetNumUsers(), 2);
        EXPECT_EQ(prefs.GetStr("name", "", 0), str("Ann"));
        EXPECT_EQ(prefs.GetStr("name", "", 1), str("Bob"));
        EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), damaged);
        EXPECT_FALSE(std::filesystem::exists(prefsPath()));
    }
}

// Setting a value to what it is already (the start re-selects the saved player) writes nothing:
// a second write of the same bytes would make the file its own previous generation. A value set
// without saving before it still reaches the file.
TEST_F(PrefsTest, SettingAValueAsItIsKeepsTheFileAndItsPreviousGeneration) {
    auto const [previous, newest, sums] = twoSaves();
    {
        TPrefs prefs(true);
        prefs.SetStr("name", "Cid", 2, true);
    }
    EXPECT_EQ(fileBytes(prefsPath()), newest);
    EXPECT_EQ(fileBytes(prefsPath() + ".1"), previous);
    EXPECT_EQ(fileBytes(prefsPath() + ".sum"), sums);
    {
        TPrefs prefs(true);
        prefs.SetStr("name", "Dee", 3, false);
        prefs.SetStr("name", "Cid", 2, true);
    }
    EXPECT_EQ(fileBytes(prefsPath() + ".1"), newest);
    TPrefs prefs(true);
    EXPECT_EQ(prefs.GetStr("name", "", 3), str("Dee"));
}

// The damages one by one, without an earlier generation or with one, and what reads back after
// the load, after the next save (Dee added) and at the start after it. What a rescue keeps is
// the new file at once; a save never makes a damaged or empty file the previous generation.
TEST_F(PrefsTest, EachDamageKeepsWhatItDidNotTouchThroughTheNextSaveAndStart) {
    auto const [previous, newest, sums] = twoSaves();
    // The chunks: two IKEY, then USER and KVPR for the global set (index 0) and each player.
    auto chunks = chunksOf(newest);
    auto nth = [&](char const* tag, int n) {
        for (auto const& [at, name] : chunks)
            if (name == tag && n-- == 0) return at;
        ADD_FAILURE() << "no " << tag;
        return size_t(0);
    };
    size_t const bobsSet = nth("USER", 2), bobsName = nth("KVPR", 1);
    auto flipped = [](Bytes bytes, size_t at) {
        bytes[at] ^= 0x04;
        return bytes;
    };
    using Names = std::vector<std::string>;
    struct Row {
        char const* what;
        Bytes damaged;
        std::optional<Bytes> previousFile;
        Names kept;
    } const rows[] = {
        {"empty file, previous there", "", previous, {"Ann", "Bob"}},
        {"empty file, no previous", "", std::nullopt, {}},
        {"cut on a chunk boundary, no previous", newest.substr(0, bobsSet), std::nullopt, {"Ann"}},
        {"cut inside a chunk, no previous", newest.substr(0, bobsName + 3), std::nullopt, {"Ann", ""}},
        {"a byte inside one record, no previous", flipped(newest, bobsName + 9), std::nullopt, {"Ann", "", "Cid"}},
        {"a byte inside one record, previous there", flipped(newest, bobsName + 9), previous, {"Ann", "Bob"}},
        {"both generations damaged", flipped(newest, bobsName + 9), flipped(previous, 9), {"Ann", "", "Cid"}},
    };
    auto names = [](TPrefs& prefs) {
        Names out;
        for (int i = 0; i < prefs.GetNumUsers(); ++i) out.push_back(prefs.GetStr("name", "", i).c_str());
        return out;
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto const& entry : std::filesystem::directory_iterator(mDir + "/user")) std::filesystem::remove(entry);
        writeFile(prefsPath() + ".sum", sums);
        if (row.previousFile) writeFile(prefsPath() + ".1", *row.previousFile);
        writeFile(prefsPath(), row.damaged);
        bool const previousIsGood = row.previousFile == previous;
        Names kept;
        {
            testing::internal::CaptureStderr();
            TPrefs prefs(true);
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_NE(log.find("prefs.dat is damaged"), std::string::npos) << log;
            EXPECT_EQ(fileBytes(prefsPath() + ".damaged"), row.damaged);
            if (row.previousFile && !previousIsGood) {
                EXPECT_EQ(fileBytes(prefsPath() + ".1.damaged"), *row.previousFile);
            }
            EXPECT_EQ(names(prefs), row.kept);
            // Nothing else is saved in this run: the next start finds what was kept all the same.
        }
        {
            testing::internal::CaptureStderr();
            TPrefs prefs(true);
            std::string log = testing::internal::GetCapturedStderr();
            EXPECT_EQ(names(prefs), row.kept);
            prefs.SetStr("name", "Dee", prefs.GetNumUsers(), true);
            if (previousIsGood) {
                EXPECT_EQ(fileBytes(prefsPath() + ".1"), previous) << "the good generation stays";
            }
        }
        testing::internal::CaptureStderr();
        TPrefs prefs(true);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        Names after = row.kept;
        after.push_back("Dee");
        EXPECT_EQ(names(prefs), after);
    }
}

namespace {
[[noreturn]] void saveForever() {
    TPrefs prefs(true);
    for (int i = 0;; ++i) prefs.SetStr("name", std::to_string(i).c_str(), i % 3, true);
}
}  // namespace

// Two saves in a row, each killed between listing its checksum and renaming its file, leave
// the file of the save before them: it still reads as a saved one.
TEST_F(PrefsTest, FileLeftByTwoKilledSavesIsStillVouchedFor) {
    auto bytesOf = [](std::string const& text) { return TSaveGenerations::TBytes(text.begin(), text.end()); };
    {
        TSaveGenerations generations("user:prefs.dat");
        ASSERT_TRUE(generations.PrepareSave(bytesOf("saved")));
        writeFile(prefsPath(), "saved");
    }
    for (char const* killed : {"first killed", "second killed"}) {
        TSaveGenerations generations("user:prefs.dat");
        ASSERT_TRUE(generations.PrepareSave(bytesOf(killed)));
    }
    TSaveGenerations reader("user:prefs.dat");
    EXPECT_TRUE(reader.Vouches(bytesOf(fileBytes(prefsPath()))));
    EXPECT_TRUE(reader.VouchesPrevious(bytesOf(fileBytes(prefsPath() + ".1"))));
}

// A save killed at any moment leaves files that read as saved ones: never damage.
TEST_F(PrefsTest, KilledSaveNeverReadsAsDamage) {
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) saveForever();
        usleep(2000 + 1500 * round);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        testing::internal::CaptureStderr();
        TPrefs prefs(true);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
        EXPECT_FALSE(std::filesystem::exists(prefsPath() + ".damaged"));
    }
}

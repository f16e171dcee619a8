/*
 * Pins down the settings map behind TPlatform: lookups with a fallback, keys that have an effect
 * when they are set, and command line options that end up in the same map. The cheat mode is
 * derived from three entries, the computer id, the encryption key and the cheat code, and is
 * worked out again when the key or the code is set. Map and decoder are shared by the whole
 * process, so the fixture clears and replaces them around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform.h"
#include "files/encrypt.h"
#include "foundation/config.h"

namespace {

// Stands in for the cipher: a cheat code is the machine identifier reversed, prefixed by the key.
str FakeDecode(str const& key, str const& code) {
    // Covers both a missing key and one found further on, since the code must begin with it. The
    // word returned matches no identifier used in these tests.
    if (code.find(key) != 0) return str("garbage");
    str id;
    // Counts down from the length so that the unsigned index never passes below zero. For key "K"
    // and code "KDCBA", i runs from 5 to 2 and picks A, B, C, D.
    for (unsigned int i = code.length(); i > key.length(); --i) id += code[i - 1];
    return id;
}

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        TPlatform::ClearConfig();
        TConfig::SetCheatDecoder(FakeDecode);
    }
    void TearDown() override {
        TPlatform::ClearConfig();
        // A null decoder brings back the real cipher, which
        // RealCheatCodeIsTheMachineIdentifierUnderTheGameKey relies on as well.
        TConfig::SetCheatDecoder(nullptr);
    }

    // Looks into the map directly, because GetConfig returns a fallback and so can't show whether
    // an entry exists.
    static bool Has(char const* key) { return TConfig::mConfigMap().count(str(key)) != 0; }
};

// A stored empty string counts as a value and wins over the fallback; only an absent key yields
// the fallback.
TEST_F(ConfigTest, GetConfigNeverInsertsAndKeepsAnEmptyValue) {
    EXPECT_EQ(TPlatform::GetConfig("missing", "x"), "x");
    EXPECT_FALSE(Has("missing"));
    TPlatform::SetConfig("missing", "");
    EXPECT_EQ(TPlatform::GetConfig("missing", "x"), "");
    TPlatform::SetConfig("missing", "y");
    EXPECT_EQ(TPlatform::GetConfig("missing", "x"), "y");
    TPlatform::ClearConfig();
    EXPECT_EQ(TPlatform::GetConfig("missing", "x"), "x");
}

TEST_F(ConfigTest, KeysAreCaseSensitive) {
    TPlatform::SetConfig("Key", "upper");
    EXPECT_EQ(TPlatform::GetConfig("key", "none"), "none");
    EXPECT_EQ(TPlatform::GetConfig("Key", "none"), "upper");
}

// Anything that reads as a nonzero number is on, negative ones included. Words such as "yes" and
// "true" have no digits, read as 0, and so are off.
TEST_F(ConfigTest, IsEnabledReadsADecimalInteger) {
    struct Case {
        char const* value;
        bool enabled;
    } const cases[] = {{"1", true},   {"2", true},   {"-1", true},  {"", false},
                       {"0", false},  {"yes", false}, {"true", false}, {"on", false}};
    for (Case const& c : cases) {
        TPlatform::SetConfig("flag", c.value);
        EXPECT_EQ(TPlatform::IsEnabled("flag"), c.enabled) << '"' << c.value << '"';
    }
    EXPECT_FALSE(TPlatform::IsEnabled("absent"));
    EXPECT_FALSE(Has("absent"));
}

TEST_F(ConfigTest, KeyConstantsNameTheirKeys) {
    EXPECT_STREQ(TPlatform::kOverlayWindowMouseEvents, "overlaymouse");
    EXPECT_STREQ(TPlatform::kSpriteAlwaysTestChildren, "hittestchildren");
    EXPECT_STREQ(TPlatform::kGameVersion, "version");
    EXPECT_STREQ(TPlatform::kAdjustAnimatedParticles, "animatedparticles");
    EXPECT_STREQ(TPlatform::kCheatCode, "cheatcode");
}

// The mere act of setting the key turns the flag on, even with "0". The flag is a static member
// besides the map entry, so the test puts it back itself.
TEST_F(ConfigTest, LegacyLineWrapSwitchesOnForAnyValue) {
    TConfig::mLegacyLineWrap = false;
    TPlatform::SetConfig("legacylinewrap", "0");
    EXPECT_TRUE(TConfig::mLegacyLineWrap);
    TPlatform::SetConfig("legacylinewrap", "");
    EXPECT_TRUE(TConfig::mLegacyLineWrap);
    TConfig::mLegacyLineWrap = false;
}

// Setting the key looks up the cheat code and leaves an empty entry for it behind. With an empty
// code there is nothing to judge, so cheatmode is not written at all.
TEST_F(ConfigTest, KeyWithoutCheatCodeLeavesCheatModeUnset) {
    TPlatform::SetConfig("encryptionkey", "K");
    EXPECT_FALSE(Has("cheatmode"));
    EXPECT_TRUE(Has("cheatcode"));
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", "x"), "");
}

TEST_F(ConfigTest, CheatCodeWorksOnlyForThisMachineAndKey) {
    TPlatform::SetConfig("computerid", "ABCD");
    TPlatform::SetConfig("encryptionkey", "K");
    // Decodes to "ABCD", which equals the computer id, so the mode becomes "1". The code for
    // another machine below decodes to "ZZZZ" and gives "0".
    TPlatform::SetConfig("cheatcode", "KDCBA");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "1");
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", ""), "KDCBA");

    TPlatform::SetConfig("cheatcode", "KZZZZ");  // made for another machine
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "0");

    TPlatform::SetConfig("cheatcode", "KDCBA");
    TPlatform::SetConfig("encryptionkey", "Q");  // another game's key
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "0");

    // Setting the key again judges the code already stored, so the code need not be entered a
    // second time.
    TPlatform::SetConfig("encryptionkey", "K");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "1");
    TPlatform::SetConfig("cheatcode", "");  // an empty code leaves the mode as it was
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "1");
}

// With no identifier set, a code that decodes cleanly is still refused, and the check leaves a
// computerid entry in the map.
TEST_F(ConfigTest, CheatCodeWithoutMachineIdentifierIsRefused) {
    TPlatform::SetConfig("encryptionkey", "K");
    TPlatform::SetConfig("cheatcode", "KDCBA");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "0");
    EXPECT_TRUE(Has("computerid"));
}

TEST_F(ConfigTest, RealCheatCodeIsTheMachineIdentifierUnderTheGameKey) {
    TConfig::SetCheatDecoder(nullptr);
    str const key = "Q2hlYXRLZXAA";
    TEncrypt cipher(key);
    char const id[] = "MACHINE@ID[]^_XY";
    // The first call, without a buffer, returns the size needed; the second fills the buffer and
    // returns 0 on success. sizeof counts the closing zero, so 17 bytes are encrypted for the 16
    // characters.
    unsigned int size = cipher.EncryptBinary(id, sizeof id, nullptr, 0, true);
    std::string code(size, '\0');
    ASSERT_EQ(cipher.EncryptBinary(id, sizeof id, code.data(), size, true), 0u);
    TPlatform::SetConfig("computerid", id);
    TPlatform::SetConfig("cheatcode", code.c_str());
    EXPECT_FALSE(Has("cheatmode"));  // no key yet
    TPlatform::SetConfig("encryptionkey", key);
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "1");
    TPlatform::SetConfig("encryptionkey", "b3RoZXJLZXAA");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode", ""), "0");
}

// The program name is skipped and a blank follows each argument, the last one included; with no
// arguments the result is empty.
TEST_F(ConfigTest, CommandLineIsEveryArgumentWithABlank) {
    char const* argv[] = {"game", "-url=x", "--stringtest"};
    EXPECT_EQ(TPlatform::BuildCommandLine(3, argv), "-url=x --stringtest ");
    EXPECT_EQ(TPlatform::BuildCommandLine(1, argv), "");
}

TEST_F(ConfigTest, CommandLineOptions) {
    // The address runs up to the next blank, so the "=" inside "a=1" stays part of it. In
    // "-url=last" the end of the text closes the value instead.
    TPlatform::ApplyCommandLineOptions("-psn_0_1 -url=http://example.com/get?a=1 --stringtest ");
    EXPECT_EQ(TPlatform::GetConfig("downloadurl", "none"), "http://example.com/get?a=1");
    EXPECT_EQ(TPlatform::GetConfig("stringtest", ""), "1");

    TPlatform::ClearConfig();
    TPlatform::ApplyCommandLineOptions("-url=last");
    EXPECT_EQ(TPlatform::GetConfig("downloadurl", "none"), "last");
    EXPECT_FALSE(Has("stringtest"));

    TPlatform::ClearConfig();
    TPlatform::ApplyCommandLineOptions("plain arguments ");
    EXPECT_TRUE(TConfig::mConfigMap().empty());
}

TEST_F(ConfigTest, CheatArgumentsLastOneWins) {
    char const* one[] = {"game", "--cheat=ABC"};
    TPlatform::ApplyCheatArguments(2, one);
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", "none"), "ABC");

    char const* bare[] = {"game", "--cheat"};
    TPlatform::ApplyCheatArguments(2, bare);
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", "none"), "");

    // The option is also found inside a longer argument, and ":" separates as well as "=". With a
    // count of 4 the final "--cheat=" is out of reach and "second" wins; with 5 it is read and
    // empties the code.
    char const* several[] = {"game", "--cheat=first", "other", "x--cheat:second", "--cheat="};
    TPlatform::SetConfig("cheatcode", "none");
    TPlatform::ApplyCheatArguments(4, several);
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", ""), "second");
    TPlatform::ApplyCheatArguments(5, several);
    EXPECT_EQ(TPlatform::GetConfig("cheatcode", "none"), "");
}

}  // namespace

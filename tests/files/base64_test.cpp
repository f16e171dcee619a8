/*
 * Checks the Base64 encoder and decoder against known pairs, size formulas, loosely formatted text
 * and damaged text. The two helpers size a buffer with the GetLength functions, run the coder on
 * it and cut the result to the count it returns. A refused text yields a count of 0 and so reads
 * as an empty string.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/base64.h"

namespace {
std::string encode(std::string const& bytes) {
    std::string out(Base64EncodeGetLength(bytes.size()), '?');
    out.resize(Base64Encode(out.data(), bytes.data(), bytes.size()));
    return out;
}

// Decodes into a buffer pre-filled with '#', so a refused text shows that nothing was written.
std::string decode(std::string const& text, std::string* untouched = nullptr) {
    std::string out(Base64DecodeGetLength(text.size()), '#');
    unsigned long n = Base64Decode(out.data(), text.data(), text.size());
    // Copied before the cut below, so the caller sees the whole buffer and not just the decoded
    // part.
    if (untouched) *untouched = out;
    return out.substr(0, n);
}
}  // namespace

// RFC 4648, section 10.
TEST(Base64, ReferenceVectors) {
    struct Case { char const* plain; char const* coded; } cases[] = {
        {"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},  {"ab", "YWI="},      {"a", "YQ=="},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(encode(c.plain), c.coded) << c.plain;
        EXPECT_EQ(decode(c.coded), c.plain) << c.coded;
    }
}

TEST(Base64, Lengths) {
    EXPECT_EQ(Base64EncodeGetLength(0), 0u);
    EXPECT_EQ(Base64EncodeGetLength(5), 8u);
    EXPECT_EQ(Base64EncodeGetLength(6), 8u);
    // A started group of four characters counts in full, so 2 characters reserve 3 bytes although
    // they decode to one.
    EXPECT_EQ(Base64DecodeGetLength(2), 3u);
    EXPECT_EQ(Base64DecodeGetLength(8), 6u);
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::string coded = encode(bytes);
    // 256 bytes are 85 groups of three and one over, so the text ends in two '=' signs;
    // BASE64_TABLE has to hold '=' too for this to pass.
    EXPECT_EQ(coded.find_first_not_of(BASE64_TABLE), std::string::npos);
    EXPECT_EQ(decode(coded), bytes);
}

TEST(Base64, ShortInputReadsAsPadded) {
    EXPECT_EQ(decode("YQ"), "a");
    EXPECT_EQ(decode("YWI"), "ab");
    EXPECT_EQ(decode("Zm9vYg"), "foob");
}

TEST(Base64, SkipsSpacesTabsAndLineEnds) {
    struct Case { char const* coded; char const* plain; } const cases[] = {
        {"YW Jj", "abc"}, {"YW\nJj", "abc"}, {" Zm9v\r\nYmFy\n", "foobar"}, {"\tYQ =\n=", "a"}, {" \n", ""},
    };
    for (auto const& c : cases) EXPECT_EQ(decode(c.coded), c.plain) << c.coded;
}

TEST(Base64, RefusesTextOutsideTheAlphabet) {
    // A lone digit carries 6 bits, too few for a byte. The last text needs its explicit length, or
    // it would end at the embedded NUL.
    std::string const damaged[] = {
        "YWJ*", "Y", "YQ==YQ==", "Y===", "YW=j", "\x80WJj", "YWJ\xff", "YW\vJj", std::string("YW\0Jj", 5),
    };
    for (std::string const& text : damaged) {
        std::string buffer;
        EXPECT_EQ(decode(text, &buffer), "") << text;
        EXPECT_EQ(buffer.find_first_not_of('#'), std::string::npos) << text;
    }
}

TEST(Base64, DecodeTable) {
    EXPECT_EQ(BASE64_DECODE_TABLE['A'], 0);
    EXPECT_EQ(BASE64_DECODE_TABLE['/'], 63);
    EXPECT_EQ(BASE64_DECODE_TABLE['='], 64);
    EXPECT_EQ(BASE64_DECODE_TABLE['-'], 255);
    EXPECT_EQ(BASE64_DECODE_TABLE[0], 255);
}

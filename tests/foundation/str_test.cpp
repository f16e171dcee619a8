/*
 * Covers the string class str: how null and empty strings relate, how much room each way of
 * construction reserves, searching and replacing under flags, copies that share text until one is
 * changed, and conversion between UTF-8 and code points.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/str.h"

TEST(Str, NullAndEmptyAreEqual) {
    str null, empty("");
    EXPECT_TRUE(null == empty);
    EXPECT_STREQ(null.c_str(), "");
    EXPECT_EQ(null.length(), 0u);
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_LT(str("").compare(str("a")), 0);
    EXPECT_EQ(str(static_cast<char const*>(nullptr)).capacity(), 16u);
}

// A plain literal gets its length plus the closing zero, 6 for "hello". Giving a length or joining
// two strings reserves at least 16, and 40 characters need 41.
TEST(Str, Capacities) {
    EXPECT_EQ(str("hello").capacity(), 6u);
    EXPECT_EQ(str("ab", 2).capacity(), 16u);
    EXPECT_EQ((str("a") + str("b")).capacity(), 16u);
    EXPECT_EQ(str::getFormatted("%d", 12345).capacity(), 6u);
    std::string longText(40, 'x');
    EXPECT_EQ(str(longText.c_str(), 40).capacity(), 41u);
}

struct FindCase {
    char const* text;
    char const* needle;
    // Flag 1 ignores case and flag 4 searches from the end, where start counts back from the end
    // too: in "a.b.c" a start of 2 skips ".c" and finds the dot at 1.
    unsigned flags, start, expected;
};

TEST(Str, FindTable) {
    const FindCase cases[] = {
        {"abc", "c", 4, 0, 2},       {"abc", "a", 4, 0, 0},     {"abc", "x", 0, 0, str::npos},
        {"abc", "a", 0, 3, str::npos}, {"a.b.c", ".", 4, 0, 3}, {"a.b.c", ".", 4, 2, 1},
        {"Hello", "LL", 1, 0, 2},    {"Hello", "LL", 0, 0, str::npos}, {"abc", "", 0, 1, 1},
        {"ab", "abc", 0, 0, str::npos}, {"abab", "ab", 0, 1, 2}, {"abab", "ab", 4, 0, 2},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(str(c.text).find(str(c.needle), c.flags, c.start), c.expected)
            << c.text << " / " << c.needle << " flags " << c.flags << " start " << c.start;
        // Needles of one character also go through the overload that takes a char, which must
        // agree.
        if (c.needle[0] && !c.needle[1]) {
            EXPECT_EQ(str(c.text).find(c.needle[0], c.flags, c.start), c.expected) << "char " << c.text;
        }
    }
    EXPECT_EQ(str().find('a'), str::npos);
}

TEST(Str, ReplaceAndCopyOnWrite) {
    str s("aXbXc");
    str shared = s;
    // Flag 2 replaces every match, without it only the first. The copy made before must keep the
    // old text.
    s.replace("X", "--", 2);
    EXPECT_STREQ(s.c_str(), "a--b--c");
    EXPECT_STREQ(shared.c_str(), "aXbXc");
    str once("aXbXc");
    once.replace("X", "--", 0);
    EXPECT_STREQ(once.c_str(), "a--bXc");
    // The search resumes behind the inserted text, so each "a" is doubled once and the loop ends.
    str as("aaa");
    as.replace("a", "aa", 2);
    EXPECT_STREQ(as.c_str(), "aaaaaa");
    str shrink("one two two");
    shrink.replace("two", "2", 2 | 4);
    EXPECT_STREQ(shrink.c_str(), "one two 2");  // backwards: the restart position runs off the front
    str null;
    null.replace("", "abc");
    EXPECT_FALSE(null.isNull());
    EXPECT_STREQ(null.c_str(), "");
}

TEST(Str, SubstrEraseAppend) {
    // A count of -1 means up to the end, here and in erase.
    EXPECT_STREQ(str("abc").substr(1, -1).c_str(), "bc");
    EXPECT_TRUE(str("abc").substr(5, 2).empty());
    EXPECT_TRUE(str("abc").substr(0, 0).empty());
    str e("abc");
    e.erase(1, -1);
    EXPECT_STREQ(e.c_str(), "a");
    str e2("abc");
    e2.erase(0, 1);
    EXPECT_STREQ(e2.c_str(), "bc");
    str e3("abc");
    e3.erase(3, 1);
    EXPECT_STREQ(e3.c_str(), "abc");
    str a("ab"), alias = a;
    // Appending a string to itself must read the old text while the buffer grows. The zero
    // character that follows adds nothing, so "z" comes right after "abab".
    a += a;
    a += '\0';
    a += 'z';
    EXPECT_STREQ(a.c_str(), "ababz");
    EXPECT_STREQ(alias.c_str(), "ab");
    EXPECT_EQ(str("-42x").to_int(), -42);
    EXPECT_EQ(str("abc")[5], 0);
}

TEST(Str, FormatLongAndOverlay) {
    std::string big(5000, 'q');
    str f = str::getFormatted("%s!", big.c_str());
    EXPECT_EQ(f.length(), 5001u);
    str o;
    // The returned end position is fed into the next call: 3 + 23 gives 26.
    int end = o.overlay(-1, "abc", 3, true);
    EXPECT_EQ(end, 3);
    end = o.overlay(end, "defghijklmnopqrstuvwxyz", 23, true);
    EXPECT_EQ(end, 26);
    EXPECT_STREQ(o.c_str(), "abcdefghijklmnopqrstuvwxyz");
}

TEST(Str, Utf8Conversions) {
    str e = str::from_utf32(0xe9);
    ASSERT_EQ(e.length(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(e[0]), 0xc3);
    EXPECT_EQ(static_cast<unsigned char>(e[1]), 0xa9);
    EXPECT_EQ(str::to_utf32(e.c_str()), 0xe9u);
    // The byte order mark and values above 0x10ffff give a null string. In the other direction, a
    // lone continuation byte or a lead without one gives 0.
    EXPECT_TRUE(str::from_utf32(0xfeff).isNull());
    EXPECT_TRUE(str::from_utf32(0x110000).isNull());
    EXPECT_EQ(str::from_utf32(0x1f600).length(), 4u);
    EXPECT_EQ(str::to_utf32(str::from_utf32(0x1f600).c_str()), 0x1f600u);
    EXPECT_EQ(str::to_utf32("\xe2\x82\xac"), 0x20acu);
    EXPECT_EQ(str::to_utf32("\xa9"), 0u);
    EXPECT_EQ(str::to_utf32("\xc3\x41"), 0u);
    EXPECT_EQ(str::to_utf32(""), 0u);
    // The literal is split because B and C are hexadecimal digits and would otherwise be read as
    // part of \x80.
    str d("\xc3\x80" "BC");
    d.downcase();
    EXPECT_STREQ(d.c_str(), "\xc3\x80" "bc");
}

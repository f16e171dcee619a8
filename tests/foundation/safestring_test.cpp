// SafeString: single-byte text only.
#include <gtest/gtest.h>

#include "foundation/safestring.h"

TEST(SafeString, AcceptsOnlyBytesBelowTheMultiByteLeads) {
    struct Case { str text; bool safe; };
    Case cases[] = {
        {str(), true},
        {str("plain text 123"), true},
        {str("\x7f\xbf"), true},          // continuation bytes alone are below 0xC0
        {str("caf\xc3\xa9"), false},      // a two-byte lead
        {str("\xf0\x9f\x98\x80"), false},
    };
    for (Case const& c : cases) EXPECT_EQ(SafeString(c.text), c.safe) << c.text.c_str();
}

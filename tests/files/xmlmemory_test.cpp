// The XML reader over text in memory (scanning the bytes in place) against the byte-by-byte
// reading of any other source: trees, callbacks and tokens must come out the same.
#include <gtest/gtest.h>

#include <string>

#include "files/xmlgetchar.h"
#include "files/xmlnode.h"
#include "files/xmltoken.h"

namespace {

// A source that only hands out bytes one at a time, which takes the byte-by-byte reader.
class TByteSource : public TGetChar {
public:
    explicit TByteSource(std::string text) : mText(std::move(text)) {}
    // The cast keeps byte 0xff at 255, apart from the -1 that marks the end. Without it the
    // document holding \xff would end early in this reader.
    int DoGetChar() override {
        return mAt < mText.size() ? static_cast<unsigned char>(mText[mAt++]) : -1;
    }
    // Only steps back; c is handed back but not stored. The next read returns the byte already in
    // the text, so callers must push back just what they last read. At the very start there is
    // nothing to undo and the result is -1.
    int UngetChar(int c) override {
        if (mAt == 0) return -1;
        --mAt;
        return c;
    }
    void Rewind() override { mAt = 0; }

private:
    std::string mText;
    size_t mAt = 0;
};

struct Recorder : TXmlNode {
    TXmlNode* OnOpenTag(str const& name) override {
        log += std::string("open ") + name.c_str() + ";";
        // depth counts the tags reported to this recorder and is never lowered, so it is a running
        // total rather than a nesting level. The calls made with depth 0, 1 and 2 use the base
        // handler; from the fourth on the answer is null.
        return depth++ < 3 ? TXmlNode::OnOpenTag(name) : nullptr;
    }
    void OnEndTag(str const& name) override { log += std::string("end ") + name.c_str() + ";"; }
    void OnContent(str const& text, int length) override {
        // The reported length is logged beside the text, so a difference in it shows up even where
        // the text looks the same.
        log += "text " + std::string(text.c_str()) + "/" + std::to_string(length) + ";";
    }
    void OnAttribute(str const& name, str const& value, bool quoted) override {
        log += std::string("attr ") + name.c_str() + "=" + value.c_str() + (quoted ? "q;" : ";");
    }
    std::string log;
    int depth = 0;
};

// Mostly irregular input: broken entities, stray end tags, quotes that never close, odd blanks.
// The document with zero bytes needs its length of 27 spelled out, because a plain literal would
// end at the first zero.
std::string const kDocuments[] = {
    "<?xml version=\"1.0\"?>\n<root a=\"1\" b=two>text &amp; more<c/><d x = \"\"/></root>",
    "<a>&lt;tag&gt; &#65;&#0;B &#66 ; &unknown; &amp&apos;&quot;</a>",
    "<a k=\"&amp;start\" &amp;name=v>&amp;first word</a>",
    "<br/><p>x<br/>y</p><q / >",
    "<!-- a comment --><!DOCTYPE x><r>\t\r\n\v\fspread\t out </r>",
    "<a>\xe9t\xe9 \xff\x80 bytes</a>",
    std::string("<a>nul\0inside &\0amp;</a><b>", 27),
    "<a>\"quoted text\" and \"unterminated",
    "<a name=\"x\" name=\"y\">repeated</a></a></b>trailing",
    "<a><b><c><d><e>deep</e></d></c></b></a>",
    "plain words = < > = \"\" &#;",
    "<a>x=y a>b c/> d/ e</a>",
    "<a>&#0; &#0;x y\t\t&#0; &amp;&#0; &#12x; z</a>",
    "<a>one<b/>two &amp; three<c>in</c>  four\n</a>",
    "<a>before \"in <b> quotes\" after</a>",
};

// Both trees are compared in written form, which covers names, attributes, content and nesting at
// once. Each parse gets a new source, since reading uses it up.
TEST(XmlInMemory, TreesMatchTheByteByByteReader) {
    for (std::string const& text : kDocuments) {
        TXmlNode fromMemory, fromBytes;
        TGetCharString memory(text.data(), text.size());
        TByteSource bytes(text);
        fromMemory.Parse(&memory);
        fromBytes.Parse(&bytes);
        EXPECT_EQ(std::string(fromMemory.AsString().c_str()), std::string(fromBytes.AsString().c_str()))
            << text;
    }
}

// The log also fixes the order of events and the quoted flag of attributes.
TEST(XmlInMemory, CallbacksMatchTheByteByByteReader) {
    for (std::string const& text : kDocuments) {
        Recorder fromMemory, fromBytes;
        TGetCharString memory(text.data(), text.size());
        TByteSource bytes(text);
        fromMemory.Parse(&memory);
        fromBytes.Parse(&bytes);
        EXPECT_EQ(fromMemory.log, fromBytes.log) << text;
    }
}

TEST(XmlInMemory, TokensMatchTheByteByByteReader) {
    for (std::string const& text : kDocuments) {
        TGetCharString memory(text.data(), text.size());
        TByteSource bytes(text);
        // Both readers advance in step, one token per round, so the first difference is reported
        // at its own token. The flags and lengths start uninitialised and are compared only after
        // both calls returned true; the assertion on the two results makes testing moreA alone
        // enough to leave the loop.
        for (;;) {
            str a, b;
            bool quotedA, quotedB, entityA, entityB;
            int lengthA, lengthB;
            bool moreA = qmReadToken(&memory, &a, &quotedA, &entityA, &lengthA);
            bool moreB = qmReadToken(&bytes, &b, &quotedB, &entityB, &lengthB);
            ASSERT_EQ(moreA, moreB) << text;
            if (!moreA) break;
            EXPECT_STREQ(a.c_str(), b.c_str());
            EXPECT_EQ(quotedA, quotedB);
            EXPECT_EQ(entityA, entityB);
            EXPECT_EQ(lengthA, lengthB);
        }
    }
}

}  // namespace

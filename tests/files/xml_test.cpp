/*
 * Exercises the XML tree from both ends: text is parsed into TXmlNode trees whose names,
 * attributes and content are read back, and trees built in memory are written with AsString and
 * parsed again. One test overrides the callbacks to record the order of parsing. The later tests
 * feed packed documents made by Zxml, from memory, from a folder and from an archive, and demand
 * that a refused one leaves no root element behind. Walks over children and attributes keep their
 * position inside the node, so each walk begins with a reset.
 */
#include <cstring>

#include "file_fixture.h"
#include "files/xmlnode.h"
#include "files/xmltoken.h"
#include "zxmlblock.h"

namespace {

// Rewinds the node's own child cursor first, so repeated calls give the same list. Because that
// cursor is moved to the end, don't call this in the middle of another walk over the same node.
std::vector<std::string> ChildNames(TXmlNode& node) {
    std::vector<std::string> names;
    str name;
    node.ResetChildren();
    while (node.GetNextChild(&name, nullptr))
        names.push_back(name.c_str());
    return names;
}

}  // namespace

TEST(Xml, TextAttributesAndEmptyElements) {
    TXmlNode doc;
    ASSERT_TRUE(doc.ParseString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE root>\n<!-- a note -->\n"
        "<root a=\"1 &lt; 2\" b=3 c=\"\" flag>\n"
        "  Hello   \n\t world <br/><x>1</x><br /><y k=\"v\"/> tail\n"
        "</root><after/>"));
    // The declaration, the doctype and the comment become children named after their opening
    // characters, and parsing goes on after the root closes, so "after" is a sibling of "root".
    EXPECT_EQ(ChildNames(doc), (std::vector<std::string>{"?xml", "!DOCTYPE", "!--", "root",
                                                         "after"}));
    TXmlNode* root = doc.GetChild("root");
    ASSERT_NE(root, nullptr);
    // Runs of blanks, tabs and newlines shrink to one blank and the ends are trimmed. Text on
    // either side of the child elements is joined into one content string, while the "1" inside x
    // stays with x.
    EXPECT_STREQ(root->GetContent().c_str(), "Hello world tail");
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"br", "x", "br", "y"}));
    EXPECT_STREQ(root->GetChild("x")->GetContent().c_str(), "1");
    EXPECT_STREQ(root->GetChild("y")->GetAttribute("k").c_str(), "v");

    // The flag tells whether the value stood in quotes in the source. It is checked after each
    // lookup because it changes both ways: true for a, false for the bare 3, and true again for c,
    // whose value is empty but quoted.
    bool quoted = false;
    EXPECT_STREQ(root->GetAttribute("a", &quoted).c_str(), "1 < 2");
    EXPECT_TRUE(quoted);
    EXPECT_STREQ(root->GetAttribute("b", &quoted).c_str(), "3");
    EXPECT_FALSE(quoted);
    EXPECT_STREQ(root->GetAttribute("c", &quoted).c_str(), "");
    EXPECT_TRUE(quoted);
    EXPECT_STREQ(root->GetAttribute("flag").c_str(), "");  // a name without a value is dropped
    std::vector<std::string> attributes;
    str name, value;
    root->ResetAttributes();
    while (root->GetNextAttribute(&name, &value))
        attributes.push_back(std::string(name.c_str()) + "=" + value.c_str());
    EXPECT_EQ(attributes, (std::vector<std::string>{"a=1 < 2", "b=3", "c="}));
    EXPECT_STREQ(doc.GetChild("?xml")->GetAttribute("version").c_str(), "1.0");
}

// Each entry gives the raw text and what must remain after decoding. For instance 233 is 0xe9, and
// 8364 is 32 * 256 + 172, which leaves 0xac. A reference to character zero adds nothing, so the
// two letters around it close up.
TEST(Xml, EntityDecoding) {
    struct Case {
        char const* in;
        char const* out;
    } const cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"caf&#233;", "caf\xe9"},
        {"&#8364;", "\xac"},  // modulo 256
        {"&#65xyz;b", "Ab"},  // everything up to the ";" is consumed
        {"&#65", "&#65"},     // no ";": unchanged
        {"&#x41;", "&#x41;"}, // no hexadecimal form
        {"&unknown; & x", "&unknown; & x"},
        {"a&#0;b", "ab"},
    };
    for (auto const& c : cases) {
        str text(c.in);
        int length = 0;
        bool entityFirst = false;
        removeXMLEscapeChars(text, &length, &entityFirst);
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
    // Text that starts with an entity stays text, even when it decodes to "<".
    TXmlNode doc;
    doc.ParseString("<a>&lt;b&gt; x</a>");
    EXPECT_STREQ(doc.GetChild("a")->GetContent().c_str(), "<b> x");
    EXPECT_TRUE(doc.GetChild("a")->GetChild("b") == nullptr);
}

// Read as a signed char, 0xff would be -1, which a character source also returns at its end.
// Finding b after it shows that the byte did not stop the parser.
TEST(Xml, HighBytesInMemoryAreData) {
    TXmlNode doc;
    doc.ParseString("<a>x\xffy \xc3\xa9</a><b/>");
    EXPECT_STREQ(doc.GetChild("a")->GetContent().c_str(), "x\xffy \xc3\xa9");
    EXPECT_NE(doc.GetChild("b"), nullptr);
}

// The quotes are removed but what they enclose is kept as plain text, so <b> opens no element. The
// empty pair adds neither text nor a second blank: "say", "<b>" and "now" end up one blank apart.
TEST(Xml, QuotedTextIsNeverMarkup) {
    TXmlNode doc;
    doc.ParseString("<a>say \"<b>\" \"\" now</a><c/>");
    EXPECT_STREQ(doc.GetChild("a")->GetContent().c_str(), "say <b> now");
    EXPECT_NE(doc.GetChild("c"), nullptr);
}

TEST(Xml, WriterOutputIsExact) {
    TXmlNode a("a");
    a.SetAttribute("x", 1);
    a.SetContent("hi");
    a.CreateChild("b");
    // Attributes go on lines of their own, four blanks deeper than their tag, while content starts
    // at the tag's own depth. An element without content still gets separate opening and closing
    // lines.
    EXPECT_STREQ(a.AsString().c_str(), "<a\n    x=\"1\">\nhi\n    <b>\n    </b>\n</a>\n");

    TXmlNode prefs("prefs");
    prefs.SetAttribute("name", "old");
    prefs.SetAttribute("level", 3);
    // Setting an existing name replaces its value and keeps its place, which is why name is still
    // written before level.
    prefs.SetAttribute("name", "Tom & \"Jo\"");
    TXmlNode* player = prefs.CreateChild("player");
    player->SetContent("caf\xc3\xa9\n<x>");
    // Both bytes of the accented letter are written as separate numeric entities, 0xc3 as 195 and
    // 0xa9 as 169. The newline becomes one too, since a literal newline would be folded into a
    // blank on reading.
    EXPECT_STREQ(prefs.AsString().c_str(),
                 "<prefs\n    name=\"Tom &amp; &quot;Jo&quot;\"\n    level=\"3\">\n"
                 "    <player>\n    caf&#195;&#169;&#10;&lt;x&gt;\n    </player>\n</prefs>\n");

    TXmlNode back;
    back.ParseString(prefs.AsString().c_str());
    TXmlNode* readPrefs = back.GetChild("prefs");
    ASSERT_NE(readPrefs, nullptr);
    EXPECT_STREQ(readPrefs->GetAttribute("name").c_str(), "Tom & \"Jo\"");
    EXPECT_STREQ(readPrefs->GetChild("player")->GetContent().c_str(), "caf\xc3\xa9\n<x>");
}

TEST(Xml, CallbacksSeeTheDocumentInOrder) {
    struct Recorder : TXmlNode {
        // Returning the recorder itself sends the events of nested elements to the same log; that
        // is how b shows up between the start and the end of a.
        TXmlNode* OnOpenTag(str const& name) override {
            log += std::string("open ") + name.c_str() + ";";
            return this;
        }
        void OnEndTag(str const& name) override { log += std::string("end ") + name.c_str() + ";"; }
        void OnContent(str const& text, int) override {
            log += std::string("text ") + text.c_str() + ";";
        }
        void OnAttribute(str const& name, str const& value, bool) override {
            log += std::string("attr ") + name.c_str() + "=" + value.c_str() + ";";
        }
        std::string log;
    } recorder;
    recorder.ParseString("<a k=v>t<b/></a>");
    EXPECT_EQ(recorder.log, "open a;attr k=v;text t;open b;end b;end a;");
}

// None of the 100000 tags is closed, so nesting depth is the only thing growing. The loop follows
// the first a of each level; the bounds accept any cut-off from 11 to 1001 levels, so the parser's
// limit can move within them without touching this test.
TEST(Xml, DeepNestingStopsWithoutCrashing) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    TXmlNode doc;
    doc.ParseString(deep.c_str());
    int depth = 0;
    for (TXmlNode* node = doc.GetChild("a"); node; node = node->GetChild("a"))
        ++depth;
    EXPECT_GT(depth, 10);
    EXPECT_LE(depth, 1001);
}

TEST(Xml, ZxmlRoundTripAndDamage) {
    std::string text = "<root><item n=\"1\">first</item><item n=\"2\"/></root>";
    std::string packed = Zxml(text);
    TXmlNode doc;
    ASSERT_TRUE(doc.ParseString(packed.data(), packed.size()));
    ASSERT_NE(doc.GetChild("root"), nullptr);
    EXPECT_STREQ(doc.GetChild("root")->GetChild("item")->GetContent().c_str(), "first");
    TXmlNode viaHeader;
    // This form gets no size, so the lengths stored in the packed header are all it has to go by.
    EXPECT_TRUE(viaHeader.DecompressAndParse(packed.data()));
    EXPECT_NE(viaHeader.GetChild("root"), nullptr);

    // Works on a fresh copy of the packed bytes, so one damaged case never affects the next.
    // Offset 4 holds the compressed length and offset 8 the text length; the 10-byte "header only"
    // case therefore ends inside the second of them.
    auto withWord = [&](size_t at, uint32_t value) {
        std::string bytes = packed;
        memcpy(&bytes[at], &value, 4);
        return bytes;
    };
    std::string corrupt = packed;
    corrupt[14] ^= 0x55;
    corrupt[15] ^= 0x55;
    struct Case {
        char const* what;
        std::string bytes;
    } const cases[] = {
        {"header only", packed.substr(0, 10)},
        {"compressed length beyond the data", withWord(4, packed.size())},
        {"stream cut short", packed.substr(0, packed.size() - 3)},
        {"text length too small", withWord(8, 5)},
        {"text length absurd", withWord(8, 0xfffffff0)},
        {"corrupt stream", corrupt},
    };
    // A false result alone is not enough: the node must not keep a partly built tree either.
    for (auto const& c : cases) {
        TXmlNode damaged;
        EXPECT_FALSE(damaged.DecompressAndParse(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(damaged.GetChild("root"), nullptr) << c.what;
    }
}

TEST(Xml, ZxmlTextOverTheLimitIsRefused) {
    // A real stream that inflates to more than 64 MB: a few kilobytes claiming a huge document.
    std::string text = "<big>" + std::string(65u << 20, ' ') + "</big>";
    std::string packed = Zxml(text);
    text = std::string();
    TXmlNode sized, headerOnly;
    EXPECT_FALSE(sized.ParseString(packed.data(), packed.size()));
    EXPECT_FALSE(headerOnly.DecompressAndParse(packed.data()));
    EXPECT_EQ(sized.GetChild("big"), nullptr);
}

TEST_F(FileSystemTest, XmlFilesParseFromDiskAndArchives) {
    WriteFile("assets/settings.xml", "<settings>\r\n  <gamename>quest</gamename>\r\n</settings>\r\n");
    std::string packed = Zxml("<settings><volume>7</volume></settings>");
    PackEntries("assets/data.qmp", {{"packed.xml", packed}});
    WriteFile("assets/broken.xml", packed.substr(0, packed.size() - 4));
    // The scan runs once the folder and the archive are filled, and before the bare names
    // "packed.xml" and "broken.xml" are looked up.
    TFile::ScanForResources();

    TXmlNode plain;
    // ParseFile is called the same way for plain and packed files; the caller gives no hint which
    // one it is.
    ASSERT_TRUE(plain.ParseFile("::assets/settings.xml"));
    EXPECT_STREQ(plain.GetChild("settings")->GetChild("gamename")->GetContent().c_str(), "quest");
    TXmlNode compressed;
    ASSERT_TRUE(compressed.ParseFile("packed.xml"));
    EXPECT_STREQ(compressed.GetChild("settings")->GetChild("volume")->GetContent().c_str(), "7");
    TXmlNode broken;
    EXPECT_FALSE(broken.ParseFile("broken.xml"));
    EXPECT_EQ(broken.GetChild("settings"), nullptr);
    TXmlNode missing;
    EXPECT_FALSE(missing.ParseFile("missing.xml"));
}

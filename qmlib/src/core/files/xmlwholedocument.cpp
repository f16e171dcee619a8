// IsWholeXmlDocument: the parser's callbacks on a node that receives every element itself and
// keeps only the names of the elements still open.
#include "files/xmlwholedocument.h"

#include <cctype>
#include <vector>

#include "files/xmlnode.h"

namespace {
class TXmlStructureCheck : public TXmlNode {
public:
    // Every element is read into this same node, so nothing of the document is kept.
    TXmlNode* OnOpenTag(str const& name) override {
        mOpen.push_back(name);
        return this;
    }

    void OnEndTag(str const& name) override {
        if (mOpen.empty() || mOpen.back() != name)
            mBroken = true;
        else
            mOpen.pop_back();
    }

    void OnContent(str const&, int) override {}
    void OnAttribute(str const&, str const&, bool) override {}

    bool Whole() const { return !mBroken && mOpen.empty(); }

private:
    std::vector<str> mOpen;
    bool mBroken = false;
};

// The parser takes an end tag's name before its ">", so a text cut right there would pass:
// a whole document ends with the ">" of its last tag.
bool endsWithATag(char const* bytes, unsigned long size) {
    while (size > 0 && std::isspace(static_cast<unsigned char>(bytes[size - 1])))
        --size;
    return size > 0 && bytes[size - 1] == '>';
}
}  // namespace

bool IsWholeXmlDocument(char const* bytes, unsigned long size) {
    if (!bytes || !endsWithATag(bytes, size))
        return false;
    TXmlStructureCheck check;
    return check.ParseString(bytes, size) && check.Whole();
}

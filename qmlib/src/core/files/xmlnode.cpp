// TXmlNode: the tree, the parser over the tokenizer, the writer and the "ZXML" form.
#include "files/xmlnode.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

#include "foundation/debug.h"
#include "files/qmfile.h"
#include "files/xmlgetchar.h"
#include "files/xmltoken.h"

namespace {

// Deeper documents are damaged or hostile; the reader stops rather than exhaust the stack.
constexpr int kMaxDepth = 1000;
constexpr unsigned long kZxmlHeaderSize = 12;
// zlib's deflate never shrinks data by more than about 1032 to 1.
constexpr unsigned long kMaxInflateRatio = 1032;
// A compressed document claiming more text than this is damaged or hostile.
constexpr unsigned long kMaxZxmlTextLength = 64ul << 20;

bool IsZxml(char const* bytes, unsigned long size) {
    return size >= 4 && memcmp(bytes, "ZXML", 4) == 0;
}

unsigned long ReadUint32(char const* bytes) {
    auto b = reinterpret_cast<unsigned char const*>(bytes);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned long>(b[3]) << 24);
}

bool StartsWith(str const& text, char const* prefix) {
    return strncmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// The token as a string, shared with an earlier name of the same bytes when there is one:
// documents repeat a few names many times over, and the first byte tells most of them apart.
str SharedName(TGetChar* source, TXmlTokenView const& token) {
    constexpr size_t kNamesKept = 32;
    if (token.isDecoded || token.length == 0 || token.cLength != unsigned(token.length))
        return token.ToStr();  // decoded, empty, or holding a NUL byte
    size_t const n = size_t(token.length);
    for (str const& name : source->mNames) {
        char const* kept = name.c_str();
        if (kept[0] == token.raw[0] && strncmp(kept, token.raw, n) == 0 && kept[n] == '\0') return name;
    }
    str name = token.ToStr();
    if (source->mNames.size() < kNamesKept)
        source->mNames.push_back(name);
    return name;
}

bool IsMarkup(str const& token, bool quoted, bool entityFirst, char const* mark) {
    return !quoted && !entityFirst && strcmp(token.c_str(), mark) == 0;
}

}  // namespace

TXmlNode::~TXmlNode() {
    for (TXmlNode* child : mChildren)
        delete child;
}

TXmlNode* TXmlNode::OnOpenTag(str const& name) {
    // The child shares the name's text rather than copying it.
    mChildren.push_back(new TXmlNode(name));
    return mChildren.back();
}

void TXmlNode::OnEndTag(str const&) {}

void TXmlNode::OnContent(str const& text, int) {
    // Text arrives word by word; overlay appends at the known length and grows geometrically.
    if (mContentLength > 0)
        mContentLength = mContent.overlay(mContentLength, " ", 1, true);
    mContentLength = mContent.overlay(mContentLength, text.c_str(), text.length(), true);
}

void TXmlNode::OnAttribute(str const& name, str const& value, bool quoted) {
    if (mAttributes.empty())
        mAttributes.reserve(4);  // elements mostly have a few: grown once, not at each
    mAttributes.push_back({name, value, quoted});
}

bool TXmlNode::ParseFile(char const* resourceName) {
    TFile* file = qm_open(resourceName, kFileRead);
    if (!file)
        return false;
    char magic[4];
    if (qm_read(file, magic, 4) == 4 && IsZxml(magic, 4)) {
        unsigned long size = file->Size();
        std::vector<char> data(size);
        qm_seek(file, 0, kSeekStart);
        size = qm_read(file, data.data(), size);
        qm_close(file);
        if (!DecompressAndParse(data.data(), size)) {
            WriteDbg("TXmlNode::ParseFile: damaged compressed file %s", resourceName);
            return false;
        }
        return true;
    }
    // Read whole, so the tokenizer can scan memory instead of asking the file byte by byte.
    qm_seek(file, 0, kSeekStart);
    std::vector<char> text;
    char chunk[65536];
    for (unsigned long got; (got = qm_read(file, chunk, sizeof chunk)) > 0;)
        text.insert(text.end(), chunk, chunk + got);
    qm_close(file);
    TGetCharString source(text.data(), text.size());
    Parse(&source);
    return true;
}

bool TXmlNode::ParseString(char const* text) {
    if (!text)
        return false;
    // A "ZXML" block holds NUL bytes, so its header is all there is to size it by: callers
    // holding text from outside pass its length to the sized form instead.
    if (IsZxml(text, strnlen(text, 4)))
        return DecompressAndParse(text);
    return ParseString(text, strlen(text));
}

bool TXmlNode::ParseString(char const* bytes, unsigned long size) {
    if (!bytes)
        return false;
    if (IsZxml(bytes, size))
        return DecompressAndParse(bytes, size);
    TGetCharString source(bytes, size);
    Parse(&source);
    return true;
}

bool TXmlNode::DecompressAndParse(char const* data) {
    if (!data)
        return false;
    // Without a size, the header's compressed length is all there is to go by.
    return DecompressAndParse(data, kZxmlHeaderSize + ReadUint32(data + 4));
}

bool TXmlNode::DecompressAndParse(char const* data, unsigned long size) {
    if (!data || size < kZxmlHeaderSize || !IsZxml(data, size)) {
        WriteDbg("TXmlNode: compressed data too short or without the ZXML mark");
        return false;
    }
    unsigned long packedLength = ReadUint32(data + 4);
    unsigned long textLength = ReadUint32(data + 8);
    if (packedLength > size - kZxmlHeaderSize ||
        textLength > packedLength * kMaxInflateRatio + 64) {
        WriteDbg("TXmlNode: ZXML lengths %lu and %lu do not fit %lu bytes of data", packedLength,
                 textLength, size);
        return false;
    }
    if (textLength > kMaxZxmlTextLength) {
        WriteDbg("TXmlNode: ZXML text of %lu bytes is over the limit of %lu; refused", textLength,
                 kMaxZxmlTextLength);
        return false;
    }
    std::vector<char> text;
    try {
        text.resize(textLength + 1);
    } catch (std::bad_alloc const&) {
        WriteDbg("TXmlNode: no memory for %lu bytes of ZXML text", textLength);
        return false;
    }
    uLongf inflated = textLength;
    int result = uncompress(reinterpret_cast<Bytef*>(text.data()), &inflated,
                            reinterpret_cast<Bytef const*>(data + kZxmlHeaderSize), packedLength);
    if (result != Z_OK) {
        WriteDbg("TXmlNode: ZXML data could not be inflated (zlib error %d)", result);
        return false;
    }
    TGetCharString source(text.data(), inflated);
    Parse(&source);
    return true;
}

void TXmlNode::Parse(TGetChar* source) {
    if (source->IsInMemory()) {
        ParseInMemory(source);
        return;
    }
    str token;
    bool quoted, entityFirst;
    int length;
    while (!source->mAbandoned && qmReadToken(source, &token, &quoted, &entityFirst, &length)) {
        if (quoted || entityFirst || token[0] != '<') {
            if (length > 0)
                OnContent(token, length);
            continue;
        }
        bool closed = false;
        TXmlNode* child = ParseTag(source, &closed);
        if (closed)
            return;
        if (child && !ParseChild(source, child))
            return;
    }
}

bool TXmlNode::ParseChild(TGetChar* source, TXmlNode* child) {
    if (source->mDepth >= kMaxDepth) {
        WriteDbg("TXmlNode: elements nested deeper than %d levels, the rest is ignored",
                 kMaxDepth);
        source->mAbandoned = true;
        return false;
    }
    ++source->mDepth;
    child->Parse(source);
    --source->mDepth;
    return true;
}

void TXmlNode::ParseInMemory(TGetChar* source) {
    bool plain = typeid(*this) == typeid(TXmlNode);
    TXmlTokenView token;
    while (!source->mAbandoned && qmReadTokenView(source, &token)) {
        if (token.quoted || token.entityFirst || token.First() != '<') {
            if (token.length <= 0)
                continue;
            if (plain)
                AppendContent(token);
            else
                OnContent(token.ToStr(), token.length);
            continue;
        }
        bool closed = false;
        TXmlNode* child = ParseTagInMemory(source, &closed);
        if (closed)
            return;
        if (child && !ParseChild(source, child))
            return;
    }
}

// What the default OnContent does with the word, without making a string of it first.
void TXmlNode::AppendContent(TXmlTokenView const& word) {
    // Room for a line of words at once, rather than growing from the first word's size.
    constexpr unsigned int kFirstContentRoom = 64;
    if (mContent.isNull())
        mContent._reserve(kFirstContentRoom);
    if (mContentLength > 0)
        mContentLength = mContent.overlay(mContentLength, " ", 1, true);
    mContentLength = mContent.overlay(mContentLength, word.Text(), word.CLength(), true);
}

TXmlNode* TXmlNode::ParseTagInMemory(TGetChar* source, bool* closed) {
    TXmlTokenView name, token, pending;
    if (!qmReadTokenView(source, &name))
        return nullptr;
    auto isMarkup = [](TXmlTokenView const& t, char const* mark) {
        return !t.quoted && !t.entityFirst && t.Equals(mark);
    };
    bool endTag = name.First() == '/';
    // A plain TXmlNode does nothing with end tags: no need to name them.
    str nameText = endTag && typeid(*this) == typeid(TXmlNode) ? str() : SharedName(source, name);
    TXmlNode* node = nullptr;
    bool withoutContents = false;
    if (endTag) {
        *closed = true;
        if (typeid(*this) != typeid(TXmlNode))
            OnEndTag(nameText.substr(1));
    } else {
        node = OnOpenTag(nameText);
        withoutContents = name.Equals("?xml") || name.Equals("!DOCTYPE") || name.StartsWith("!--");
    }
    while (qmReadTokenView(source, &token)) {
        if (isMarkup(token, ">")) {
            if (endTag)
                return nullptr;
            if (withoutContents || pending.First() == '/' || pending.First() == '?') {
                (node ? node : this)->OnEndTag(nameText);
                return nullptr;
            }
            return node;
        }
        if (isMarkup(token, "=")) {
            TXmlTokenView value;
            if (!qmReadTokenView(source, &value))
                return nullptr;
            if (node)
                node->OnAttribute(SharedName(source, pending), value.ToStr(), value.quoted);
            pending = TXmlTokenView();
            continue;
        }
        pending = std::move(token);
    }
    return nullptr;  // the input ended inside the tag
}

TXmlNode* TXmlNode::ParseTag(TGetChar* source, bool* closed) {
    str name, token, pending;
    bool quoted, entityFirst;
    int length;
    if (!qmReadToken(source, &name, &quoted, &entityFirst, &length))
        return nullptr;
    bool endTag = name[0] == '/';
    TXmlNode* node = nullptr;
    bool withoutContents = false;
    if (endTag) {
        *closed = true;
        OnEndTag(name.substr(1));
    } else {
        node = OnOpenTag(name);
        withoutContents = strcmp(name.c_str(), "?xml") == 0 ||
                          strcmp(name.c_str(), "!DOCTYPE") == 0 || StartsWith(name, "!--");
    }
    while (qmReadToken(source, &token, &quoted, &entityFirst, &length)) {
        if (IsMarkup(token, quoted, entityFirst, ">")) {
            if (endTag)
                return nullptr;
            if (withoutContents || pending[0] == '/' || pending[0] == '?') {
                (node ? node : this)->OnEndTag(name);
                return nullptr;
            }
            return node;
        }
        if (IsMarkup(token, quoted, entityFirst, "=")) {
            str value;
            if (!qmReadToken(source, &value, &quoted, &entityFirst, &length))
                return nullptr;
            if (node)
                node->OnAttribute(pending, value, quoted);
            pending = str();
            continue;
        }
        pending = std::move(token);
    }
    return nullptr;  // the input ended inside the tag
}

void TXmlNode::SetContent(str const& content) {
    mContent = content;
    mContentLength = static_cast<int>(content.length());
}

TXmlNode* TXmlNode::GetChild(char const* name) {
    for (TXmlNode* child : mChildren) {
        if (strcmp(child->mName.c_str(), name) == 0)
            return child;
    }
    return nullptr;
}

bool TXmlNode::GetNextChild(str* name, TXmlNode** child) {
    if (mChildCursor >= mChildren.size())
        return false;
    TXmlNode* next = mChildren[mChildCursor++];
    if (name)
        *name = next->mName;
    if (child)
        *child = next;
    return true;
}

bool TXmlNode::GetNextAttribute(str* name, str* value) {
    if (mAttributeCursor >= mAttributes.size())
        return false;
    TAttribute const& next = mAttributes[mAttributeCursor++];
    if (name)
        *name = next.name;
    if (value)
        *value = next.value;
    return true;
}

str TXmlNode::GetAttribute(char const* name, bool* quoted) {
    for (TAttribute const& attribute : mAttributes) {
        if (strcmp(attribute.name.c_str(), name) == 0) {
            if (quoted)
                *quoted = attribute.quoted;
            return attribute.value;
        }
    }
    return str();
}

TXmlNode* TXmlNode::CreateChild(char const* name) {
    mChildren.push_back(new TXmlNode(name));
    return mChildren.back();
}

void TXmlNode::SetAttribute(char const* name, char const* value) {
    for (TAttribute& attribute : mAttributes) {
        if (strcmp(attribute.name.c_str(), name) == 0) {
            attribute.value = value;
            attribute.quoted = true;
            return;
        }
    }
    mAttributes.push_back({name, value, true});
}

void TXmlNode::SetAttribute(char const* name, int value) {
    SetAttribute(name, str::getFormatted("%d", value).c_str());
}

str TXmlNode::AsString() {
    std::string out;
    out.reserve(mSizeHint);
    Write(out, 0);
    if (out.size() >= mSizeHint)
        mSizeHint = static_cast<unsigned int>(out.size()) + 1;
    return str(out.data(), out.size());
}

void TXmlNode::Write(std::string& out, int indent) const {
    std::string pad(indent, ' ');
    out += pad + "<" + xmlSafeString(mName.c_str()).c_str();
    for (TAttribute const& attribute : mAttributes) {
        out += "\n" + pad + "    " + xmlSafeString(attribute.name.c_str()).c_str() + "=";
        std::string value = xmlSafeString(attribute.value.c_str()).c_str();
        out += attribute.quoted ? "\"" + value + "\"" : value;
    }
    out += ">\n";
    if (!mContent.empty())
        out += pad + xmlSafeString(mContent.c_str()).c_str() + "\n";
    for (TXmlNode const* child : mChildren)
        child->Write(out, indent + 4);
    out += pad + "</" + xmlSafeString(mName.c_str()).c_str() + ">\n";
}

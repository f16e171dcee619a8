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

// The token as a string: an earlier name of the same bytes when there is one, whose text the
// next nodes share (documents repeat a few names many times over), or else *made. The names
// kept never move: their array has its full size from the start.
str const& SharedName(TGetChar* source, TXmlTokenView const& token, str* made) {
    constexpr size_t kNamesKept = 32;
    if (token.isDecoded || token.length == 0 || token.cLength != unsigned(token.length)) {
        *made = token.ToStr();  // decoded, empty, or holding a NUL byte
        return *made;
    }
    unsigned int const n = token.cLength;
    for (TGetChar::TSharedName const& kept : source->mNames) {
        if (kept.length == n && kept.text[0] == token.raw[0] && memcmp(kept.text, token.raw, n) == 0)
            return kept.name;
    }
    *made = token.ToStr();
    if (source->mNames.empty())
        source->mNames.reserve(kNamesKept);
    if (source->mNames.size() < kNamesKept)
        source->mNames.push_back({*made, made->c_str(), n});
    return *made;
}

// Declarations, document types and comments, which have no contents and no end tag.
bool IsWithoutContents(TXmlTokenView const& name) {
    char first = name.First();
    return (first == '?' || first == '!') &&
           (name.Equals("?xml") || name.Equals("!DOCTYPE") || name.StartsWith("!--"));
}

// The rest of an end tag, up to its ">": what looks like an attribute's value is read whole.
void SkipRestOfTag(TGetChar* source) {
    TXmlTokenView token;
    while (qmReadTokenView(source, &token)) {
        if (token.delimiter == '>')
            return;
        if (token.delimiter == '=' && !qmReadTokenView(source, &token))
            return;
    }
}

bool IsMarkup(str const& token, bool quoted, bool entityFirst, char const* mark) {
    return !quoted && !entityFirst && strcmp(token.c_str(), mark) == 0;
}

}  // namespace

TXmlNode::~TXmlNode() {
    for (TXmlNode* child = mLastChild; child;) {
        TXmlNode* previous = child->mPreviousSibling;
        delete child;
        child = previous;
    }
}

TXmlNode* TXmlNode::AddChild(TXmlNode* child) {
    child->mPreviousSibling = mLastChild;
    if (mLastChild)
        mLastChild->mNextSibling = child;
    else
        mFirstChild = child;
    mLastChild = child;
    return child;
}

TXmlNode* TXmlNode::OnOpenTag(str const& name) {
    // The child shares the name's text rather than copying it.
    return AddChild(new TXmlNode(name));
}

void TXmlNode::OnEndTag(str const&) {}

void TXmlNode::OnContent(str const& text, int) {
    // Text arrives word by word; overlay appends at the known length and grows geometrically.
    if (mContentLength > 0)
        mContentLength = mContent.overlay(mContentLength, " ", 1, true);
    mContentLength = mContent.overlay(mContentLength, text.c_str(), text.length(), true);
}

void TXmlNode::OnAttribute(str const& name, str const& value, bool quoted) {
    AddAttribute(str(name), str(value), quoted);
}

void TXmlNode::AddAttribute(str&& name, str&& value, bool quoted) {
    if (mAttributes.empty())
        mAttributes.reserve(4);  // elements mostly have a few: grown once, not at each
    mAttributes.push_back(TAttribute{std::move(name), std::move(value), quoted});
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
    while (!source->mAbandoned) {
        if (plain)
            qmGatherWords(source, &source->mContentRun, mContentLength > 0);
        if (!qmReadTokenView(source, &token))
            break;
        if (token.delimiter != '<') {
            TakeContent(source, token, plain);
            continue;
        }
        if (plain)
            FlushContent(source);  // before a child gathers its own text
        bool closed = false;
        TXmlNode* child = ParseTagInMemory(source, plain, &closed);
        if (closed)
            return;
        if (child && !ParseChild(source, child))
            return;
    }
    if (plain)
        FlushContent(source);
}

// A plain node gathers the words of a run of text, as the default OnContent would join them.
void TXmlNode::TakeContent(TGetChar* source, TXmlTokenView const& word, bool plain) {
    if (word.length <= 0)
        return;
    if (!plain) {
        OnContent(word.ToStr(), word.length);
        return;
    }
    std::string& run = source->mContentRun;
    if (mContentLength > 0 || !run.empty())
        run.push_back(' ');
    run.append(word.Text(), word.CLength());
}

void TXmlNode::FlushContent(TGetChar* source) {
    std::string& run = source->mContentRun;
    if (run.empty())
        return;
    if (mContentLength == 0 && mContent.isNull())
        mContent = str(run.data(), run.size());  // the first text: as overlay would make it
    else
        mContent.overlay(mContentLength, run.data(), static_cast<unsigned int>(run.size()), true);
    mContentLength += static_cast<int>(run.size());
    run.clear();
}

TXmlNode* TXmlNode::ParseTagInMemory(TGetChar* source, bool plain, bool* closed) {
    TXmlTokenView name;
    if (!qmReadTokenView(source, &name))
        return nullptr;
    if (name.First() != '/')
        return ParseStartTagInMemory(source, name, plain);
    *closed = true;
    // A plain TXmlNode does nothing with end tags: no need to name them.
    if (!plain) {
        str made;
        OnEndTag(SharedName(source, name, &made).substr(1));
    }
    SkipRestOfTag(source);
    return nullptr;
}

TXmlNode* TXmlNode::ParseStartTagInMemory(TGetChar* source, TXmlTokenView const& name, bool plain) {
    str made;
    str const& nameText = SharedName(source, name, &made);
    TXmlNode* node = OnOpenTag(nameText);
    // The default OnOpenTag makes a plain child; a subclass's may make anything.
    bool nodePlain = node && (plain || typeid(*node) == typeid(TXmlNode));
    bool withoutContents = IsWithoutContents(name);
    // The last token and the one being read take turns, so neither is copied.
    TXmlTokenView views[2];
    TXmlTokenView* token = &views[0];
    TXmlTokenView* pending = &views[1];
    while (qmReadTokenView(source, token)) {
        if (token->delimiter == '>') {
            if (withoutContents || pending->First() == '/' || pending->First() == '?') {
                (node ? node : this)->OnEndTag(nameText);
                return nullptr;
            }
            return node;
        }
        if (token->delimiter == '=') {
            TXmlTokenView& value = *token;
            if (!qmReadTokenView(source, &value))
                return nullptr;
            str madeName;
            if (nodePlain)
                node->AddAttribute(str(SharedName(source, *pending, &madeName)), value.ToStr(), value.quoted);
            else if (node)
                node->OnAttribute(SharedName(source, *pending, &madeName), value.ToStr(), value.quoted);
            pending->Clear();
            continue;
        }
        std::swap(token, pending);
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
    for (TXmlNode* child = mFirstChild; child; child = child->mNextSibling) {
        if (strcmp(child->mName.c_str(), name) == 0)
            return child;
    }
    return nullptr;
}

bool TXmlNode::GetNextChild(str* name, TXmlNode** child) {
    TXmlNode* next = mChildCursor ? mChildCursor->mNextSibling : mFirstChild;
    if (!next)
        return false;
    mChildCursor = next;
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
    return AddChild(new TXmlNode(name));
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
    for (TXmlNode const* child = mFirstChild; child; child = child->mNextSibling)
        child->Write(out, indent + 4);
    out += pad + "</" + xmlSafeString(mName.c_str()).c_str() + ">\n";
}

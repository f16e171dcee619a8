// TXmlNode: one element of an XML tree, read by a small forgiving parser from a resource, from
// text in memory or from the zlib-compressed "ZXML" form of either, and written back as
// indented text. The parse callbacks are virtual, so a subclass can take elements, attributes
// and text as they are read instead of building the tree.
//
// "ZXML" layout (little-endian): "ZXML", compressed length (uint32), uncompressed length
// (uint32), then the zlib stream.
#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"

class TGetChar;
struct TXmlTokenView;

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(char const* name) : mName(name) {}
    explicit TXmlNode(str const& name) : mName(name) {}
    virtual ~TXmlNode();
    TXmlNode(TXmlNode const&) = delete;
    TXmlNode& operator=(TXmlNode const&) = delete;

    // A start tag was read: the node that receives the element's attributes and contents, or
    // null. The default makes a child.
    virtual TXmlNode* OnOpenTag(str const& name);
    // An end tag, or the end of an empty element, was read. The default does nothing.
    virtual void OnEndTag(str const& name);
    // A piece of text; the default appends it to the content, one blank between pieces.
    virtual void OnContent(str const& text, int length);
    // An attribute of this node; the default appends it (a repeated name is added again).
    virtual void OnAttribute(str const& name, str const& value, bool quoted);

    // Parse into this node: the top-level elements become its children. False when the
    // resource cannot be opened or compressed data is damaged (the node then gains nothing).
    bool ParseFile(char const* resourceName);
    // Text in memory, NUL-terminated, or a "ZXML" block whose header gives its size. The header
    // is trusted, so text from outside (a file, a reply) goes to the sized form.
    bool ParseString(char const* text);
    // Text or a "ZXML" block of a known size.
    bool ParseString(char const* bytes, unsigned long size);
    // A "ZXML" block whose header's compressed length is trusted as its size.
    bool DecompressAndParse(char const* data);
    // A "ZXML" block of a known size; its lengths are checked against the size, and a text
    // over 64 MB is refused.
    bool DecompressAndParse(char const* data, unsigned long size);
    // Reads this node's contents from a source until its end tag or the end of the input.
    void Parse(TGetChar* source);

    str const& GetName() const { return mName; }
    str GetContent() const { return mContent; }
    void SetContent(str const& content);
    TXmlNode* GetChild(char const* name);
    void ResetChildren() { mChildCursor = nullptr; }
    bool GetNextChild(str* name, TXmlNode** child);
    void ResetAttributes() { mAttributeCursor = 0; }
    bool GetNextAttribute(str* name, str* value);
    // The first attribute of that name, or empty; *quoted (when given and found) tells whether
    // the value was written between double quotes.
    str GetAttribute(char const* name, bool* quoted = nullptr);

    TXmlNode* CreateChild(char const* name);
    // Replaces the first attribute of that name (marked quoted) or appends one.
    void SetAttribute(char const* name, char const* value);
    void SetAttribute(char const* name, int value);

    // The node as indented text: one attribute per line, every element with an end tag.
    str AsString();

private:
    struct TAttribute {
        str name;
        str value;
        bool quoted;
    };

    TXmlNode* ParseTag(TGetChar* source, bool* closed);
    // The same reading over a source in memory, with strings made only for what the callbacks
    // receive. A plain TXmlNode (not a subclass, whose callbacks are known) takes its text a
    // run at a time and its attributes without copies.
    void ParseInMemory(TGetChar* source);
    TXmlNode* ParseTagInMemory(TGetChar* source, bool plain, bool* closed);
    TXmlNode* ParseStartTagInMemory(TGetChar* source, TXmlTokenView const& name, bool plain);
    void TakeContent(TGetChar* source, TXmlTokenView const& word, bool plain);
    void FlushContent(TGetChar* source);
    void AddAttribute(str&& name, str&& value, bool quoted);
    // Reads a child's contents one level deeper; false once nesting is too deep (the rest of
    // the input is then abandoned).
    bool ParseChild(TGetChar* source, TXmlNode* child);
    TXmlNode* AddChild(TXmlNode* child);
    void Write(std::string& out, int indent) const;

    str mContent;
    int mContentLength = 0;
    unsigned int mSizeHint = 4096;
    str mName;
    // The children in order, linked both ways: a tree is built without growing arrays, and
    // freed from its last node back to its first, so the allocator hands the same memory out in
    // the same order to the next tree read.
    TXmlNode* mFirstChild = nullptr;
    TXmlNode* mLastChild = nullptr;
    TXmlNode* mNextSibling = nullptr;
    TXmlNode* mPreviousSibling = nullptr;
    // The child GetNextChild gave last; null before the first.
    TXmlNode* mChildCursor = nullptr;
    std::vector<TAttribute> mAttributes;
    size_t mAttributeCursor = 0;
};

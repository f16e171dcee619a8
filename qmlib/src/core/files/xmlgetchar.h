// TGetChar: the byte source the XML reader takes its input from, a resource file or text in
// memory, with the reader's current nesting depth. A source holding its whole input in memory
// also shows the unread part (mNext to mEnd), which the tokenizer then scans directly.
#pragma once

#include <string>
#include <vector>

#include "foundation/str.h"

class TFile;

class TGetChar {
public:
    virtual ~TGetChar() = default;
    // The next byte as 0 to 255, or -1 at the end.
    virtual int DoGetChar() = 0;
    // Steps back one byte; returns c, or -1 when it cannot.
    virtual int UngetChar(int c) = 0;
    virtual void Rewind() = 0;

    // Whether mNext .. mEnd are the unread bytes; reading moves mNext on.
    bool IsInMemory() const { return mInMemory; }

    int mDepth = 0;
    // Set when the reader gives up on the rest of the input (nesting too deep).
    bool mAbandoned = false;
    char const* mNext = nullptr;
    char const* mEnd = nullptr;
    // Element and attribute names read lately, whose strings the next nodes share; text and
    // length are the name's, kept to compare without calls.
    struct TSharedName {
        str name;
        char const* text;
        unsigned int length;
    };
    std::vector<TSharedName> mNames;
    // The words of a plain node's text read since its last tag, joined by blanks, which the
    // node takes in one piece.
    std::string mContentRun;

protected:
    bool mInMemory = false;
};

// Reads an open resource handle, which it owns.
class TGetCharFile : public TGetChar {
public:
    TGetCharFile(TFile* file, str name) : mFile(file), mName(name) {}
    ~TGetCharFile() override;
    int DoGetChar() override;
    int UngetChar(int c) override;
    void Rewind() override;
    // Closes the handle and opens the resource again in binary mode.
    bool ReOpenAsBinary();

private:
    TFile* mFile;
    str mName;
};

// Reads length bytes from memory, which the caller keeps alive.
class TGetCharString : public TGetChar {
public:
    TGetCharString(char const* bytes, unsigned long length);
    int DoGetChar() override;
    int UngetChar(int c) override;
    void Rewind() override { mNext = mBytes; }

private:
    char const* mBytes;
};

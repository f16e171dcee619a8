// The XML reader's tokenizer, entity decoding and the writer's escaping.
#pragma once

#include <string>

#include "foundation/str.h"

class TGetChar;

// Reads one token: "<", ">" or "=" alone, a double-quoted run (quotes dropped, *quoted set), or
// a plain run up to white space or a delimiter; entities decoded. *entityFirst tells whether the
// token's first byte came from an entity. At the end of the input the token is empty and
// *length is 0.
str qmGetToken(TGetChar* source, bool* quoted, bool* entityFirst, int* length);
// The same, and false only at the end of the input (an empty quoted token is a token).
bool qmReadToken(TGetChar* source, str* token, bool* quoted, bool* entityFirst, int* length);

// A token of a source held in memory (TGetChar::IsInMemory): its bytes where they lie, or its
// decoded text when it held entities. It makes no string of its own until asked.
struct TXmlTokenView {
    char const* raw = nullptr;  // the bytes in the source, unless decoded
    int length = 0;             // the byte count, as qmReadToken's *length
    bool quoted = false;
    bool entityFirst = false;
    bool isDecoded = false;
    unsigned int cLength = 0;   // the length read as a C string (up to a NUL byte)
    char delimiter = 0;         // '<', '>' or '=' when the token is that delimiter alone
    std::string decoded;        // the text when entities were decoded (kept for its capacity)

    // An empty token; the decoded text keeps its capacity.
    void Clear();
    char const* Text() const { return isDecoded ? decoded.c_str() : raw; }
    // The token as qmReadToken gives it.
    str ToStr() const {
        return isDecoded ? str(decoded.data(), decoded.size()) : str(raw, static_cast<unsigned long>(length));
    }
    // The length of the token read as a C string (up to a NUL byte), as str::length() gives it.
    unsigned int CLength() const { return cLength; }
    // As str's [0]: the first byte, or 0 when empty.
    char First() const { return CLength() > 0 ? Text()[0] : 0; }
    // As strcmp(token.c_str(), other) == 0.
    bool Equals(char const* other) const;
    bool StartsWith(char const* prefix) const;
};
// qmReadToken for a source held in memory.
bool qmReadTokenView(TGetChar* source, TXmlTokenView* token);

// Reads, from a source in memory, the words of a text up to the next "<" onto run as a plain
// node's content takes them: each after a blank unless it is the run's first and !afterText,
// entities decoded. It stops before any other token (a quoted text, a delimiter, a word before
// ">" or "=", a word holding a NUL byte), for qmReadTokenView to read.
void qmGatherWords(TGetChar* source, std::string* run, bool afterText);

// Decodes the five named entities and decimal references ("&#233;" is the byte 233, taken
// modulo 256) in place; anything else after "&" stays as it is.
void removeXMLEscapeChars(str& text, int* length, bool* entityFirst);

// Escapes text for output: the five special characters by name, bytes below 32 and above 127
// as decimal references.
str xmlSafeString(char const* text);

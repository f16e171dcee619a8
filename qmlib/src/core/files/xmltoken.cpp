// The XML tokenizer and the entity tables shared by the reader and the writer.
#include "files/xmltoken.h"

#include <cctype>
#include <cstring>
#include <string>

#include "files/xmlgetchar.h"

namespace {

char const kCodeChar[] = {'&', '<', '>', '"', '\''};
char const* const kCode[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
int const kCodeLen[] = {4, 3, 3, 5, 5};
int const kEntityCount = 5;

bool IsSpace(int c) {
    return c >= 0 && isspace(c);
}

bool IsDelimiter(int c) {
    return c == '<' || c == '>' || c == '=';
}

// A named entity at text[at] (just after the "&"): its character, or 0.
char NamedEntity(char const* text, int* nameLength) {
    for (int i = 0; i < kEntityCount; ++i) {
        if (strncmp(text, kCode[i], kCodeLen[i]) == 0) {
            *nameLength = kCodeLen[i];
            return kCodeChar[i];
        }
    }
    return 0;
}

// A decimal reference after "&#": the number modulo 256 and the bytes up to and including the
// next ";", or false when there are no digits or no ";".
bool NumericReference(char const* text, int* value, int* consumed) {
    if (!isdigit(static_cast<unsigned char>(*text)))
        return false;
    char const* semicolon = strchr(text, ';');
    if (!semicolon)
        return false;
    int number = 0;
    for (char const* p = text; isdigit(static_cast<unsigned char>(*p)); ++p)
        number = (number * 10 + (*p - '0')) % 256;
    *value = number;
    *consumed = static_cast<int>(semicolon - text) + 1;
    return true;
}

void ReadQuoted(TGetChar* source, std::string* bytes) {
    for (int c = source->DoGetChar(); c >= 0 && c != '"'; c = source->DoGetChar())
        bytes->push_back(static_cast<char>(c));
}

void ReadPlain(TGetChar* source, int first, std::string* bytes) {
    bytes->push_back(static_cast<char>(first));
    int c;
    for (c = source->DoGetChar(); c >= 0 && !IsSpace(c) && !IsDelimiter(c);
         c = source->DoGetChar())
        bytes->push_back(static_cast<char>(c));
    if (c < 0)
        return;
    source->UngetChar(c);
    // "br/" before ">" is the name br followed by the token "/".
    if (c == '>' && bytes->size() > 1 && bytes->back() == '/') {
        source->UngetChar('/');
        bytes->pop_back();
    }
}

}  // namespace

bool qmReadToken(TGetChar* source, str* token, bool* quoted, bool* entityFirst, int* length) {
    *quoted = false;
    *entityFirst = false;
    *length = 0;
    *token = str();
    int c = source->DoGetChar();
    while (IsSpace(c))
        c = source->DoGetChar();
    if (c < 0)
        return false;
    std::string bytes;
    if (IsDelimiter(c)) {
        bytes.push_back(static_cast<char>(c));
    } else if (c == '"') {
        *quoted = true;
        ReadQuoted(source, &bytes);
    } else {
        ReadPlain(source, c, &bytes);
    }
    *token = str(bytes.data(), bytes.size());
    *length = static_cast<int>(bytes.size());
    removeXMLEscapeChars(*token, length, entityFirst);
    return true;
}

str qmGetToken(TGetChar* source, bool* quoted, bool* entityFirst, int* length) {
    str token;
    qmReadToken(source, &token, quoted, entityFirst, length);
    return token;
}

void removeXMLEscapeChars(str& text, int* length, bool* entityFirst) {
    char const* in = text.c_str();
    if (!strchr(in, '&'))
        return;
    std::string out;
    bool firstFromEntity = false;
    unsigned int n = text.length();
    for (unsigned int i = 0; i < n; ++i) {
        bool wasEmpty = out.empty();
        bool decoded = true;
        int nameLength, value, consumed;
        if (in[i] != '&') {
            out.push_back(in[i]);
            decoded = false;
        } else if (char c = NamedEntity(in + i + 1, &nameLength)) {
            out.push_back(c);
            i += nameLength;
        } else if (in[i + 1] == '#' && NumericReference(in + i + 2, &value, &consumed)) {
            // A NUL would end the engine's string, so a reference to 0 is dropped.
            if (value != 0)
                out.push_back(static_cast<char>(value));
            i += 1 + consumed;
        } else {
            out.push_back('&');
            decoded = false;
        }
        if (wasEmpty && !out.empty())
            firstFromEntity = decoded;
    }
    text = str(out.data(), out.size());
    if (length)
        *length = static_cast<int>(out.size());
    if (entityFirst && firstFromEntity)
        *entityFirst = true;
}

str xmlSafeString(char const* text) {
    std::string out;
    for (char const* p = text; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        char const* entity = nullptr;
        for (int i = 0; i < kEntityCount; ++i) {
            if (*p == kCodeChar[i])
                entity = kCode[i];
        }
        if (entity) {
            out += '&';
            out += entity;
        } else if (byte < 32 || byte > 127) {
            out += "&#" + std::to_string(byte) + ";";
        } else {
            out.push_back(*p);
        }
    }
    return str(out.data(), out.size());
}

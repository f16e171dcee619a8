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

// isspace in the "C" locale, which the engine runs in: blank, tab, line feed, vertical tab,
// form feed and carriage return.
bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDelimiter(int c) {
    return c == '<' || c == '>' || c == '=';
}

// A named entity at text[at] (just after the "&"): its character, or 0. The first byte rules out
// most names without a call.
char NamedEntity(char const* text, int* nameLength) {
    for (int i = 0; i < kEntityCount; ++i) {
        if (text[0] == kCode[i][0] && strncmp(text, kCode[i], kCodeLen[i]) == 0) {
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

// Decodes the n bytes of a NUL-terminated text into out (the entity names and references may
// be read up to the NUL); *firstFromEntity tells whether out's first byte came from an entity.
void DecodeEntities(char const* in, unsigned int n, std::string* out, bool* firstFromEntity) {
    out->clear();
    *firstFromEntity = false;
    for (unsigned int i = 0; i < n; ++i) {
        bool wasEmpty = out->empty();
        bool decoded = true;
        int nameLength, value, consumed;
        if (in[i] != '&') {
            out->push_back(in[i]);
            decoded = false;
        } else if (char c = NamedEntity(in + i + 1, &nameLength)) {
            out->push_back(c);
            i += nameLength;
        } else if (in[i + 1] == '#' && NumericReference(in + i + 2, &value, &consumed)) {
            // A NUL would end the engine's string, so a reference to 0 is dropped.
            if (value != 0)
                out->push_back(static_cast<char>(value));
            i += 1 + consumed;
        } else {
            out->push_back('&');
            decoded = false;
        }
        if (wasEmpty && !out->empty())
            *firstFromEntity = decoded;
    }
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
    if (source->IsInMemory()) {
        TXmlTokenView view;
        if (!qmReadTokenView(source, &view))
            return false;
        *token = view.ToStr();
        *quoted = view.quoted;
        *entityFirst = view.entityFirst;
        *length = view.length;
        return true;
    }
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

// Found in place: the bytes are copied only when entities must be decoded.
bool qmReadTokenView(TGetChar* source, TXmlTokenView* token) {
    token->raw = nullptr;
    token->length = 0;
    token->cLength = 0;
    token->quoted = false;
    token->entityFirst = false;
    token->isDecoded = false;
    char const* p = source->mNext;
    char const* end = source->mEnd;
    while (p < end && IsSpace(static_cast<unsigned char>(*p)))
        ++p;
    if (p >= end) {
        source->mNext = p;
        return false;
    }
    char const* start = p;
    char const* stop;
    if (IsDelimiter(static_cast<unsigned char>(*p))) {
        stop = ++p;
    } else if (*p == '"') {
        token->quoted = true;
        start = ++p;
        auto const* close = static_cast<char const*>(memchr(p, '"', size_t(end - p)));
        stop = close ? close : end;
        p = close ? close + 1 : end;
    } else {
        ++p;
        while (p < end && !IsSpace(static_cast<unsigned char>(*p)) &&
               !IsDelimiter(static_cast<unsigned char>(*p)))
            ++p;
        stop = p;
        // "br/" before ">" is the name br followed by the token "/".
        if (p < end && *p == '>' && stop - start > 1 && stop[-1] == '/')
            p = --stop;
    }
    source->mNext = p;
    token->raw = start;
    token->length = static_cast<int>(stop - start);
    // As removeXMLEscapeChars on the token's string: read up to a NUL, and only when an "&"
    // lies before it.
    unsigned int cLength = static_cast<unsigned int>(strnlen(start, size_t(stop - start)));
    token->cLength = cLength;
    if (memchr(start, '&', cLength)) {
        bool firstFromEntity = false;
        // A terminated copy: the decoder may look for a ";" up to the end of the text.
        std::string text(start, cLength);
        DecodeEntities(text.c_str(), cLength, &token->decoded, &firstFromEntity);
        token->isDecoded = true;
        token->length = static_cast<int>(token->decoded.size());
        token->cLength = static_cast<unsigned int>(strnlen(token->decoded.c_str(), token->decoded.size()));
        token->entityFirst = firstFromEntity;
    }
    return true;
}

bool TXmlTokenView::Equals(char const* other) const {
    size_t n = strlen(other);
    return CLength() == n && memcmp(Text(), other, n) == 0;
}

bool TXmlTokenView::StartsWith(char const* prefix) const {
    size_t n = strlen(prefix);
    return CLength() >= n && memcmp(Text(), prefix, n) == 0;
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
    DecodeEntities(in, text.length(), &out, &firstFromEntity);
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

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
constexpr bool IsSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDelimiter(int c) {
    return c == '<' || c == '>' || c == '=';
}

// What the in-memory tokenizer needs to know of a byte, looked up once per byte.
enum : unsigned char {
    kSpaceByte = 1,      // IsSpace
    kDelimiterByte = 2,  // IsDelimiter
    kEntityByte = 4,     // "&": the token may need decoding
    kNulByte = 8,        // ends the token's text as a C string
    kQuoteByte = 16,     // '"'
};

struct TByteClasses {
    unsigned char of[256] = {};
    constexpr TByteClasses() {
        for (int c = 0; c < 256; ++c) {
            if (IsSpace(c))
                of[c] |= kSpaceByte;
            if (IsDelimiter(c))
                of[c] |= kDelimiterByte;
        }
        of[static_cast<unsigned char>('&')] |= kEntityByte;
        of[0] |= kNulByte;
        of[static_cast<unsigned char>('"')] |= kQuoteByte;
    }
};
constexpr TByteClasses kByteClasses;

unsigned ClassOf(char c) {
    return kByteClasses.of[static_cast<unsigned char>(c)];
}

char const* SkipSpace(char const* p, char const* end) {
    while (p < end && (ClassOf(*p) & kSpaceByte))
        ++p;
    return p;
}

// The first byte from p of a class in stopAt, or end; *seen gathers the classes of the bytes
// before it.
char const* ScanUntil(char const* p, char const* end, unsigned stopAt, unsigned* seen) {
    for (; p < end; ++p) {
        unsigned c = ClassOf(*p);
        if (c & stopAt)
            break;
        *seen |= c;
    }
    return p;
}

// The end of a plain run starting at p.
char const* ScanPlain(char const* p, char const* end, unsigned* seen) {
    return ScanUntil(p, end, kSpaceByte | kDelimiterByte, seen);
}

// A named entity at the start of the n bytes of text (just after the "&"): its character, or 0.
// The first byte rules out most names without comparing.
char NamedEntity(char const* text, unsigned int n, int* nameLength) {
    for (int i = 0; i < kEntityCount; ++i) {
        unsigned int length = static_cast<unsigned int>(kCodeLen[i]);
        if (n >= length && text[0] == kCode[i][0] && memcmp(text, kCode[i], length) == 0) {
            *nameLength = kCodeLen[i];
            return kCodeChar[i];
        }
    }
    return 0;
}

// A decimal reference at the start of the n bytes after "&#": the number modulo 256 and the
// bytes up to and including the next ";", or false when there are no digits or no ";".
bool NumericReference(char const* text, unsigned int n, int* value, int* consumed) {
    if (n == 0 || !isdigit(static_cast<unsigned char>(*text)))
        return false;
    auto const* semicolon = static_cast<char const*>(memchr(text, ';', n));
    if (!semicolon)
        return false;
    int number = 0;
    for (char const* p = text; p < text + n && isdigit(static_cast<unsigned char>(*p)); ++p)
        number = (number * 10 + (*p - '0')) % 256;
    *value = number;
    *consumed = static_cast<int>(semicolon - text) + 1;
    return true;
}

// The entity or reference in the n bytes after an "&": the bytes it takes after the "&", and
// its byte in *c (0 for a reference to 0: a NUL would end the engine's string, so it is
// dropped); 0 when there is none.
int EntityAfterAmpersand(char const* text, unsigned int n, char* c) {
    int consumed, value;
    if (n > 0 && text[0] == '#') {
        if (!NumericReference(text + 1, n - 1, &value, &consumed))
            return 0;
        *c = static_cast<char>(value);
        return 1 + consumed;
    }
    *c = NamedEntity(text, n, &consumed);
    return *c ? consumed : 0;
}

// Decodes the n bytes of a text into out, which has room for n bytes (decoding never
// lengthens), reading nothing past them; returns the bytes written. *firstFromEntity tells
// whether the first byte written came from an entity.
unsigned int DecodeEntities(char const* in, unsigned int n, char* out, bool* firstFromEntity) {
    char const* const end = in + n;
    char* const start = out;
    *firstFromEntity = false;
    while (in < end) {
        auto const* ampersand = static_cast<char const*>(memchr(in, '&', size_t(end - in)));
        char const* plainEnd = ampersand ? ampersand : end;
        if (plainEnd > in) {
            memcpy(out, in, size_t(plainEnd - in));
            out += plainEnd - in;
        }
        if (!ampersand)
            break;
        bool nothingYet = out == start;
        char c;
        int taken = EntityAfterAmpersand(ampersand + 1, static_cast<unsigned int>(end - ampersand - 1), &c);
        if (taken == 0) {
            *out++ = '&';
        } else if (c != 0) {
            *out++ = c;
            if (nothingYet)
                *firstFromEntity = true;
        }
        in = ampersand + 1 + taken;
    }
    return static_cast<unsigned int>(out - start);
}

// The same onto a string, which is left holding the decoded text.
void DecodeEntities(char const* in, unsigned int n, std::string* out, bool* firstFromEntity) {
    out->resize(n);
    out->resize(DecodeEntities(in, n, &(*out)[0], firstFromEntity));
}

// A token read in place whose bytes hold an "&" or a NUL: as removeXMLEscapeChars on its
// string, its text is read up to the first NUL and decoded when an "&" lies before that.
void DecodeInPlaceToken(TXmlTokenView* token) {
    unsigned int cLength = token->length > 0 ? static_cast<unsigned int>(strnlen(token->raw, size_t(token->length))) : 0;
    token->cLength = cLength;
    if (cLength == 0 || !memchr(token->raw, '&', cLength))
        return;
    bool firstFromEntity = false;
    DecodeEntities(token->raw, cLength, &token->decoded, &firstFromEntity);
    token->isDecoded = true;
    token->length = static_cast<int>(token->decoded.size());
    // No NUL: the bytes before cLength held none, and a reference to 0 is dropped.
    token->cLength = static_cast<unsigned int>(token->length);
    token->entityFirst = firstFromEntity;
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
    token->Clear();
    char const* end = source->mEnd;
    char const* p = SkipSpace(source->mNext, end);
    if (p >= end) {
        source->mNext = p;
        return false;
    }
    char const* start = p;
    char const* stop;
    unsigned seen = 0;
    if (ClassOf(*p) & kDelimiterByte) {
        token->delimiter = *p;
        stop = ++p;
    } else if (*p == '"') {
        token->quoted = true;
        start = ++p;
        stop = ScanUntil(p, end, kQuoteByte, &seen);
        p = stop < end ? stop + 1 : end;
    } else {
        stop = p = ScanPlain(p, end, &seen);
        // "br/" before ">" is the name br followed by the token "/".
        if (p < end && *p == '>' && stop - start > 1 && stop[-1] == '/')
            p = --stop;
    }
    source->mNext = p;
    token->raw = start;
    token->length = static_cast<int>(stop - start);
    token->cLength = static_cast<unsigned int>(token->length);
    if (seen & (kEntityByte | kNulByte))
        DecodeInPlaceToken(token);
    return true;
}

// The word of n bytes at p onto out: after a blank when blank is set, its entities decoded. A word that decodes to nothing is left out, blank and all, as the
// tokenizer's empty token is. Returns the end of what was written.
char* PutWord(char const* p, unsigned int n, bool withEntities, bool blank, char* out) {
    char* const before = out;
    if (blank)
        *out++ = ' ';
    if (!withEntities) {
        if (n > 0)
            memcpy(out, p, n);
        return out + n;
    }
    bool firstFromEntity;
    unsigned int written = DecodeEntities(p, n, out, &firstFromEntity);
    return written > 0 ? out + written : before;
}

void qmGatherWords(TGetChar* source, std::string* run, bool afterText) {
    char const* p = source->mNext;
    char const* end = source->mEnd;
    // The words end at the next "<" at the latest; written over it, the text shrinks or, with
    // a first blank that had no white space before it, grows by one byte.
    // (An empty source may have no buffer at all: memchr is not given a null pointer.)
    auto const* lessThan = p < end ? static_cast<char const*>(memchr(p, '<', size_t(end - p))) : nullptr;
    char const* limit = lessThan ? lessThan : end;
    size_t const kept = run->size();
    run->resize(kept + size_t(limit - p) + 1);
    char* const start = &(*run)[0];
    char* out = start + kept;
    for (;;) {
        p = SkipSpace(p, limit);
        if (p >= limit || *p == '"')
            break;
        unsigned seen = 0;
        char const* stop = ScanPlain(p, limit, &seen);
        // A delimiter, a word before ">" or "=" (which have rules of their own) or one holding
        // a NUL byte is the tokenizer's to read.
        if (stop == p || (seen & kNulByte) || (stop < limit && (ClassOf(*stop) & kDelimiterByte)))
            break;
        out = PutWord(p, static_cast<unsigned int>(stop - p), seen & kEntityByte, afterText || out > start, out);
        p = stop;
    }
    run->resize(size_t(out - start));
    source->mNext = p;
}

void TXmlTokenView::Clear() {
    raw = nullptr;
    length = 0;
    cLength = 0;
    quoted = false;
    entityFirst = false;
    isDecoded = false;
    delimiter = 0;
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

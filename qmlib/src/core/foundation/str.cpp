// str: shared, copy-on-write UTF-8 string.
#include "foundation/str.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Holds text in reference-counted, NUL-terminated blocks that handles share until one of them
// writes. Copying a handle adds a reference in assignShared; the methods that change text in place
// call makeUnique first and _reserve when the block is too small, while substr and operator+ build
// a fresh block. No length is stored, so each length() scans to the first NUL. A null mBuf, as a
// move leaves behind, reads as an empty text, and writers have to check for it. Setting
// gbStrAlwaysUnique replaces sharing by full copies.
bool gbStrAlwaysUnique = false;

namespace {
constexpr unsigned int kMinCapacity = 16;
constexpr size_t kFormatScratch = 4096;

unsigned int atLeastMin(unsigned int n) { return n > kMinCapacity ? n : kMinCapacity; }

bool bytesMatch(char const* a, char const* b, unsigned int n, bool noCase) {
    for (unsigned int i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (noCase) {
            ca = static_cast<unsigned char>(toupper(ca));
            cb = static_cast<unsigned char>(toupper(cb));
        }
        if (ca != cb) return false;
    }
    return true;
}
}  // namespace

// The header and its text in one block, the text right after the header: a buffer's text never
// moves (growing makes a new buffer), so one allocation serves both.
StrBuffer* str::allocate(unsigned int capacity) {
    void* block = ::operator new(sizeof(StrBuffer) + capacity);
    StrBuffer* buf = new (block) StrBuffer;
    buf->text = reinterpret_cast<char*>(buf + 1);
    memset(buf->text, 0, capacity);  // zeroed: overlay may write past the old end unterminated
    buf->refCount.store(1, std::memory_order_relaxed);
    buf->capacity = capacity;
    return buf;
}

void str::destroy(StrBuffer* buf) {
    buf->~StrBuffer();
    ::operator delete(buf);
}

StrBuffer* str::copyOf(char const* text, unsigned int length, unsigned int capacity) {
    StrBuffer* buf = allocate(capacity);
    if (length) memcpy(buf->text, text, length);
    buf->text[length] = '\0';
    return buf;
}

str::str(char const* text) {
    if (!text) {
        mBuf = allocate(kMinCapacity);
        return;
    }
    unsigned int n = static_cast<unsigned int>(strlen(text));
    mBuf = copyOf(text, n, n + 1);
}

// Copies n bytes as they are, but length() stops at the first NUL, so anything after one inside
// bytes is out of reach.
str::str(char const* bytes, unsigned long n) {
    mBuf = copyOf(bytes, static_cast<unsigned int>(n), atLeastMin(static_cast<unsigned int>(n) + 1));
}

str::str(str const& other) { assignShared(other.mBuf); }

str::~str() { release(); }

// Overwrites mBuf without freeing it: the caller has released the old buffer or, as in the copy
// constructor, never had one. In unique mode even a null buffer becomes a block of its own.
void str::assignShared(StrBuffer* buf) {
    if (gbStrAlwaysUnique) {
        if (!buf) {
            mBuf = allocate(1);
        } else {
            unsigned int n = static_cast<unsigned int>(strlen(buf->text));
            mBuf = copyOf(buf->text, n, n + 1);
        }
        return;
    }
    mBuf = buf;
    if (mBuf) mBuf->refCount.fetch_add(1, std::memory_order_relaxed);
}

// A buffer that only the caller's handle refers to cannot gain a reference meanwhile (that needs
// a handle to it), so it is freed without the atomic decrement, which would wait for every
// earlier store to reach memory.
void str::unref(StrBuffer* buf) {
    if (buf->refCount.load(std::memory_order_acquire) == 1 ||
        buf->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroy(buf);
}

void str::release() {
    if (!mBuf) return;
    unref(mBuf);
    mBuf = nullptr;
}

str& str::operator=(str const& other) {
    if (this == &other || (mBuf == other.mBuf && !gbStrAlwaysUnique)) return *this;
    StrBuffer* keep = other.mBuf;
    if (keep) keep->refCount.fetch_add(1, std::memory_order_relaxed);  // other may share with us
    release();
    assignShared(keep);
    if (keep) unref(keep);
    return *this;
}

str& str::operator=(str&& other) noexcept {
    if (this == &other) return *this;
    if (gbStrAlwaysUnique) return *this = static_cast<str const&>(other);
    release();
    mBuf = other.mBuf;
    other.mBuf = nullptr;
    return *this;
}

str& str::operator=(char const* text) { return *this = str(text); }

unsigned int str::length() const { return mBuf ? static_cast<unsigned int>(strlen(mBuf->text)) : 0; }

char const* str::c_str() const { return mBuf ? mBuf->text : ""; }

int str::to_int() const { return mBuf ? atoi(mBuf->text) : 0; }

char str::operator[](unsigned int i) const { return i < length() ? mBuf->text[i] : 0; }

int str::compare(str const& other) const {
    if (mBuf == other.mBuf) return 0;
    return strcmp(c_str(), other.c_str());
}

unsigned int str::find(char c, unsigned int flags, unsigned int start) const {
    char needle[2] = {c, 0};
    if (c == 0) return npos;  // a NUL byte never occurs inside the text
    return find(str(needle), flags, start);
}

// Compares bytes and returns a byte index. Forwards, start is the first index tried; backwards it
// counts from the end. In "a/b/c", "/" is found at 1 forwards, at 3 backwards with start 0, and at
// 1 backwards with start 2. An empty text gives npos even for an empty needle.
unsigned int str::find(str const& needle, unsigned int flags, unsigned int start) const {
    unsigned int len = length();
    if (!mBuf || start >= len) return npos;
    unsigned int n = needle.length();
    if (n > len) return npos;
    bool noCase = flags & kFindNoCase;
    char const* text = mBuf->text;
    char const* pat = needle.c_str();
    if (flags & kFindBackwards) {
        if (start > len - n) return npos;
        for (long pos = static_cast<long>(len - n - start); pos >= 0; --pos)
            if (bytesMatch(text + pos, pat, n, noCase)) return static_cast<unsigned int>(pos);
        return npos;
    }
    for (unsigned int pos = start; pos + n <= len; ++pos)
        if (bytesMatch(text + pos, pat, n, noCase)) return pos;
    return npos;
}

str str::substr(unsigned int pos, int n) const {
    unsigned int len = length();
    if (!mBuf || pos >= len || n == 0) return str();
    unsigned int avail = len - pos;
    unsigned int take = (n < 0 || static_cast<unsigned int>(n) > avail) ? avail : static_cast<unsigned int>(n);
    str result;
    // The capacity follows the requested n, not the bytes taken: "hello".substr(3, 40) copies 2
    // bytes into a block of 41.
    unsigned int cap = atLeastMin((n < 0 ? avail : static_cast<unsigned int>(n)) + 1);
    result.mBuf = copyOf(mBuf->text + pos, take, cap);
    return result;
}

str str::operator+(char c) const {
    unsigned int len = length();
    str result;
    result.mBuf = copyOf(c_str(), len, atLeastMin(len + 2));
    result.mBuf->text[len] = c;
    result.mBuf->text[len + 1] = '\0';
    return result;
}

str str::operator+(str const& other) const {
    unsigned int a = length(), b = other.length();
    str result;
    result.mBuf = copyOf(c_str(), a, atLeastMin(a + b + 1));
    memcpy(result.mBuf->text + a, other.c_str(), b);
    result.mBuf->text[a + b] = '\0';
    return result;
}

str str::getFormattedV(char const* format, va_list args) {
    char scratch[kFormatScratch];
    va_list again;
    // The first vsnprintf uses up args, so a copy is kept for a second pass.
    va_copy(again, args);
    int n = vsnprintf(scratch, sizeof scratch, format, args);
    str result;
    if (n < 0) n = 0;
    if (static_cast<size_t>(n) < kFormatScratch) {
        result.mBuf = copyOf(scratch, static_cast<unsigned int>(n), static_cast<unsigned int>(n) + 1);
    } else {
        // Here n is 4096 or more and scratch holds a cut text. vsnprintf returned the full length
        // without the NUL, so the second pass writes into a block of the right size.
        result._reserve(static_cast<unsigned int>(n) + 1);
        vsnprintf(result.mBuf->text, static_cast<size_t>(n) + 1, format, again);
    }
    va_end(again);
    return result;
}

str str::getFormatted(char const* format, ...) {
    va_list args;
    va_start(args, format);
    str result = getFormattedV(format, args);
    va_end(args);
    return result;
}

void str::format(char const* format, ...) {
    va_list args;
    va_start(args, format);
    *this = getFormattedV(format, args);
    va_end(args);
}

str str::from_utf32(unsigned int code) {
    if (code == 0xfeff || code == 0xfffe || code == 0xffff || code > 0x10ffff) return str();
    char out[4];
    unsigned int n;
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        n = 1;
    } else if (code < 0x800) {
        out[0] = static_cast<char>(0xc0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3f));
        n = 2;
    } else if (code < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (code & 0x3f));
        n = 3;
    } else {
        out[0] = static_cast<char>(0xf0 | (code >> 18));
        out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out[3] = static_cast<char>(0x80 | (code & 0x3f));
        n = 4;
    }
    return str(out, n);
}

unsigned int str::to_utf32(char const* p) {
    // Each entry is the sum of the marker bits that the loop shifts in along with the payload. For
    // 0xc3 0xa9 the loop gives 0x3169, and taking off 0x3080 leaves 0xe9.
    static const unsigned int offsetsFromUTF8[4] = {0x0, 0x3080, 0xe2080, 0x3c82080};
    if (!p) return 0;
    unsigned char lead = static_cast<unsigned char>(p[0]);
    if (lead == 0) return 0;
    int extra;
    if (lead < 0x80) extra = 0;
    else if (lead < 0xc0) return 0;
    else if (lead < 0xe0) extra = 1;
    else if (lead < 0xf0) extra = 2;
    else extra = 3;
    unsigned int value = 0;
    for (int i = 0; i <= extra; ++i) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        // A NUL fails this test too, so a character cut short at the end of the text returns 0
        // before anything past the terminator is read.
        if (i > 0 && !(b & 0x80)) return 0;
        value += b;
        if (i < extra) value <<= 6;
    }
    return value - offsetsFromUTF8[extra];
}

void str::makeUnique() {
    // A count of 1 means this handle alone holds the buffer and may write to it. A null mBuf stays
    // null, so callers test for it afterwards.
    if (!mBuf || mBuf->refCount.load(std::memory_order_acquire) < 2) return;
    unsigned int n = length();
    StrBuffer* own = copyOf(mBuf->text, n, n + 1);
    release();
    mBuf = own;
}

// Makes a new buffer even when the old one is large enough; n counts the NUL. The copy comes
// before release, which may free the source, and pointers taken from c_str() must not be used
// afterwards.
void str::_reserve(unsigned int n) {
    unsigned int len = length();
    StrBuffer* fresh = copyOf(c_str(), len, atLeastMin(n > len + 1 ? n : len + 1));
    release();
    mBuf = fresh;
}

str& str::operator+=(str const& other) {
    makeUnique();
    unsigned int b = other.length();
    if (b == 0) return *this;
    str keep = other;  // other may be this very string
    unsigned int a = length();
    // Grows to just what is needed, with 16 as the least, and not by doubling as overlay does, so
    // a run of appends to a long text copies it each time.
    if (!mBuf || a + b + 1 > mBuf->capacity) _reserve(a + b + 1);
    memcpy(mBuf->text + a, keep.c_str(), b);
    mBuf->text[a + b] = '\0';
    return *this;
}

str& str::operator+=(char c) {
    char one[2] = {c, 0};
    return *this += str(one);
}

void str::replace(str const& fromIn, str const& toIn, unsigned int flags, unsigned int start) {
    str from = fromIn, to = toIn;  // either may share this string's buffer
    makeUnique();
    unsigned int F = from.length(), T = to.length();
    if (!mBuf) {
        if (F == 0) _reserve(T);
        return;
    }
    if (F == 0) flags &= ~kReplaceAll;  // an empty search text would insert forever
    for (;;) {
        unsigned int pos = find(from, flags & (kFindNoCase | kFindBackwards), start);
        if (pos == npos) return;
        unsigned int len = length();
        if (T > F && len + (T - F) + 1 > mBuf->capacity) _reserve(len + (T - F) + 1);
        // The tail moves before the new text is written, or a longer replacement would overwrite
        // it; the + 1 takes the NUL along.
        if (T != F) memmove(mBuf->text + pos + T, mBuf->text + pos + F, len - pos - F + 1);
        memcpy(mBuf->text + pos, to.c_str(), T);
        if (!(flags & kReplaceAll)) return;
        // Forwards, the search goes on behind the inserted text, so replacing "a" by "aa" in "aba"
        // gives "aabaa" and ends.
        start = pos + T;
    }
}

int str::overlay(int pos, char const* bytes, unsigned int n, bool terminate) {
    // A negative pos appends. The return value is the position after the written bytes, which a
    // following call can take as its pos.
    if (pos < 0) pos = static_cast<int>(length());
    unsigned int need = static_cast<unsigned int>(pos) + n + 1;
    if (!mBuf) {
        _reserve(need);
    } else {
        makeUnique();
        if (need > mBuf->capacity) {
            // Doubling keeps repeated writes cheap: a block of 16 that needs 40 bytes grows to 64.
            unsigned int cap = mBuf->capacity ? mBuf->capacity : 1;
            while (cap < need) cap *= 2;
            _reserve(cap);
        }
    }
    memcpy(mBuf->text + pos, bytes, n);
    // Without terminate, a write inside the text keeps the tail: "XY" at 1 over "hello" gives
    // "hXYlo", and with terminate "hXY".
    if (terminate) mBuf->text[pos + n] = '\0';
    return pos + static_cast<int>(n);
}

void str::downcase() {
    makeUnique();
    if (!mBuf) return;
    for (char* p = mBuf->text; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void str::erase(unsigned int pos, int n) {
    makeUnique();
    unsigned int len = length();
    if (!mBuf || pos >= len) return;
    // A negative n, or one reaching past the end, erases the rest. For "hello", pos 1 and n 3, the
    // two bytes "o" and NUL move down, leaving "ho".
    unsigned int count = (n < 0 || pos + static_cast<unsigned int>(n) > len) ? len - pos : static_cast<unsigned int>(n);
    memmove(mBuf->text + pos, mBuf->text + pos + count, len - pos - count + 1);
}

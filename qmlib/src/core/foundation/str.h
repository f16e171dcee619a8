// str: the engine's string. A handle to a shared, reference-counted UTF-8 buffer that is copied
// only when a shared string is about to change. A null handle is the empty string.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

struct StrBuffer {
    char* text;                     // NUL-terminated, in the same block right after this header
    std::atomic<int32_t> refCount;  // strings pointing here; shared with the sound thread
    uint32_t capacity;              // bytes allocated for text, NUL included
};

// While true every copy and assignment makes a private buffer. Nothing in the engine sets it.
extern bool gbStrAlwaysUnique;

class str {
public:
    static constexpr unsigned int npos = 0xffffffffu;
    enum { kFindNoCase = 1, kReplaceAll = 2, kFindBackwards = 4 };

    str() = default;
    str(char const* text);
    str(char const* bytes, unsigned long n);
    str(str const& other);
    str(str&& other) noexcept : mBuf(other.mBuf) { other.mBuf = nullptr; }
    ~str();

    str& operator=(str const& other);
    str& operator=(str&& other) noexcept;
    str& operator=(char const* text);

    unsigned int length() const;
    bool empty() const { return length() == 0; }
    char const* c_str() const;
    int to_int() const;
    char operator[](unsigned int i) const;

    int compare(str const& other) const;
    bool operator<(str const& other) const { return compare(other) < 0; }
    bool operator==(str const& other) const { return compare(other) == 0; }
    bool operator!=(str const& other) const { return compare(other) != 0; }
    bool operator==(char const* other) const { return compare(str(other)) == 0; }
    bool operator!=(char const* other) const { return !(*this == other); }

    unsigned int find(char c, unsigned int flags = 0, unsigned int start = 0) const;
    unsigned int find(str const& needle, unsigned int flags = 0, unsigned int start = 0) const;

    str substr(unsigned int pos, int n = -1) const;
    str operator+(char c) const;
    str operator+(str const& other) const;
    str operator+(char const* other) const { return *this + str(other); }

    static str getFormatted(char const* format, ...) __attribute__((format(printf, 1, 2)));
    static str getFormattedV(char const* format, va_list args);
    void format(char const* format, ...) __attribute__((format(printf, 2, 3)));

    static str from_utf32(unsigned int code);
    static unsigned int to_utf32(char const* p);

    str& operator+=(str const& other);
    str& operator+=(char const* other) { return *this += str(other); }
    str& operator+=(char c);
    void replace(str const& from, str const& to, unsigned int flags = 0, unsigned int start = 0);
    int overlay(int pos, char const* bytes, unsigned int n, bool terminate);
    void downcase();
    void erase(unsigned int pos, int n = -1);
    void _reserve(unsigned int n);

    // Capacity of the buffer, 0 for a null string; for tests and statistics.
    unsigned int capacity() const { return mBuf ? mBuf->capacity : 0; }
    bool isNull() const { return mBuf == nullptr; }

private:
    static StrBuffer* allocate(unsigned int capacity);
    static void destroy(StrBuffer* buf);
    static void unref(StrBuffer* buf);
    static StrBuffer* copyOf(char const* text, unsigned int length, unsigned int capacity);
    void release();
    void makeUnique();
    void assignShared(StrBuffer* buf);

    StrBuffer* mBuf = nullptr;
};

inline str operator+(char const* a, str const& b) { return str(a) + b; }

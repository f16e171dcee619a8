// The game's formatter. Pointers are written with up to 16 digits: this build is 64-bit, and a
// pointer cut to 8 digits would name a different address.
#include "util/zrprintf.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "util/zrlog.h"

namespace {

// Expands a format string into a caller's buffer of fixed size. zr_vsnprintf copies plain
// characters and, at a percent sign, lets ReadConversion parse the options before it fetches the
// argument, whose type depends on them. Numbers are turned into digits in a local array and then
// padded, and all output goes through tFormatOutput, which alone writes to the buffer and keeps
// its bound.
constexpr int kDefaultPrecision = 5;
constexpr unsigned kMaxFloatChars = 30;
constexpr unsigned kMaxWidth = 100000;

struct tConversion {
    bool zeroPad = false;
    unsigned width = 0;
    unsigned position = 0;  // 1-based argument position, 0 for the next argument
    int precision = kDefaultPrecision;
    bool wide = false;
};

// Counts only the characters it stored, so with a non-empty buffer mCount stays at most mSize - 1
// and the terminator has room. A null buffer or a size of 0 stores nothing.
class tFormatOutput {
public:
    tFormatOutput(char* out, unsigned long size) : mOut(out), mSize(size) {}

    void Put(char c) {
        if (mOut && mCount + 1 < mSize) mOut[mCount++] = c;
    }
    void Put(char const* text, size_t length) {
        for (size_t i = 0; i < length; ++i) Put(text[i]);
    }
    void Repeat(char c, unsigned count) {
        // The bound is tested here too, so that a huge width stops once the buffer is full instead
        // of running through calls that store nothing.
        for (unsigned i = 0; i < count && mCount + 1 < mSize; ++i) Put(c);
    }
    // The sign and digits padded to the width: zeros go after the sign, blanks before it.
    void PutPadded(bool negative, char const* digits, size_t length, tConversion const& conv) {
        size_t total = length + (negative ? 1 : 0);
        // The subtraction is unsigned, hence the test first. For -42 and width 5, total is 3 and
        // pad is 2, giving "-0042" with zeros or "  -42" with blanks.
        unsigned pad = conv.width > total ? conv.width - static_cast<unsigned>(total) : 0;
        if (conv.zeroPad) {
            if (negative) Put('-');
            Repeat('0', pad);
        } else {
            Repeat(' ', pad);
            if (negative) Put('-');
        }
        Put(digits, length);
    }
    // The result is the number of characters stored, so unlike that of the standard snprintf it
    // does not tell how long the uncut text would have been.
    unsigned long Finish() {
        if (mOut && mSize > 0) mOut[mCount] = '\0';
        return mCount;
    }

private:
    char* mOut;
    unsigned long mSize;
    unsigned long mCount = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned ReadNumber(char const*& f) {
    unsigned n = 0;
    while (IsDigit(*f)) {
        // Digits beyond the cap are still consumed, or they would be taken for the conversion
        // letter. 1234567 stops growing at 123456 and is returned as 100000.
        if (n < kMaxWidth) n = n * 10 + static_cast<unsigned>(*f - '0');
        ++f;
    }
    return n > kMaxWidth ? kMaxWidth : n;
}

// Flag, width and the "$" positions (each "$" starts the flag and width again), precision, "l".
tConversion ReadConversion(char const*& f) {
    tConversion conv;
    // A number turns out to be a position only when "$" follows it. "2$05d" first reads 2 as a
    // width, moves it to position, then goes round again for the zero flag and width 5.
    for (;;) {
        conv.zeroPad = false;
        if (*f == '0') {
            conv.zeroPad = true;
            ++f;
        }
        conv.width = ReadNumber(f);
        if (*f != '$') break;
        conv.position = conv.width;
        ++f;
    }
    if (*f == '.') {
        ++f;
        conv.precision = static_cast<int>(ReadNumber(f));
        if (conv.precision > static_cast<int>(kMaxFloatChars)) conv.precision = kMaxFloatChars;
    }
    if (*f == 'l') {
        conv.wide = true;
        ++f;
    }
    return conv;
}

void PutDecimal(tFormatOutput& out, long long value, tConversion const& conv) {
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose magnitude does
    // not fit in the signed type.
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%llu", magnitude);
    out.PutPadded(negative, digits, static_cast<size_t>(length), conv);
}

void PutHex(tFormatOutput& out, unsigned long long value, unsigned maxDigits, tConversion const& conv) {
    static char const kHexDigits[] = "0123456789ABCDEF";
    char digits[16];
    unsigned length = 0;
    // Digits are filled in from the right end of the array, lowest first. The body runs at least
    // once, so zero prints as "0".
    do {
        digits[15 - length] = kHexDigits[value & 0xF];
        value >>= 4;
        ++length;
    } while (value && length < maxDigits);
    out.PutPadded(false, digits + 16 - length, length, conv);
}

// Fixed point, rounded by adding one half at the last decimal; at most 30 characters.
void PutFloat(tFormatOutput& out, double value, tConversion const& conv) {
    if (std::isnan(value)) return out.PutPadded(false, "nan", 3, conv);
    bool negative = value < 0;
    if (std::isinf(value)) return out.PutPadded(negative, "inf", 3, conv);
    // The half is added before the split so that a carry reaches the whole part: 0.999 with
    // precision 2 becomes 1.004 and prints as "1.00".
    double rounded = std::fabs(value) + 0.5 * std::pow(10.0, -conv.precision);
    double whole = std::floor(rounded);
    double fraction = rounded - whole;
    char text[400];
    int length = std::snprintf(text, sizeof text, "%.0f", whole);
    if (length < 0) length = 0;
    if (conv.precision > 0 && length + 1 < static_cast<int>(sizeof text)) {
        text[length++] = '.';
        for (int i = 0; i < conv.precision && length + 1 < static_cast<int>(sizeof text); ++i) {
            fraction *= 10;
            int digit = static_cast<int>(std::floor(fraction));
            // Repeated multiplication can leave a small floating-point error, and the clamp keeps
            // the character a decimal digit.
            if (digit < 0) digit = 0;
            if (digit > 9) digit = 9;
            fraction -= digit;
            text[length++] = static_cast<char>('0' + digit);
        }
    }
    // The sign counts towards the 30 characters, but padding does not, so a wider field can still
    // exceed them.
    size_t limit = kMaxFloatChars - (negative ? 1 : 0);
    out.PutPadded(negative, text, static_cast<size_t>(length) < limit ? length : limit, conv);
}

// The argument at a 1-based position, every earlier argument taken as one integer slot.
long long PositionalInt(va_list start, unsigned position, bool wide) {
    va_list args;
    // Reading from a copy leaves start at the first argument for the next positional conversion.
    va_copy(args, start);
    for (unsigned i = 1; i < position; ++i) (void)va_arg(args, int);
    long long value = wide ? va_arg(args, long long) : va_arg(args, int);
    va_end(args);
    return value;
}

}  // namespace

unsigned long zr_vsnprintf(char* out, unsigned long size, char const* format, va_list args) {
    tFormatOutput output(out, size);
    va_list start;
    // Taken before any argument is read. Positional conversions read from start and do not advance
    // args, so "%2$d %d" with 7 and 8 prints "8 7".
    va_copy(start, args);
    char const* f = format ? format : "";
    while (*f) {
        if (*f != '%') {
            output.Put(*f++);
            continue;
        }
        ++f;
        if (!*f) {
            output.Put('%');
            break;
        }
        tConversion conv = ReadConversion(f);
        char letter = *f;
        // At the end of the format f stays on the terminator, so the loop does not read past it.
        if (letter) ++f;
        switch (letter) {
        case 'd':
            if (conv.position) {
                PutDecimal(output, PositionalInt(start, conv.position, conv.wide), conv);
            } else {
                PutDecimal(output, conv.wide ? va_arg(args, long long) : va_arg(args, int), conv);
            }
            break;
        case 'f':
            PutFloat(output, va_arg(args, double), conv);
            break;
        case 'x':
            if (conv.wide) {
                PutHex(output, va_arg(args, unsigned long long), 16, conv);
            } else {
                PutHex(output, va_arg(args, unsigned int), 8, conv);
            }
            break;
        case 'p':
            PutHex(output, reinterpret_cast<uintptr_t>(va_arg(args, void*)), 16, conv);
            break;
        case 'c':
            // A char passed through variable arguments is promoted to int and has to be fetched as
            // one.
            output.Put(static_cast<char>(va_arg(args, int)));
            break;
        case 's': {
            char const* text = va_arg(args, char const*);
            if (!text) text = "<null>";
            // Width and precision are parsed but have no effect on strings.
            output.Put(text, std::strlen(text));
            break;
        }
        case '%':
            output.Put('%');
            break;
        default:
            // LOGFAIL formats through this same function. Its own format is valid, so the nesting
            // ends there. No argument is consumed for an unknown letter.
            LOGFAIL("ASSERT: %s\n", "\"Bad Printf Format Value\"");
            zrDebugBreak();
            break;
        }
        if (!letter) break;
    }
    va_end(start);
    return output.Finish();
}

unsigned long zr_snprintf(char* out, unsigned long size, char const* format, ...) {
    va_list args;
    va_start(args, format);
    unsigned long written = zr_vsnprintf(out, size, format, args);
    va_end(args);
    return written;
}

#!/usr/bin/env python3
"""Writes qmlib/src/core/files/blowfish_tables.cpp: the initial Blowfish P-array and S-boxes, which are
the fractional hexadecimal digits of pi taken as 32-bit words. Pi comes from Machin's formula in
fixed-point integers, so the tables are reproducible without copying them from anywhere.

Usage: tools/pihex.py [output file]
"""
import sys

WORDS = 18 + 4 * 256


def arctan_inv(x, one):
    total = term = one // x
    x2, n, sign = x * x, 1, 1
    while term:
        term //= x2
        n += 2
        sign = -sign
        total += sign * (term // n)
    return total


def pi_words():
    guard = 64
    one = 1 << (WORDS * 32 + guard)
    pi = 16 * arctan_inv(5, one) - 4 * arctan_inv(239, one)
    digits = '%0*X' % (WORDS * 8, (pi - 3 * one) >> guard)
    return [digits[i * 8:(i + 1) * 8] for i in range(WORDS)]


def table(name, words):
    rows = ['    ' + ', '.join('0x' + w for w in words[i:i + 6]) + ','
            for i in range(0, len(words), 6)]
    return 'uint32_t const %s[%d] = {\n%s\n};\n' % (name, len(words), '\n'.join(rows))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'qmlib/src/core/files/blowfish_tables.cpp'
    w = pi_words()
    parts = ['// The initial Blowfish tables: the fractional hexadecimal digits of pi, read as 32-bit',
             '// words (P-array first, then the four S-boxes). Written by tools/pihex.py.',
             '#include "blowfish.h"', '', 'namespace blowfish_tables {', '', table('KP', w[:18])]
    for s in range(4):
        parts.append(table('KS%d' % s, w[18 + 256 * s:18 + 256 * (s + 1)]))
    parts.append('}  // namespace blowfish_tables')
    with open(out, 'w') as f:
        f.write('\n'.join(parts) + '\n')


if __name__ == '__main__':
    main()

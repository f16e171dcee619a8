// The XML reader's tokenizer, entity decoding and the writer's escaping.
#pragma once

#include "foundation/str.h"

class TGetChar;

// Reads one token: "<", ">" or "=" alone, a double-quoted run (quotes dropped, *quoted set), or
// a plain run up to white space or a delimiter; entities decoded. *entityFirst tells whether the
// token's first byte came from an entity. At the end of the input the token is empty and
// *length is 0.
str qmGetToken(TGetChar* source, bool* quoted, bool* entityFirst, int* length);
// The same, and false only at the end of the input (an empty quoted token is a token).
bool qmReadToken(TGetChar* source, str* token, bool* quoted, bool* entityFirst, int* length);

// Decodes the five named entities and decimal references ("&#233;" is the byte 233, taken
// modulo 256) in place; anything else after "&" stays as it is.
void removeXMLEscapeChars(str& text, int* length, bool* entityFirst);

// Escapes text for output: the five special characters by name, bytes below 32 and above 127
// as decimal references.
str xmlSafeString(char const* text);

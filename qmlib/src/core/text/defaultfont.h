// kDefaultFont: the "MVC4" font built into the program, so that text can always be drawn. The
// build converts it from a system font with the project's font converter (tools/qmfontconv).
#pragma once

extern unsigned char const kDefaultFont[];
extern unsigned int const kDefaultFontSize;

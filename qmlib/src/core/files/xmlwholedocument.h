// Whether a text is a whole XML document as the forgiving parser reads it: every element that
// opens is closed, in order, and the text does not stop inside a tag. Replies from a server are
// checked with it, so a reply cut short is not taken for a complete one.
#pragma once

bool IsWholeXmlDocument(char const* bytes, unsigned long size);

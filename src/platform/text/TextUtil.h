#pragma once
// Trimming, padding and cutting of UTF-8 text, counted in characters.
#include <string>
#include <string_view>

namespace kvq::text {

// Number of characters (code points) of a UTF-8 text.
size_t charLength(std::string_view s);

// Leading blanks, tabs, carriage returns and line feeds.
std::string ltrim(std::string_view s);
// Trailing blanks only.
std::string rtrim(std::string_view s);
// Both: leading blanks, tabs, CR, LF and trailing blanks.
std::string trim(std::string_view s);
// The same as views of s, without copying: stored fields are mostly blanks at the end.
std::string_view rtrimView(std::string_view s);
std::string_view trimView(std::string_view s);
// Blanks, tabs, CR and LF off both ends (lines of system files and queries); the view is of s.
std::string_view trimSpace(std::string_view s);

// The first n characters.
std::string left(std::string_view s, size_t n);
// Characters from position start (0-based), at most n of them.
std::string mid(std::string_view s, size_t start, size_t n = std::string_view::npos);
// Cut to n characters, then padded on the right with blanks to n characters.
std::string padRight(std::string_view s, size_t n, char fill = ' ');
// Right-aligned in n characters: padded on the left; a longer text is cut to its first n.
std::string padLeft(std::string_view s, size_t n, char fill = ' ');

// Latin letters a-z in upper or lower case; every other byte (UTF-8 included) as it is.
char upperAscii(char c);
char lowerAscii(char c);
std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// Equal when Latin letters are compared without regard to case.
bool equalNoCaseAscii(std::string_view a, std::string_view b);
// Ordered so: Latin letters compared without regard to case, a prefix before the longer text.
bool lessNoCaseAscii(std::string_view a, std::string_view b);

// Does `s` hold `part` anywhere (an empty part is held by every text)?
bool contains(std::string_view s, std::string_view part);

// Every occurrence of `what`, left to right, replaced by `with` or removed; an empty `what`
// leaves the text as it is.
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with);
std::string removeAll(std::string_view s, std::string_view what);

// Replaces & < > " by their character references, for text placed in an HTML page.
std::string htmlEscape(std::string_view s);

// Equal after trailing blanks are removed; case significant.
bool equalTrimmed(std::string_view a, std::string_view b);

// Decimal value of a text as the program reads codes: leading blanks skipped, digits up to the
// first other character; no digits gives 0.
unsigned long long leadingNumber(std::string_view s);

}  // namespace kvq::text

#pragma once
// RTF templates: the tag cleaner and the small text operations on RTF that go with it. Template
// texts are the file's bytes; tags and control words are plain ASCII, so other bytes pass
// through untouched.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvq {
class Clock;
class Dialogs;
}  // namespace kvq

namespace kvq::documents {

// Reduces every bracketed tag to its bare name (A-Z and "_" only) and switches "fcharset0" to
// "fcharset204". Refuses a template without brackets or with unequal numbers of "[" and "]"
// (stop box), asks once per distinct span about a name that is not in knownTags. Empty result:
// refused or stopped by the user; no document is to be made.
std::string CLEARTAGRTF(std::string_view templateText, const std::vector<std::string>& knownTags,
                        Dialogs& dialogs);

// Fills "#expression^" spans. Only DATE() and TIME() are evaluated (names in any case, blanks
// allowed); every other span becomes "ERROR".
std::string MACRORTF(std::string_view text, const Clock& clock);

// Turns the escapes \'e0 ... of Russian letters (without ё/Ё) and of № back into characters
// (UTF-8). Upper-case hexadecimal escapes and other escapes stay.
std::string RTF2TXT(std::string_view text);

// A table-row definition with one cell per right edge (twips). borderColour such as "\cf3"
// replaces the cells' "cf1"; empty keeps colour 1.
std::string INITROWRTFT(const std::vector<int>& rightEdges, std::string_view rowHeight,
                        std::string_view borderColour = {});

// The file's text without its last character (the closing brace), with a bold title paragraph
// appended when a title is given. Nothing when the file cannot be read or is too large.
std::optional<std::string> INITRTFFROMFILE(const std::filesystem::path& file,
                                           std::string_view title = {});

// A UTF-8 value made safe for an RTF document: backslash and braces escaped, every character
// outside ASCII as \'xx of its Windows-1251 byte ("?" when the code page lacks it).
std::string rtfEscape(std::string_view value);

}  // namespace kvq::documents

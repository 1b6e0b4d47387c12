#pragma once
// The one collation of the program: fixed and locale-free, the same on every machine.
//
// Order: blanks and signs, then digits, then Latin letters, then Cyrillic letters in the Russian
// alphabet (Ё after Е), then every other character by code point. Letters compare without
// regard to case first; among texts equal so, small letters go before capitals, and last the
// code points decide. Trailing blanks do not count.
#include <span>
#include <string>
#include <string_view>

namespace kvq::text {

// <0, 0 or >0, as a before, equal to or after b.
int collate(std::string_view a, std::string_view b);

inline bool collateLess(std::string_view a, std::string_view b) {
    return collate(a, b) < 0;
}

// A sort key: plain byte comparison of two keys gives the sign of collate, and equal keys mean
// collate gives 0. Sorting many texts by their keys is much cheaper than calling collate.
std::string collationKey(std::string_view s);
// Appends the key to out. No key is a proper prefix of another, so keys can be followed by
// further key material (several texts in one key) without changing the order.
void appendCollationKey(std::string& out, std::string_view s);
// The same key for a text stored in Windows-1251, without converting it first.
void appendCollationKeyCp1251(std::string& out, std::string_view cp1251);
// A shorter key for a text stored in Windows-1251 (one byte per character for the weights): in
// the same order as the keys above, but comparable only with keys made by this function. For a
// text of n characters without trailing blanks it has 2n + 1 bytes: the rank of each
// character's weight (never 0), a 0, then the case rank of each character.
void appendCompactKeyCp1251(std::string& out, std::string_view cp1251);
// The bytes of that key from offset on, as many as out holds, zeros past its end: a sort by a
// few bytes of key at a time reads them without making the whole key.
void compactKeyBytesCp1251(std::string_view cp1251, size_t offset, std::span<char> out);
// How many leading bytes the compact keys of two texts share, without making them: the whole
// key when the texts are the same up to trailing blanks.
size_t compactKeyCommonPrefixCp1251(std::string_view a, std::string_view b);
// The order of those keys for two texts stored in Windows-1251, without making them: the
// collation's order (<0, 0 or >0), 0 only for the same text.
int collateCp1251(std::string_view a, std::string_view b);

}  // namespace kvq::text

#pragma once
// Cyrillic case by a fixed table, locking of several tables with retries, masking of the bytes
// 0x1A and 0x00 for text channels.
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"

namespace kvq::common {

// The 32 letters а–я made capital (А–Я); every other character, Ё and ё included, stays.
std::string UPPERR(std::string_view text);
// The 32 letters А–Я made small.
std::string LOWERR(std::string_view text);

// Locks every table of the list, or none: at most `attempts` rounds, 100 ms apart (also after
// the last), each locking the tables in order and giving back what it took at the first table
// that cannot be locked. Locks held before the call are left alone. When no round succeeds, the
// stop box "Операция заблокирована другим пользователем. Повторите!" and false.
bool LOCKTABLE(Context& ctx, const std::vector<std::string>& aliases, int attempts = 5);

inline constexpr char kLockedText[] = "Операция заблокирована другим пользователем. Повторите!";

// Every byte 0x1A replaced by mark1A, then every byte 0x00 by mark00. Byte strings.
std::string MASKBINDATA(std::string_view data, std::string_view mark1A, std::string_view mark00);
// Every mark1A replaced by 0x1A, then every mark00 by 0x00. An empty mark replaces nothing.
std::string UNMASKBINDATA(std::string_view data, std::string_view mark1A, std::string_view mark00);

}  // namespace kvq::common

#pragma once
// The workstation password. INI->P_32 keeps a check value, never the password: a salted slow
// hash (argon2id string form behind the number 4294967296, which no CRC-32 reaches, so that an
// older installation refuses every password), or the decimal CRC-32 that older versions stored,
// which is still accepted until a password is set again. Empty: no password.
#include <optional>
#include <string>

#include "core/Context.h"

namespace kvq::shell {

// Decimal text of the CRC-32 of the password (trimmed, in Windows-1251).
std::string passwordCrc(const std::string& typed);

// The check value to store for a typed password: empty for an empty password.
std::string makePasswordValue(const std::string& typed);

// A password is set when the stored value is not empty.
bool passwordIsSet(const std::string& stored);

// Whether the typed password (trimmed) matches the stored check value of either form.
bool passwordAccepted(const std::string& stored, const std::string& typed);

// Reads INI->P_32 from ini.dbf in the program folder (shared, read-only, closed again).
// Nothing, after a stop box that says why, when ini.dbf is missing, unreadable or has no record.
std::optional<std::string> readPasswordValue(Context& ctx);

// The menu item "Установка пароля": asks for the new password twice and stores its check value.
void SETLOGIN(Context& ctx);

}  // namespace kvq::shell

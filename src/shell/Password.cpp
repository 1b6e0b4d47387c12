/*
 * Makes and checks the workstation password's check value in INI->P_32 and writes it. The new form
 * is an argon2 string from libsodium's crypto_pwhash_str with the guard number in front. The older
 * form is the decimal CRC-32 from zlib, and passwordAccepted picks between the two by the hash
 * prefix. SETLOGIN asks for the password twice and computes the value before it opens ini.dbf. It
 * widens P_32 through widenPasswordField when the value does not fit, then writes the value into
 * the first record.
 */
#include "shell/Password.h"

#include <sodium.h>
#include <zlib.h>

#include <functional>
#include <system_error>

#include "platform/dbf/Workspace.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/files/AtomicFile.h"
#include "platform/system/Cause.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "shell/ShippedTables.h"
#include "shell/TableCheck.h"

namespace kvq::shell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHashPrefix = "$argon2";
// An older installation reads the number P_32 begins with as the CRC-32 to compare. The hash is
// stored behind a number one above the largest CRC-32, so such a reader refuses every password
// (a bare "$argon2..." reads there as 0, the check value of the empty password).
constexpr std::string_view kOldReaderGuard = "4294967296";

// The hash string of a stored value of the new form (with or without the guard), or empty.
std::string_view hashOf(std::string_view value) {
    // The guard is optional, e.g. "4294967296$argon2id$..." and "$argon2id$..." both yield
    // "$argon2id$...".
    if (value.substr(0, kOldReaderGuard.size()) == kOldReaderGuard) {
        value.remove_prefix(kOldReaderGuard.size());
    }
    // A plain number such as "123456" yields empty, which sends passwordAccepted to the CRC-32
    // comparison.
    return value.substr(0, kHashPrefix.size()) == kHashPrefix ? value : std::string_view();
}

std::string passwordBytes(const std::string& typed) {
    // Trimmed and converted before both the CRC and the hash, so " abc " and "abc" give the same
    // check value.
    return text::toCp1251(text::trim(typed));
}

fs::path iniPath(const Context& ctx) {
    return ctx.PATHAPP / "ini.dbf";
}

// An ini.dbf of an older version has a P_32 too narrow for a hash: the table is rewritten with
// the field widened, every record and field kept, and replaces the old file whole.
void widenPasswordField(const fs::path& ini, const std::function<dbf::Date()>& today) {
    dbf::Structure wider;
    std::vector<std::vector<dbf::Value>> records;
    {
        // The source workspace lives only in this block, ending before ini.dbf is replaced.
        dbf::Workspace ws(today);
        auto& t = ws.open(ini, "INI", dbf::Access::Exclusive);
        wider = t.structure();
        for (auto& f : wider) {
            if (f.name == "P_32" && f.width < shell::kPasswordFieldWidth) {
                f.width = shell::kPasswordFieldWidth;
            }
        }
        // Every record is held in memory by field index. The new file keeps the field order and
        // changes only P_32's width, so the indexes still match.
        t.scanRecords([&records](dbf::Table& r) {
            std::vector<dbf::Value> values;
            for (int i = 0; i < r.fieldCount(); ++i) {
                values.push_back(r.get(i));
            }
            records.push_back(std::move(values));
        });
    }
    // Built beside the old file, then copied over it whole. A full disk is told of ini.dbf,
    // the file the user knows, not of the temporary one.
    const files::ScratchFile temp(ini.parent_path());
    if (!temp.ok()) {
        throw dbf::DbfError(ini.string() + ": cannot create a temporary file beside it",
                            sys::causeOf(errno), ini.string());
    }
    try {
        dbf::Workspace::create(temp.path(), wider, today());
        dbf::Workspace ws(today);
        auto& t = ws.open(temp.path(), "INI_NEW", dbf::Access::Exclusive);
        for (const auto& values : records) {
            t.appendBlank();
            for (size_t i = 0; i < values.size(); ++i) {
                t.set(static_cast<int>(i), values[i]);
            }
        }
    } catch (const dbf::DiskFullError& e) {
        // The error names ini.dbf instead of the scratch file.
        throw dbf::DiskFullError(ini.string(), e.what());
    }
    std::string error;
    std::error_code cause;
    if (!files::copyFileAtomically(temp.path(), ini, error, &cause)) {
        if (files::isDiskFull(cause)) {
            throw dbf::DiskFullError(ini.string(), ini.string() + ": " + error);
        }
        throw dbf::DbfError(ini.string() + ": " + error, sys::causeOf(cause), ini.string());
    }
}

}  // namespace

std::string passwordCrc(const std::string& typed) {
    const std::string bytes = passwordBytes(typed);
    // crc32(0L, Z_NULL, 0) is zlib's initial value. An empty password gives the CRC 0, so the text
    // is "0".
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    // Masked to 32 bits because uLong can be wider, so the text never exceeds 4294967295.
    return std::to_string(static_cast<unsigned long>(crc & 0xFFFFFFFFul));
}

std::string makePasswordValue(const std::string& typed) {
    const std::string bytes = passwordBytes(typed);
    // A password empty after trimming stores an empty value, which passwordIsSet reads as no
    // password.
    if (bytes.empty()) {
        return {};
    }
    // libsodium must be initialised before crypto_pwhash_str. Repeated calls succeed, and only a
    // negative result is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot be initialised");
    }
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("not enough memory to hash the password");
    }
    // The stored length is the guard's 10 characters plus the hash string. SETLOGIN compares this
    // length with P_32's width.
    return std::string(kOldReaderGuard) + out;
}

bool passwordIsSet(const std::string& stored) {
    // A value of spaces only counts as no password.
    return !text::trim(stored).empty();
}

bool passwordAccepted(const std::string& stored, const std::string& typed) {
    const std::string value = text::trim(stored);
    const std::string hash(hashOf(value));
    if (!hash.empty()) {
        if (sodium_init() < 0) {
            // Without libsodium the hash cannot be checked, so every password is refused.
            return false;
        }
        const std::string bytes = passwordBytes(typed);
        return crypto_pwhash_str_verify(hash.c_str(), bytes.data(), bytes.size()) == 0;
    }
    // The older form: the number the text begins with against the CRC-32.
    return text::leadingNumber(value) == std::stoull(passwordCrc(typed));
}

std::optional<std::string> readPasswordValue(Context& ctx) {
    const fs::path ini = iniPath(ctx);
    std::error_code ec;
    // An error from exists is treated as a missing file.
    if (!fs::exists(ini, ec)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не найден файл " + ini.string());
        return std::nullopt;
    }
    try {
        dbf::Workspace ws;
        auto& t = ws.open(ini, "INI", dbf::Access::SharedReadOnly);
        t.goTop();
        if (t.eof()) {
            ctx.dialogs->stop(ctx.CNAMEAPP, "В файле " + ini.string() + " нет записи");
            return std::nullopt;
        }
        if (t.fieldIndex("P_32") < 0) {
            ctx.dialogs->stop(ctx.CNAMEAPP, "В файле " + ini.string() + " нет поля P_32");
            return std::nullopt;
        }
        // The value comes back untrimmed. passwordIsSet and passwordAccepted trim it themselves.
        return t.getString("P_32");
    } catch (const dbf::DbfError& e) {
        ctx.dialogs->stop(ctx.CNAMEAPP, shell::openingFault(e, ini.string(), shell::Advice::None));
        return std::nullopt;
    }
}

void SETLOGIN(Context& ctx) {
    InputRecordRequest req;
    req.title = "Установка пароля";
    for (const char* label : {"Новый пароль", "Повторить пароль"}) {
        InputRow row;
        row.label = label;
        row.value = std::string();
        row.format = std::string("*");  // masked
        req.rows.push_back(std::move(row));
    }
    req.okCaption = "Ok";
    req.cancelCaption = "Отмена";
    req.factor = 1.3;
    const InputRecordResult result = ctx.dialogs->inputRecord(req);
    // A cancelled dialog, or one returning fewer than two values, ends without a message.
    if (!result || result->size() < 2) {
        return;
    }
    const auto textOf = [](const InputValue& v) {
        const auto* s = std::get_if<std::string>(&v);
        // A value that is not text counts as empty.
        return s ? text::trim(*s) : std::string();
    };
    const std::string first = textOf((*result)[0]);
    if (first != textOf((*result)[1])) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Ошибка подтверждения пароля");
        return;
    }

    const fs::path ini = iniPath(ctx);
    std::error_code ec;
    if (!fs::exists(ini, ec)) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Не найден файл " + ini.string() + ". Пароль не установлен.");
        return;
    }
    // The tables written here are dated by the program's clock.
    const std::function<dbf::Date()> today = [&ctx] { return ctx.clock->now().date; };
    try {
        // Computed before ini.dbf is opened, so a hashing failure leaves the file untouched. Two
        // empty entries store an empty value and clear the password.
        const std::string value = makePasswordValue(first);
        {
            dbf::Workspace ws(today);
            auto& t = ws.open(ini, "INI", dbf::Access::Exclusive);
            const int field = t.fieldIndex("P_32");
            if (field < 0 || t.field(field).type != dbf::FieldType::Character) {
                ctx.dialogs->stop(ctx.CNAMEAPP, "В файле " + ini.string() +
                                                    " нет поля P_32. Пароль не установлен.");
                return;
            }
            t.goTop();
            if (t.eof()) {
                ctx.dialogs->stop(ctx.CNAMEAPP,
                                  "В файле " + ini.string() + " нет записи. Пароль не установлен.");
                return;
            }
            // Only a value wider than the field triggers the rewrite. The exclusive table is
            // closed first because widenPasswordField opens the same file exclusively itself.
            if (t.field(field).width < static_cast<int>(value.size())) {
                ws.closeAll();
                widenPasswordField(ini, today);
            }
        }
        // Opened again so that the write goes to the file as it is after any widening.
        dbf::Workspace ws(today);
        auto& t = ws.open(ini, "INI", dbf::Access::Exclusive);
        t.goTop();
        t.set("P_32", value);
    } catch (const dbf::DbfError& e) {
        ctx.dialogs->stop(ctx.CNAMEAPP, writeFault(e, "пароль не установлен"));
    } catch (const std::exception& e) {
        const std::string said =
            "Пароль не установлен: не удалось вычислить его проверочное "
            "значение.";
        errors::ErrorHandler::noteShown(said, e.what(), "std::exception");
        ctx.dialogs->stop(ctx.CNAMEAPP, said);
    }
}

}  // namespace kvq::shell

/*
 * Reads the programs of one registry uninstall key into card software rows. OPENREGKEY, READREGVAR
 * and REGENUMKEY wrap the context's registry service. READSOFT walks the sub-keys, filters and
 * names each program, finds its install folder, and keeps a program only when that folder exists
 * below the machine root. Rows are appended to the caller's list, which is also checked to skip
 * names already present.
 */
#include "collect/SoftwareReading.h"

#include <sys/stat.h>

#include <ctime>

#include "collect/ThisMachine.h"
#include "platform/text/TextUtil.h"

namespace kvq::collect {

namespace {

bool isBlank(std::string_view s) {
    return s.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The text before its last backslash; empty when it has none.
std::string beforeLastBackslash(const std::string& s) {
    const auto bs = s.rfind('\\');
    return bs == std::string::npos ? std::string() : s.substr(0, bs);
}

// The last-write date of a directory entry below the machine root; empty when there is none.
dbf::Date folderDate(const std::filesystem::path& machineRoot, const std::string& folder) {
    std::string_view rel = folder;
    // Leading slashes are dropped so that the folder is joined below machineRoot instead of
    // replacing it. The date comes from the entry's last write in local time.
    while (!rel.empty() && rel.front() == '/') {
        rel.remove_prefix(1);
    }
    const auto path = rel.empty() ? machineRoot : machineRoot / std::string(rel);
    struct stat st {};
    if (folder.empty() || ::stat(path.c_str(), &st) != 0) {
        return {};
    }
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    localtime_r(&t, &tm);
    return dbf::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

bool ISWOW64VQ(const registry::Registry& reg) {
    return reg.isWow64Process();
}

std::unique_ptr<registry::Key> OPENREGKEY(const registry::Registry& reg, registry::Root root,
                                          std::string_view path) {
    // Read-only access; the 64-bit view flag is added only when ISWOW64VQ reports true.
    unsigned access = registry::kQueryValue | registry::kEnumerateSubKeys | registry::kNotify;
    if (ISWOW64VQ(reg)) {
        access |= registry::kWow64View64;
    }
    return reg.openKey(root, path, access);
}

std::string READREGVAR(const registry::Key* key, std::string_view valueName) {
    if (key == nullptr) {
        return {};
    }
    return key->queryValue(valueName).value_or("");
}

std::string GETREGVAR(const registry::Registry& reg, registry::Root root, std::string_view path,
                      std::string_view valueName) {
    const auto key = OPENREGKEY(reg, root, path);
    return READREGVAR(key.get(), valueName);
}

long REGENUMKEY(const registry::Key& key, size_t index, std::string& name) {
    return key.enumKey(index, name, 128);
}

std::vector<SoftRow>& READSOFT(Context& ctx, std::vector<SoftRow>& programs,
                               std::string_view keyPath) {
    useThisMachine(ctx);
    const auto& reg = *ctx.registry;
    const auto root = registry::Root::LocalMachine;
    const auto key = OPENREGKEY(reg, root, keyPath);
    if (!key) {
        return programs;
    }
    std::string subName;
    // Enumeration stops at the first index that does not return kSuccess. A sub-key that fails to
    // open yields empty values, so it is skipped as blank.
    for (size_t index = 0; REGENUMKEY(*key, index, subName) == registry::kSuccess; ++index) {
        const auto sub = OPENREGKEY(reg, root, std::string(keyPath) + "\\" + subName);
        const auto value = [&](std::string_view n) { return READREGVAR(sub.get(), n); };

        std::string name = value("DisplayName");
        // These words are cut out before the blank test, so a name made only of them is dropped.
        for (std::string_view word : {"Удалить", "удалить", "Удаление", "удаление", "Только"}) {
            name = text::removeAll(name, word);
        }
        if (isBlank(name)) {
            continue;
        }
        bool excluded = false;
        for (std::string_view word :
             {"Driver", "Update", "MUI", "Russian", "Ukrainian", "German", "English"}) {
            excluded = excluded || text::contains(name, word);
        }
        if (excluded) {
            continue;
        }
        name = text::trim(name);
        // A name without a dot gets DisplayVersion appended: "Foo" with "2" gives "Foo 2", and an
        // empty version leaves a trailing blank.
        if (!text::contains(name, ".")) {
            name += " " + text::trim(value("DisplayVersion"));
        }
        bool listed = false;
        for (const auto& row : programs) {
            // Names are compared trimmed against every row already in the list, including rows
            // added by an earlier call.
            listed = listed || text::equalTrimmed(row.name, name);
        }
        if (listed) {
            continue;
        }

        // The folder is the first non-blank of InstallLocation, InstallDir, the text before the
        // last backslash of DisplayIcon, and then the same for UninstallString. An UninstallString
        // folder containing "RunDll" is discarded.
        std::string folder = value("InstallLocation");
        if (isBlank(folder)) {
            folder = value("InstallDir");
        }
        if (isBlank(folder)) {
            folder = beforeLastBackslash(value("DisplayIcon"));
        }
        if (isBlank(folder)) {
            folder = beforeLastBackslash(value("UninstallString"));
            if (text::contains(folder, "RunDll")) {
                folder.clear();
            }
        }
        const std::string publisher = value("Publisher");
        if (text::contains(folder, "spuninst")) {
            folder.clear();
        }
        if (isBlank(folder)) {
            continue;
        }
        // folder is not empty here because isBlank rejected empty text. One trailing backslash is
        // removed first, then the quotes.
        if (folder.back() == '\\') {
            folder.pop_back();
        }
        folder = text::removeAll(folder, "\"");
        folder = text::replaceAll(folder, "PROGRA~1", "Program Files");
        const dbf::Date date = folderDate(ctx.machineRoot, folder);
        // A program whose folder cannot be found below machineRoot is dropped.
        if (date.empty()) {
            continue;
        }
        // The row holds name, publisher, the fixed text "0000", the folder's date and the folder.
        programs.push_back(
            {name, text::trim(publisher), "0000", date.toText(), text::trim(folder)});
    }
    return programs;
}

}  // namespace kvq::collect

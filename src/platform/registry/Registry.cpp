/*
 * Builds and reads an in-memory key tree. KeyNode holds names, values and children, found without
 * regard to ASCII letter case. Registry owns the root through a shared pointer, and each Key
 * returned by openKey shares it, so the tree outlives the Registry. linuxRegistry fills the two
 * uninstall keys from the dpkg and apt databases, and fixtureRegistry parses a line-based text
 * form; both build through ensure and setValue.
 */
#include "platform/registry/Registry.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/files/ReadFile.h"
#include "platform/text/TextUtil.h"

namespace kvq::registry {

namespace {

// A package database larger than this is not one we can trust.
constexpr std::uintmax_t kMaxDatabase = 256 * 1024 * 1024;

// The paragraphs of a dpkg control file as field maps; continuation lines are dropped.
std::vector<std::map<std::string, std::string>> paragraphs(std::string_view text) {
    std::vector<std::map<std::string, std::string>> out;
    std::map<std::string, std::string> cur;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A blank line, spaces-only included, closes the current paragraph; repeated blank lines
        // make no empty paragraphs.
        if (text::trimSpace(line).empty()) {
            if (!cur.empty()) {
                out.push_back(std::move(cur));
                cur.clear();
            }
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            continue;
        }
        const auto colon = line.find(':');
        // A line without a colon is ignored, and a field seen twice in one paragraph keeps its
        // later value.
        if (colon != std::string::npos) {
            cur[line.substr(0, colon)] = std::string(text::trimSpace(line.substr(colon + 1)));
        }
    }
    if (!cur.empty()) {
        out.push_back(std::move(cur));
    }
    return out;
}

}  // namespace

KeyNode* KeyNode::child(std::string_view n) {
    for (auto& k : subKeys) {
        if (text::equalNoCaseAscii(k.name, n)) {
            return &k;
        }
    }
    return nullptr;
}

const KeyNode* KeyNode::child(std::string_view n) const {
    // Reuses the non-const search; the result is only handed out as const.
    return const_cast<KeyNode*>(this)->child(n);
}

KeyNode& KeyNode::ensure(std::string_view n) {
    if (auto* k = child(n)) {
        return *k;
    }
    // The returned reference lives in subKeys, so it is only valid until another sub-key is added
    // to this same node.
    subKeys.push_back(KeyNode{std::string(n), {}, {}});
    return subKeys.back();
}

void KeyNode::setValue(std::string_view n, std::string text) {
    for (auto& [name, value] : values) {
        if (text::equalNoCaseAscii(name, n)) {
            // The stored name keeps the letter case it was first given; only the text is replaced.
            value = std::move(text);
            return;
        }
    }
    values.emplace_back(std::string(n), std::move(text));
}

long Key::enumKey(size_t index, std::string& name, size_t bufferSize) const {
    if (index >= node_->subKeys.size()) {
        return kNoMoreItems;
    }
    const auto& n = node_->subKeys[index].name;
    // The buffer must also hold the NUL: a three-character name needs bufferSize 4, and a
    // bufferSize of 3 gives kMoreData.
    if (text::charLength(n) + 1 > bufferSize) {
        return kMoreData;
    }
    name = n;
    return kSuccess;
}

std::optional<std::string> Key::queryValue(std::string_view name) const {
    for (const auto& [n, v] : node_->values) {
        if (text::equalNoCaseAscii(n, name)) {
            return v;
        }
    }
    return std::nullopt;
}

Registry::Registry(KeyNode localMachine, bool wow64)
    : localMachine_(std::make_shared<const KeyNode>(std::move(localMachine))), wow64_(wow64) {}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    // <= lets the part after the last backslash be read; leading, trailing and doubled backslashes
    // make empty parts, which are dropped, and an empty path yields none, opening the root key
    // itself.
    while (pos <= path.size()) {
        auto bs = path.find('\\', pos);
        if (bs == std::string_view::npos) {
            bs = path.size();
        }
        if (bs > pos) {
            parts.emplace_back(path.substr(pos, bs - pos));
        }
        pos = bs + 1;
    }
    return parts;
}

std::unique_ptr<Key> Registry::openKey(Root, std::string_view path, unsigned access) const {
    // Root is ignored, as the tree has only the local machine root; a mask without query,
    // enumerate or notify rights opens nothing.
    if ((access & (kQueryValue | kEnumerateSubKeys | kNotify)) == 0) {
        return nullptr;
    }
    auto parts = splitPath(path);
    // A 32-bit process sees the 32-bit programs' branch unless it asks for the 64-bit view.
    if (wow64_ && (access & kWow64View64) == 0 && parts.size() >= 1 &&
        text::equalNoCaseAscii(parts[0], "SOFTWARE") &&
        !(parts.size() >= 2 && text::equalNoCaseAscii(parts[1], "Wow6432Node"))) {
        // SOFTWARE\Vendor becomes SOFTWARE\Wow6432Node\Vendor; a path already naming Wow6432Node
        // is left alone so the node is not inserted twice.
        parts.insert(parts.begin() + 1, "Wow6432Node");
    }
    const KeyNode* node = localMachine_.get();
    for (const auto& p : parts) {
        node = node->child(p);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return std::make_unique<Key>(localMachine_, node);
}

Registry linuxRegistry(const std::filesystem::path& root) {
    KeyNode hklm;
    KeyNode* keys[2] = {nullptr, nullptr};
    // Both uninstall keys are built before reading anything, so they exist, empty, even when the
    // database is missing.
    for (int i = 0; i < 2; ++i) {
        KeyNode* k = &hklm;
        for (const auto& p : splitPath(i == 0 ? kUninstallKey : kUninstallKey32)) {
            k = &k->ensure(p);
        }
        keys[i] = k;
    }
    const auto status = files::readFileCapped(root / "var/lib/dpkg/status", kMaxDatabase);
    if (!status) {
        return Registry(std::move(hklm));
    }
    std::set<std::pair<std::string, std::string>> automatic;  // {package, architecture}
    if (const auto ext =
            files::readFileCapped(root / "var/lib/apt/extended_states", kMaxDatabase)) {
        for (auto& p : paragraphs(*ext)) {
            if (p["Auto-Installed"] == "1") {
                // A paragraph without Architecture records an empty one, which matches the package
                // on every architecture in the check below.
                automatic.insert({p["Package"], p["Architecture"]});
            }
        }
    }
    auto packages = paragraphs(*status);
    // The native architecture is the one dpkg itself is built for.
    std::string native;
    for (auto& p : packages) {
        if (p["Package"] == "dpkg") {
            native = p["Architecture"];
        }
    }
    if (const auto arch = files::readFileCapped(root / "var/lib/dpkg/arch", kMaxDatabase);
        native.empty() && arch) {
        native = std::string(text::trimSpace(arch->substr(0, arch->find('\n'))));
    }
    if (native.empty()) {
        // Else the architecture most packages have.
        std::map<std::string, int> count;
        for (auto& p : packages) {
            if (p["Architecture"] != "all") {
                ++count[p["Architecture"]];
            }
        }
        for (const auto& [arch, n] : count) {
            // Strict > over a sorted map sends ties to the alphabetically first name: amd64 and
            // i386 with 3 each give amd64; packages without Architecture count under an empty
            // name.
            if (native.empty() || n > count[native]) {
                native = arch;
            }
        }
    }
    // Sorting by name fixes the enumeration order of the sub-keys built below.
    std::sort(packages.begin(), packages.end(),
              [](auto& a, auto& b) { return a["Package"] < b["Package"]; });
    for (auto& p : packages) {
        const auto name = p["Package"];
        const auto arch = p["Architecture"];
        const auto words = [](const std::string& s) {
            std::istringstream in(s);
            std::vector<std::string> w;
            for (std::string x; in >> x;) {
                w.push_back(x);
            }
            return w;
        }(p["Status"]);
        // Only a three-word status counts: install ok installed and hold ok installed pass,
        // deinstall ok config-files does not.
        const bool installed = words.size() == 3 && (words[0] == "install" || words[0] == "hold") &&
                               words[2] == "installed";
        if (name.empty() || !installed || automatic.count({name, arch}) ||
            automatic.count({name, ""})) {
            continue;
        }
        const bool foreign = arch != "all" && arch != native;
        auto maintainer = p["Maintainer"];
        // Keeps the maintainer's name and drops the mail part from the first < on.
        maintainer = std::string(text::trimSpace(maintainer.substr(0, maintainer.find('<'))));
        KeyNode entry{name, {}, {}};
        entry.setValue("DisplayName", name);
        entry.setValue("DisplayVersion", p["Version"]);
        entry.setValue("Publisher", maintainer);
        entry.setValue("InstallLocation", "/usr/share/doc/" + name);
        KeyNode& parent = *keys[foreign ? 1 : 0];
        // A name already present in that parent, letter case ignored, keeps its first entry, so a
        // package installed for two foreign architectures appears once.
        if (parent.child(name) == nullptr) {
            parent.subKeys.push_back(std::move(entry));
        }
    }
    return Registry(std::move(hklm));
}

Registry fixtureRegistry(std::string_view text) {
    KeyNode hklm;
    bool wow64 = false;
    KeyNode* current = nullptr;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Lines are trimmed before checking, and lineNo counts blank and comment lines too, so
        // errors name the line as it stands in the text.
        const std::string line(text::trimSpace(raw));
        const auto fail = [&](const std::string& why) {
            return std::runtime_error("Registry fixture line " + std::to_string(lineNo) + ": " +
                                      why);
        };
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line == "%wow64") {
            // %wow64 may appear anywhere and applies to the whole registry.
            wow64 = true;
        } else if (line[0] == '[') {
            if (line.back() != ']') {
                throw fail("unclosed key");
            }
            auto parts = splitPath(std::string_view(line).substr(1, line.size() - 2));
            if (parts.empty() || !(text::equalNoCaseAscii(parts[0], "HKLM") ||
                                   text::equalNoCaseAscii(parts[0], "HKEY_LOCAL_MACHINE"))) {
                throw fail("keys lie below HKLM");
            }
            // [HKLM] alone makes the root the current key; every later value goes to the last key
            // line.
            current = &hklm;
            for (size_t i = 1; i < parts.size(); ++i) {
                current = &current->ensure(parts[i]);
            }
        } else if (line[0] == '"') {
            if (current == nullptr) {
                throw fail("value before any key");
            }
            // "name" = "text"
            std::vector<std::string> quoted;
            size_t i = 0;
            std::string rest;
            // Text outside quotes is gathered into rest until two quoted strings are read; a
            // backslash takes the next character as it is, so \" gives a quote.
            while (i < line.size() && quoted.size() < 2) {
                if (line[i] != '"') {
                    rest.push_back(line[i++]);
                    continue;
                }
                std::string s;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    if (line[i] == '\\' && i + 1 < line.size()) {
                        s.push_back(line[i + 1]);
                        i += 2;
                    } else if (line[i] == '"') {
                        closed = true;
                        ++i;
                        break;
                    } else {
                        s.push_back(line[i++]);
                    }
                }
                if (!closed) {
                    throw fail("unclosed quote");
                }
                quoted.push_back(std::move(s));
            }
            // Between the strings there must be only = with spaces, and nothing may follow the
            // second quote.
            if (quoted.size() != 2 || text::trimSpace(rest) != "=" || i != line.size()) {
                throw fail("expected \"name\" = \"text\"");
            }
            current->setValue(quoted[0], std::move(quoted[1]));
        } else {
            throw fail("cannot read: " + line);
        }
    }
    return Registry(std::move(hklm), wow64);
}

}  // namespace kvq::registry

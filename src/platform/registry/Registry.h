#pragma once
// A registry-like key tree of the local machine: keys opened by path with an access mask (the
// 64-bit view bit included), sub-keys enumerated by index into a name buffer of a given size,
// values read by name as the text they store. Providers fill the tree: the Linux provider from
// the package database, the fixture provider from a small text form.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvq::registry {

// Access rights and result codes in the numbering the reader uses.
constexpr unsigned kQueryValue = 0x0001;
constexpr unsigned kEnumerateSubKeys = 0x0008;
constexpr unsigned kNotify = 0x0010;
constexpr unsigned kWow64View64 = 0x0100;

constexpr long kSuccess = 0;
constexpr long kNotFound = 2;
constexpr long kMoreData = 234;
constexpr long kNoMoreItems = 259;

enum class Root { LocalMachine };

struct KeyNode {
    std::string name;
    std::vector<KeyNode> subKeys;                             // in enumeration order
    std::vector<std::pair<std::string, std::string>> values;  // text values, names unique

    // The sub-key of that name (letter case ignored), or nullptr.
    KeyNode* child(std::string_view name);
    const KeyNode* child(std::string_view name) const;
    // The sub-key of that name, made when missing.
    KeyNode& ensure(std::string_view name);
    void setValue(std::string_view name, std::string text);
};

// An open key; destroying it closes it.
class Key {
  public:
    Key(std::shared_ptr<const KeyNode> tree, const KeyNode* node)
        : tree_(std::move(tree)), node_(node) {}
    // The name of the sub-key at a 0-based index, stored into name when it fits a buffer of
    // bufferSize bytes with its terminating NUL; kNoMoreItems past the last, kMoreData when the
    // name does not fit (name is then left as it was).
    long enumKey(size_t index, std::string& name, size_t bufferSize) const;
    // The value's text, unexpanded; nothing when the key has no such value.
    std::optional<std::string> queryValue(std::string_view name) const;

  private:
    std::shared_ptr<const KeyNode> tree_;  // keeps the tree alive while the key is open
    const KeyNode* node_;
};

class Registry {
  public:
    // wow64: this process is a 32-bit process on a 64-bit system, so that without the 64-bit
    // view bit SOFTWARE\... is read from SOFTWARE\Wow6432Node\....
    explicit Registry(KeyNode localMachine = {}, bool wow64 = false);

    // nullptr when the key does not exist (or the access asks for nothing).
    std::unique_ptr<Key> openKey(Root root, std::string_view path, unsigned access) const;
    bool isWow64Process() const { return wow64_; }

  private:
    std::shared_ptr<const KeyNode> localMachine_;
    bool wow64_;
};

// Splits a key path at its backslashes; empty parts are dropped.
std::vector<std::string> splitPath(std::string_view path);

// The uninstall keys of native and of 32-bit programs.
inline constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr std::string_view kUninstallKey32 =
    "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The packages the user installed on a Debian machine below root: dpkg's installed packages
// without those apt installed automatically, one uninstall sub-key per package, packages of a
// foreign architecture under the 32-bit key. A missing database gives empty keys.
Registry linuxRegistry(const std::filesystem::path& root = "/");

// The text form:
//   # comment
//   %wow64                          this process is a 32-bit process on a 64-bit system
//   [HKLM\SOFTWARE\Vendor\Key]      a key (parents made as needed; HKEY_LOCAL_MACHINE too)
//   "Name" = "text"                 a text value of the last key; \\ and \" inside the quotes
// Throws std::runtime_error naming the line for text it cannot read.
Registry fixtureRegistry(std::string_view text);

}  // namespace kvq::registry

/*
 * Tests the registry facade over two backings: linuxRegistry, which presents a machine tree's
 * package records as uninstall keys, and fixtureRegistry, which parses a registry-like text. The
 * helpers open a key under Root::LocalMachine and either list its subkeys with enumKey or read one
 * value with queryValue, turning failures into marker texts. The fixture test covers the 32-bit
 * view redirection, lookups without case, the name buffer limit and refusal of malformed text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "SourcePaths.h"
#include "platform/registry/Registry.h"

using namespace kvq::registry;

namespace {

constexpr unsigned kRead = kQueryValue | kEnumerateSubKeys | kNotify;

// Enumeration stops at the first result other than kSuccess, so kMoreData ends the list as quietly
// as kNoMoreItems; "<cannot open>" keeps a failed open apart from a key with no subkeys.
std::vector<std::string> subKeys(const Registry& r, std::string_view path,
                                 unsigned access = kRead) {
    std::vector<std::string> names;
    auto key = r.openKey(Root::LocalMachine, path, access);
    if (!key) {
        return {"<cannot open>"};
    }
    std::string name;
    for (size_t i = 0; key->enumKey(i, name, 128) == kSuccess; ++i) {
        names.push_back(name);
    }
    return names;
}

std::string value(const Registry& r, const std::string& path, const char* name) {
    auto key = r.openKey(Root::LocalMachine, path, kRead);
    if (!key) {
        return "<cannot open>";
    }
    return key->queryValue(name).value_or("<none>");
}

}  // namespace

TEST(RegistryLinux, UserInstalledPackagesUnderTheUninstallKeys) {
    const auto r = linuxRegistry(std::filesystem::path(KVQ_TEST_DATA) / "machines/desktop");
    EXPECT_FALSE(r.isWow64Process());
    // Not libc6 (installed automatically), not gimp (removed, configuration left).
    EXPECT_EQ(subKeys(r, kUninstallKey),
              (std::vector<std::string>{"base-files", "firefox-esr", "fonts-dejavu-core",
                                        "libreoffice-writer"}));
    // i386 on an amd64 machine; libwine was installed automatically.
    EXPECT_EQ(subKeys(r, kUninstallKey32), std::vector<std::string>{"wine32"});

    const std::string ff = std::string(kUninstallKey) + "\\firefox-esr";
    struct Case {
        const char* name;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"DisplayName", "firefox-esr"},
        {"DisplayVersion", "115.8.0esr-1~deb12u1"},
        {"Publisher", "Maintainers of Mozilla-related packages"},
        {"InstallLocation", "/usr/share/doc/firefox-esr"},
        {"UninstallString", "<none>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(r, ff, c.name), c.text) << c.name;
    }
}

TEST(RegistryLinux, NoPackageDatabaseGivesEmptyKeys) {
    // A missing machine tree gives keys that open but list nothing, since a failed open would
    // leave "<cannot open>" in the list.
    const auto r = linuxRegistry(std::filesystem::path(KVQ_TEST_DATA) / "machines/no-such-machine");
    EXPECT_TRUE(subKeys(r, kUninstallKey).empty());
    EXPECT_TRUE(subKeys(r, kUninstallKey32).empty());
}

TEST(RegistryFixture, KeysViewsAndNameBuffer) {
    // 127 characters plus the terminating NUL exactly fill the 128-byte buffer that enumKey is
    // given below.
    const std::string longName(127, 'n');
    const auto r = fixtureRegistry(R"(
# 32-bit process on a 64-bit system
%wow64
[HKLM\SOFTWARE\Vendor\App]
"Path" = "C:\\Program Files\\App\\"
"Quote" = "say \"hi\""
[HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Vendor\App32]
[HKLM\SOFTWARE\List\)" + longName + R"(]
[HKLM\SOFTWARE\List\)" + longName + R"(x]
[HKLM\SOFTWARE\List\after]
)");
    // The %wow64 line marks the process as 32-bit on a 64-bit system, which turns on the
    // redirection checked next.
    EXPECT_TRUE(r.isWow64Process());
    // Without the 64-bit view bit the 32-bit branch answers.
    EXPECT_EQ(subKeys(r, "SOFTWARE\\Vendor"), std::vector<std::string>{"App32"});
    EXPECT_EQ(subKeys(r, "SOFTWARE\\Vendor", kRead | kWow64View64),
              std::vector<std::string>{"App"});
    EXPECT_EQ(subKeys(r, "software\\wow6432node\\vendor"), std::vector<std::string>{"App32"});
    EXPECT_EQ(subKeys(r, "SOFTWARE\\Nothing"), std::vector<std::string>{"<cannot open>"});

    auto app = r.openKey(Root::LocalMachine, "SOFTWARE\\Vendor\\App", kRead | kWow64View64);
    ASSERT_TRUE(app);
    // Value names match without case, and the fixture's doubled backslashes and escaped quotes
    // come back as single characters.
    EXPECT_EQ(app->queryValue("path"), R"(C:\Program Files\App\)");
    EXPECT_EQ(app->queryValue("Quote"), "say \"hi\"");
    EXPECT_FALSE(app->queryValue("Other"));

    // A name of 127 characters fits a buffer of 128 bytes, one of 128 does not.
    auto list = r.openKey(Root::LocalMachine, "SOFTWARE\\List", kRead | kWow64View64);
    ASSERT_TRUE(list);
    std::string name = "kept";
    EXPECT_EQ(list->enumKey(0, name, 128), kSuccess);
    EXPECT_EQ(name, longName);
    name = "kept";
    // Too long a name gives kMoreData and leaves the caller's string untouched, and enumeration
    // can go on past it.
    EXPECT_EQ(list->enumKey(1, name, 128), kMoreData);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(list->enumKey(2, name, 128), kSuccess);
    EXPECT_EQ(list->enumKey(3, name, 128), kNoMoreItems);
    EXPECT_FALSE(r.openKey(Root::LocalMachine, "SOFTWARE", 0));
}

TEST(RegistryFixture, RefusesTextItCannotRead) {
    for (const char* bad :
         {"\"A\" = \"b\"\n", "[HKLM\\X\n", "[HKCU\\X]\n", "[HKLM\\X]\n\"A\" = \"b\n",
          "[HKLM\\X]\n\"A\" \"b\"\n", "[HKLM\\X]\nA = b\n", "[HKLM\\X]\n\"A\" = \"b\" tail\n"}) {
        // Refused are a value before any key, an unclosed key, an HKCU key, an unclosed string, a
        // missing =, unquoted text and text trailing a value.
        EXPECT_THROW(fixtureRegistry(bad), std::runtime_error) << bad;
    }
}

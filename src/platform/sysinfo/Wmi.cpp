/*
 * Implements the query layer's shared pieces: a fixed table of known classes with their property
 * names, a parser that takes the class name out of "SELECT * FROM <class>", case-blind property
 * storage on Object, and conversion of any value to text. queryClass gives the class a query
 * names. classProperties and blankObject look that class up in the table, and blankObject builds
 * an object whose every listed property is null, ready to be filled by set. propertyText then
 * turns any property into text.
 */
#include "platform/sysinfo/Wmi.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/text/TextUtil.h"

namespace kvq::sysinfo {

namespace {

// One class of the table: its name as the table spells it, and the property names blankObject
// gives every object of it.
struct ClassDef {
    std::string_view name;
    std::vector<std::string_view> properties;
};

// Built once on first call and kept to program end, so the pointers classProperties returns and
// the string_views inside stay valid.
const std::vector<ClassDef>& classes() {
    static const std::vector<ClassDef> defs = {
        {"Win32_ComputerSystem",
         {"Name", "Manufacturer", "Model", "Domain", "TotalPhysicalMemory"}},
        {"Win32_BIOS", {"Name", "Manufacturer", "Version", "ReleaseDate"}},
        {"Win32_BaseBoard", {"Manufacturer", "Product", "SerialNumber"}},
        {"Win32_OnBoardDevice", {"Description", "DeviceType", "Enabled"}},
        {"Win32_Processor", {"Name", "DeviceID", "NumberOfLogicalProcessors"}},
        {"Win32_PhysicalMemory", {"DeviceLocator", "Capacity"}},
        {"Win32_DiskDrive", {"Name", "Model", "Size"}},
        {"Win32_LogicalDisk",
         {"DeviceID", "DriveType", "FileSystem", "Size", "FreeSpace", "VolumeSerialNumber",
          "VolumeName"}},
        {"Win32_CDROMDrive", {"Name", "Drive"}},
        {"Win32_VideoController", {"Name", "Description", "Caption"}},
        {"Win32_SoundDevice", {"Name", "ProductName"}},
        {"Win32_NetworkAdapter",
         {"Name", "NetConnectionID", "MACAddress", "AdapterType", "NetConnectionStatus"}},
        {"Win32_DesktopMonitor", {"Name", "Caption"}},
        {"Win32_Keyboard", {"Name", "Caption"}},
        {"Win32_PointingDevice", {"Name", "Caption"}},
        {"Win32_OperatingSystem",
         {"Caption", "CSDVersion", "Version", "BuildNumber", "OSArchitecture", "SerialNumber",
          "RegisteredUser", "WindowsDirectory", "InstallDate"}},
    };
    return defs;
}

// Takes the keyword from the front of s (followed by a blank), or returns false.
bool takeWord(std::string_view& s, std::string_view word) {
    // s stays trimmed even when the word is not found. The word must be followed by a blank, so
    // "SELECT*" fails while "select * from" passes, and the size check rejects a bare "SELECT"
    // with nothing after it.
    s = text::trimSpace(s);
    if (s.size() <= word.size() || !text::equalNoCaseAscii(s.substr(0, word.size()), word) ||
        !std::isspace(static_cast<unsigned char>(s[word.size()]))) {
        return false;
    }
    // Only the word is removed; the blank after it is left for the caller's next trim.
    s.remove_prefix(word.size());
    return true;
}

}  // namespace

bool Object::LessNoCase::operator()(std::string_view a, std::string_view b) const {
    return text::lessNoCaseAscii(a, b);
}

// LessNoCase makes the lookup ignore letter case, so get("name") finds a property stored as
// "Name".
const Value& Object::get(std::string_view name) const {
    const auto it = props_.find(name);
    if (it == props_.end()) {
        throw Error("Property '" + std::string(name) + "' not found in " + class_);
    }
    return it->second;
}

bool Object::has(std::string_view name) const {
    return props_.find(name) != props_.end();
}

// emplace alone would leave an existing value untouched, so a key found case-blind is assigned
// instead; its stored spelling stays, and set("NAME", v) replaces the value under "Name".
void Object::set(std::string_view name, Value v) {
    const auto it = props_.find(name);
    if (it != props_.end()) {
        it->second = std::move(v);
    } else {
        props_.emplace(std::string(name), std::move(v));
    }
}

// Example: "  select *  FROM Win32_BIOS " gives "Win32_BIOS". The class is returned as written and
// is not checked against the table.
std::string queryClass(std::string_view query) {
    std::string_view s = query;
    std::string_view rest;
    if (takeWord(s, "SELECT")) {
        s = text::trimSpace(s);
        // The star needs no blank after it: "SELECT *FROM X" passes because takeWord trims first.
        if (!s.empty() && s.front() == '*') {
            s.remove_prefix(1);
            if (takeWord(s, "FROM")) {
                rest = text::trimSpace(s);
            }
        }
    }
    // Anything after the class, such as a WHERE clause, holds a blank and fails this test. So does
    // the empty rest left by any earlier mismatch, which sends every malformed query to the one
    // Error below.
    const bool plainName =
        !rest.empty() && std::all_of(rest.begin(), rest.end(),
                                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (!plainName) {
        throw Error("Invalid query: " + std::string(query));
    }
    return std::string(rest);
}

// Linear, case-blind scan of the table; null for an unknown class.
const std::vector<std::string_view>* classProperties(std::string_view className) {
    for (const auto& c : classes()) {
        if (text::equalNoCaseAscii(c.name, className)) {
            return &c.properties;
        }
    }
    return nullptr;
}

Object blankObject(std::string_view className) {
    const auto* props = classProperties(className);
    if (props == nullptr) {
        throw Error("Invalid class: " + std::string(className));
    }
    // This second pass copies the table's spelling, so blankObject("win32_bios") yields an object
    // whose className is "Win32_BIOS".
    std::string name;
    for (const auto& c : classes()) {
        if (text::equalNoCaseAscii(c.name, className)) {
            name = c.name;
        }
    }
    Object o(name);
    // Every listed property is set to null, so has() is true for each of them and get() does not
    // throw for them.
    for (auto p : *props) {
        o.set(p, std::monostate{});
    }
    return o;
}

std::string propertyText(const Value& v) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const {
            std::array<char, 64> buf{};
            // to_chars writes the shortest text that reads back as the same double, with a dot
            // whatever the locale: 2.5 gives "2.5". 64 chars is ample for that form.
            const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d);
            return std::string(buf.data(), r.ptr);
        }
        std::string operator()(bool b) const { return b ? ".T." : ".F."; }
        std::string operator()(const dbf::Date& d) const { return d.toText(); }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace kvq::sysinfo

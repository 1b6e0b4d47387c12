/*
 * Answers Win32-style class queries on Linux from sysfs, procfs, files under etc, udev data, the
 * SMBIOS table and pci.ids, all read beneath a configurable root path, building blank objects of
 * the class and filling only the properties a source provides. LinuxLocator creates one
 * LinuxService per connection; its ExecQuery validates the class, dispatches on the name without
 * regard to ASCII case to one builder, and sends any other known class to the operating-system
 * builder. Each service parses the SMBIOS table and pci.ids at most once and keeps the results,
 * even empty ones. LinuxHostCalls hooks, when set, replace the free-space, machine and user-name
 * lookups.
 */
#include "platform/sysinfo/LinuxSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/files/ReadFile.h"
#include "platform/sysinfo/Firmware.h"
#include "platform/system/DriveType.h"
#include "platform/system/System.h"
#include "platform/text/TextUtil.h"

namespace fs = std::filesystem;

namespace kvq::sysinfo {

namespace {

// Files of sysfs and procfs are small; anything larger than this is not what we expect.
constexpr std::uintmax_t kMaxFile = 16 * 1024 * 1024;

std::optional<std::string> readFile(const fs::path& p) {
    return files::readFileCapped(p, kMaxFile);
}

// The first line of a file, trimmed; nothing when it cannot be read or is blank.
std::optional<std::string> readValue(const fs::path& p) {
    auto data = readFile(p);
    if (!data) {
        return std::nullopt;
    }
    // With no newline, find returns npos and substr keeps the whole text.
    auto line = std::string(text::trimSpace(data->substr(0, data->find('\n'))));
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

Value textOrNull(const std::optional<std::string>& s) {
    if (s) {
        return *s;
    }
    return std::monostate{};
}

// A final newline adds no empty entry: "a\n\nb\n" gives "a", "", "b"; carriage returns are kept,
// and empty text gives no lines.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            nl = text.size();
        }
        lines.emplace_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

std::vector<std::string> splitBlanks(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) {
        out.push_back(w);
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view p) {
    // substr clamps to the string's length, so a string shorter than the prefix simply compares
    // unequal.
    return s.substr(0, p.size()) == p;
}

std::vector<std::string> sortedNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable directory gives an empty list, and an error mid-way ends the listing
    // with the names read so far; sorting makes output order independent of the directory's order,
    // comparing bytes so "nvme0n1" comes before "sda".
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<unsigned> hexValue(const std::optional<std::string>& s) {
    if (!s) {
        return std::nullopt;
    }
    try {
        size_t used = 0;
        // Base 16 accepts an optional 0x prefix, so the sysfs text "0x1003" gives 4099; text with
        // no hex digits or out of range throws and yields nothing.
        const unsigned long v = std::stoul(*s, &used, 16);
        return static_cast<unsigned>(v);
    } catch (...) {
        return std::nullopt;
    }
}

std::string wmiDateTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[96];
    // tm_gmtoff is seconds east of UTC, so the offset is written in minutes: 14:05:09 on
    // 2019-03-15 at UTC+1 becomes "20190315140509.000000+060", and UTC-5 gives "-300".
    const long offset = tm.tm_gmtoff / 60;
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d.000000%c%03ld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
    return buf;
}

// Birth time when the file system keeps it, else the change time.
std::optional<std::time_t> birthTime(const fs::path& p) {
    struct statx sx {};
    // AT_SYMLINK_NOFOLLOW reports on a symbolic link itself rather than its target.
    if (statx(AT_FDCWD, p.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &sx) != 0) {
        return std::nullopt;
    }
    // A birth time is used only when statx says it filled it and it is after the epoch; otherwise
    // the change time stands in.
    if ((sx.stx_mask & STATX_BTIME) != 0 && sx.stx_btime.tv_sec > 0) {
        return static_cast<std::time_t>(sx.stx_btime.tv_sec);
    }
    return static_cast<std::time_t>(sx.stx_ctime.tv_sec);
}

std::map<std::string, std::string> parseOsRelease(std::string_view text) {
    std::map<std::string, std::string> values;
    for (const auto& raw : splitLines(text)) {
        const auto line = std::string(text::trimSpace(raw));
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) {
            continue;
        }
        std::string v = line.substr(eq + 1);
        // Only a value wrapped in matching quotes is unquoted; inside double quotes a backslash
        // keeps the next character, so NAME="A \"B\"" gives A "B", while single-quoted text is
        // taken literally. A later duplicate key replaces the earlier value.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            const char q = v.front();
            std::string out;
            for (size_t i = 1; i + 1 < v.size(); ++i) {
                if (q == '"' && v[i] == '\\' && i + 2 < v.size()) {
                    ++i;
                }
                out.push_back(v[i]);
            }
            v = out;
        }
        values[line.substr(0, eq)] = v;
    }
    return values;
}

// Vendor and device names of pci.ids.
class PciNames {
  public:
    // Top-level lines are vendors and lines indented by one tab are that vendor's devices; two-tab
    // subsystem lines are skipped. A top-level line that fails to parse clears inVendor so the
    // devices after it are not filed under the previous vendor.
    explicit PciNames(const std::optional<std::string>& text) {
        if (!text) {
            return;
        }
        unsigned vendor = 0;
        bool inVendor = false;
        for (const auto& line : splitLines(*text)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (startsWith(line, "C ")) {
                break;  // device classes follow; no more vendors
            }
            if (line[0] != '\t') {
                inVendor = parse(line, 0, vendor, vendors_);
            } else if (inVendor && line.size() > 1 && line[1] != '\t') {
                unsigned device = 0;
                std::map<unsigned, std::string> one;
                if (parse(line, 1, device, one)) {
                    // Devices are keyed by vendor in the high 16 bits and device in the low 16, so
                    // one map serves every vendor.
                    devices_[(vendor << 16) | device] = one[device];
                }
            }
        }
    }
    // Both names must be known to form "Vendor Device"; otherwise the ids are printed as four
    // lower-case hex digits each, for example "10de:1c82".
    std::string name(unsigned vendor, unsigned device) const {
        const auto v = vendors_.find(vendor);
        const auto d = devices_.find((vendor << 16) | device);
        if (v != vendors_.end() && d != devices_.end()) {
            return v->second + " " + d->second;
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04x:%04x", vendor & 0xFFFF, device & 0xFFFF);
        return buf;
    }

  private:
    static bool parse(const std::string& line, size_t at, unsigned& id,
                      std::map<unsigned, std::string>& into) {
        // Four id digits plus at least two more characters are required, so "8086  Intel
        // Corporation" yields id 0x8086 and the trimmed name after the id.
        if (line.size() < at + 6) {
            return false;
        }
        const auto idText = line.substr(at, 4);
        if (!std::all_of(idText.begin(), idText.end(),
                         [](unsigned char c) { return std::isxdigit(c); })) {
            return false;
        }
        id = static_cast<unsigned>(std::stoul(idText, nullptr, 16));
        into[id] = std::string(text::trimSpace(std::string_view(line).substr(at + 4)));
        return true;
    }
    std::map<unsigned, std::string> vendors_;
    std::unordered_map<unsigned, std::string> devices_;
};

class LinuxService : public Service {
  public:
    LinuxService(fs::path root, const LinuxHostCalls& calls)
        : root_(std::move(root)), calls_(calls) {}

    std::vector<Object> ExecQuery(std::string_view query) override {
        const std::string cls = queryClass(query);
        blankObject(cls);  // throws for a class we do not know
        const auto is = [&](std::string_view name) { return text::equalNoCaseAscii(cls, name); };
        if (is("Win32_ComputerSystem"))
            return computerSystem();
        if (is("Win32_BIOS"))
            return bios();
        if (is("Win32_BaseBoard"))
            return baseBoard();
        if (is("Win32_OnBoardDevice"))
            return onBoardDevices();
        if (is("Win32_Processor"))
            return processors();
        if (is("Win32_PhysicalMemory"))
            return memory();
        if (is("Win32_DiskDrive"))
            return diskDrives();
        if (is("Win32_LogicalDisk"))
            return logicalDisks();
        if (is("Win32_CDROMDrive"))
            return cdromDrives();
        if (is("Win32_VideoController"))
            return pciDevices("Win32_VideoController");
        if (is("Win32_SoundDevice"))
            return soundDevices();
        if (is("Win32_NetworkAdapter"))
            return networkAdapters();
        if (is("Win32_DesktopMonitor"))
            return monitors();
        if (is("Win32_Keyboard"))
            return inputDevices("Win32_Keyboard");
        if (is("Win32_PointingDevice"))
            return inputDevices("Win32_PointingDevice");
        return operatingSystem();
    }

  private:
    // Leading slashes are stripped because joining root_ with an absolute path would discard root_
    // entirely.
    fs::path at(std::string_view absolute) const {
        while (!absolute.empty() && absolute.front() == '/') {
            absolute.remove_prefix(1);
        }
        return root_ / absolute;
    }
    std::optional<std::string> dmi(std::string_view name) const {
        return readValue(at("sys/class/dmi/id") / name);
    }
    // A missing table is cached as an empty SmbiosInfo, so later calls do not try the file again.
    const SmbiosInfo& smbios() {
        if (!smbios_) {
            const auto table = readFile(at("sys/firmware/dmi/tables/DMI"));
            smbios_ = table ? parseSmbios(*table) : SmbiosInfo{};
        }
        return *smbios_;
    }
    const PciNames& pciNames() {
        // The first readable of the two usual pci.ids locations wins; with neither, PciNames is
        // built empty and every name falls back to hex ids.
        if (!pci_) {
            auto text = readFile(at("usr/share/misc/pci.ids"));
            if (!text) {
                text = readFile(at("usr/share/hwdata/pci.ids"));
            }
            pci_.emplace(text);
        }
        return *pci_;
    }

    // Sources are tried in turn: the part of the host name after its first dot ("pc1.lab.local"
    // gives "lab.local", "pc1." gives nothing), a resolv.conf domain line, which wins wherever it
    // appears, else the first word of its first search line unless that word is ".", then the
    // first non-empty realm or workgroup in smb.conf, and finally an empty string.
    std::string domain() const {
        if (auto host = readValue(at("etc/hostname"))) {
            const auto dot = host->find('.');
            if (dot != std::string::npos && dot + 1 < host->size()) {
                return host->substr(dot + 1);
            }
        }
        if (auto resolv = readFile(at("etc/resolv.conf"))) {
            std::string search;
            for (const auto& line : splitLines(*resolv)) {
                const auto w = splitBlanks(line);
                if (w.size() >= 2 && w[0] == "domain") {
                    return w[1];
                }
                if (w.size() >= 2 && w[0] == "search" && search.empty()) {
                    search = w[1];
                }
            }
            if (!search.empty() && search != ".") {
                return search;
            }
        }
        if (auto smb = readFile(at("etc/samba/smb.conf"))) {
            for (const auto& line : splitLines(*smb)) {
                const auto eq = line.find('=');
                if (eq == std::string::npos) {
                    continue;
                }
                const std::string key = text::lowerAscii(text::trimSpace(line.substr(0, eq)));
                if (key == "realm" || key == "workgroup") {
                    auto v = std::string(text::trimSpace(line.substr(eq + 1)));
                    if (!v.empty()) {
                        return v;
                    }
                }
            }
        }
        return {};
    }

    std::vector<Object> computerSystem() {
        Object o = blankObject("Win32_ComputerSystem");
        if (auto host = readValue(at("etc/hostname"))) {
            o.set("Name", sys::shortHostName(*host));
        }
        o.set("Manufacturer", textOrNull(dmi("sys_vendor")));
        o.set("Model", textOrNull(dmi("product_name")));
        // Domain is always set, to an empty string when no source names one, never to null.
        o.set("Domain", domain());
        if (const auto total = memTotal()) {
            o.set("TotalPhysicalMemory", static_cast<std::int64_t>(*total));
        }
        return {o};
    }

    // The kernel's "MemTotal:  N kB" in bytes: readable without root, unlike the memory modules.
    std::optional<std::uint64_t> memTotal() const {
        // Only the first MemTotal line is read; if it is malformed the result is nothing. The
        // bound below 2^50 kB keeps the byte count under 2^60, inside int64: "MemTotal: 16318464
        // kB" gives 16710107136.
        const auto text = readFile(at("proc/meminfo"));
        if (!text) {
            return std::nullopt;
        }
        std::istringstream in(*text);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("MemTotal:", 0) != 0) {
                continue;
            }
            std::istringstream fields(line.substr(9));
            std::uint64_t kb = 0;
            std::string unit;
            if (fields >> kb >> unit && unit == "kB" && kb > 0 && kb < (1ull << 50)) {
                return kb * 1024;
            }
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::vector<Object> bios() {
        const auto vendor = dmi("bios_vendor");
        const auto version = dmi("bios_version");
        const auto date = dmi("bios_date");
        // No BIOS object at all when every DMI value is missing; both Name and Manufacturer carry
        // the vendor.
        if (!vendor && !version && !date) {
            return {};
        }
        Object o = blankObject("Win32_BIOS");
        o.set("Name", textOrNull(vendor));
        o.set("Manufacturer", textOrNull(vendor));
        o.set("Version", textOrNull(version));
        // MM/DD/YYYY to the query layer's date text.
        int m = 0, d = 0, y = 0;
        // "03/15/2019" becomes "20190315000000.000000+000"; text that does not scan as three
        // numbers or fails dbf::Date::valid leaves ReleaseDate null.
        if (date && std::sscanf(date->c_str(), "%d/%d/%d", &m, &d, &y) == 3 &&
            dbf::Date::valid(y, m, d)) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%04d%02d%02d000000.000000+000", y, m, d);
            o.set("ReleaseDate", std::string(buf));
        }
        return {o};
    }

    std::vector<Object> baseBoard() {
        const auto vendor = dmi("board_vendor");
        const auto name = dmi("board_name");
        if (!vendor && !name) {
            return {};
        }
        Object o = blankObject("Win32_BaseBoard");
        o.set("Manufacturer", textOrNull(vendor));
        o.set("Product", textOrNull(name));
        o.set("SerialNumber", textOrNull(dmi("board_serial")));
        return {o};
    }

    std::vector<Object> onBoardDevices() {
        std::vector<Object> out;
        for (const auto& d : smbios().onBoard) {
            Object o = blankObject("Win32_OnBoardDevice");
            o.set("Description", d.description);
            o.set("DeviceType", static_cast<std::int64_t>(d.type));
            o.set("Enabled", d.enabled);
            out.push_back(std::move(o));
        }
        return out;
    }

    // cpuinfo lists one block per logical processor separated by blank lines; a block counts only
    // if it has a processor key, and it is added to the package named by its physical id. A system
    // that reports no physical id puts every block in package "", giving one object with all
    // threads. The first model name seen for a package is kept, and an empty one leaves Name null.
    std::vector<Object> processors() {
        const auto text = readFile(at("proc/cpuinfo"));
        if (!text) {
            return {};
        }
        // One object per physical package, in the order the packages first appear.
        std::vector<std::string> packages;
        std::map<std::string, std::string> names;
        std::map<std::string, int> threads;
        std::string name, package;
        bool any = false;
        // flush closes one block; it also runs after the loop because the file need not end with a
        // blank line.
        auto flush = [&] {
            if (!any) {
                return;
            }
            if (!names.count(package)) {
                packages.push_back(package);
                names[package] = name;
            }
            ++threads[package];
            name.clear();
            package.clear();
            any = false;
        };
        for (const auto& line : splitLines(*text)) {
            if (text::trimSpace(line).empty()) {
                flush();
                continue;
            }
            const auto colon = line.find(':');
            if (colon == std::string::npos) {
                continue;
            }
            const auto key = std::string(text::trimSpace(line.substr(0, colon)));
            const auto value = std::string(text::trimSpace(line.substr(colon + 1)));
            if (key == "processor") {
                any = true;
            } else if (key == "model name") {
                name = value;
            } else if (key == "physical id") {
                package = value;
            }
        }
        flush();
        std::vector<Object> out;
        for (size_t i = 0; i < packages.size(); ++i) {
            Object o = blankObject("Win32_Processor");
            if (!names[packages[i]].empty()) {
                o.set("Name", names[packages[i]]);
            }
            // DeviceID follows first-appearance order: two packages of four threads each give CPU0
            // and CPU1, each with 4 logical processors.
            o.set("DeviceID", "CPU" + std::to_string(i));
            o.set("NumberOfLogicalProcessors", static_cast<std::int64_t>(threads[packages[i]]));
            out.push_back(std::move(o));
        }
        return out;
    }

    std::vector<Object> memory() {
        std::vector<MemoryModule> modules = smbios().memory;
        // udev data is consulted only when the SMBIOS table yields no installed module, for
        // example when the table cannot be read.
        if (modules.empty()) {
            modules = udevMemory();
        }
        std::vector<Object> out;
        for (const auto& m : modules) {
            Object o = blankObject("Win32_PhysicalMemory");
            o.set("DeviceLocator", m.locator);
            if (m.bytes) {
                o.set("Capacity", static_cast<std::int64_t>(*m.bytes));
            }
            out.push_back(std::move(o));
        }
        return out;
    }

    // systemd's udev keeps the SMBIOS memory records of the dmi device readable by everyone.
    std::vector<MemoryModule> udevMemory() const {
        // Lines look like E:MEMORY_DEVICE_0_SIZE=8589934592: the number before the next underscore
        // picks the slot and the rest up to '=' is the key, so FORM_FACTOR keeps its inner
        // underscore. A line whose slot is not a number is ignored.
        const auto text = readFile(at("run/udev/data/+dmi:id"));
        if (!text) {
            return {};
        }
        std::map<int, std::map<std::string, std::string>> slots;
        for (const auto& line : splitLines(*text)) {
            static constexpr std::string_view prefix = "E:MEMORY_DEVICE_";
            if (!startsWith(line, prefix)) {
                continue;
            }
            const auto rest = line.substr(prefix.size());
            const auto underscore = rest.find('_');
            const auto eq = rest.find('=');
            if (underscore == std::string::npos || eq == std::string::npos || eq < underscore) {
                continue;
            }
            try {
                const int index = std::stoi(rest.substr(0, underscore));
                slots[index][rest.substr(underscore + 1, eq - underscore - 1)] =
                    rest.substr(eq + 1);
            } catch (...) {
            }
        }
        std::vector<MemoryModule> modules;
        for (auto& [index, values] : slots) {
            // Slots marked PRESENT=0 or lacking SIZE are left out; a SIZE that is not a number
            // keeps the module with an unknown size. The map orders modules by slot number.
            if (values["PRESENT"] == "0" || !values.count("SIZE")) {
                continue;
            }
            MemoryModule m;
            m.locator = values["LOCATOR"];
            try {
                m.bytes = std::stoull(values["SIZE"]);
            } catch (...) {
            }
            modules.push_back(std::move(m));
        }
        return modules;
    }

    static bool isDisk(std::string_view name) {
        // Prefix matches exclude loop, RAM, device-mapper, md and optical devices; optical ones
        // are reported by cdromDrives instead.
        for (std::string_view skip : {"loop", "ram", "zram", "dm-", "md", "sr"}) {
            if (startsWith(name, skip)) {
                return false;
            }
        }
        return true;
    }

    std::vector<Object> diskDrives() {
        std::vector<Object> out;
        for (const auto& name : sortedNames(at("sys/block"))) {
            if (!isDisk(name)) {
                continue;
            }
            const auto dir = at("sys/block") / name;
            Object o = blankObject("Win32_DiskDrive");
            o.set("Name", "/dev/" + name);
            // Disks without a model (virtio) go by their kernel name.
            o.set("Model", readValue(dir / "device/model").value_or(name));
            if (auto sectors = readValue(dir / "size")) {
                try {
                    // The size file counts 512-byte sectors whatever the disk's block size:
                    // 1953525168 sectors give 1000204886016 bytes; unreadable text leaves Size
                    // null.
                    o.set("Size", static_cast<std::int64_t>(std::stoull(*sectors) * 512));
                } catch (...) {
                }
            }
            out.push_back(std::move(o));
        }
        return out;
    }

    // The same drive type the rest of the program uses for a path.
    int driveType(const sys::MountEntry& m) const {
        // A new probe is built for each mount, rooted at the same path as the service.
        return sys::DriveTypeProbe(root_).type(m.mountPoint);
    }

    std::optional<std::string> volumeSerial(const sys::MountEntry& m) const {
        std::string uuid;
        // The last ID_FS_UUID line of the udev record wins.
        if (auto data = readFile(at("run/udev/data") / ("b" + m.device()))) {
            for (const auto& line : splitLines(*data)) {
                if (startsWith(line, "E:ID_FS_UUID=")) {
                    uuid = line.substr(13);
                }
            }
        }
        if (uuid.empty()) {
            // Fallback: the by-uuid link whose target's file name equals the mount source's file
            // name, such as a relative target ending in sda1 for source /dev/sda1.
            const auto dev = fs::path(m.source).filename();
            std::error_code ec;
            for (const auto& name : sortedNames(at("dev/disk/by-uuid"))) {
                const auto target = fs::read_symlink(at("dev/disk/by-uuid") / name, ec);
                if (!ec && target.filename() == dev) {
                    uuid = name;
                    break;
                }
            }
        }
        std::string serial;
        // The first eight hex digits, upper-cased and with dashes dropped, form the serial:
        // "1a2b3c4d-5e6f-..." gives "1A2B3C4D" and the short form "abcd-1234" gives "ABCD1234".
        for (char c : uuid) {
            if (std::isxdigit(static_cast<unsigned char>(c)) && serial.size() < 8) {
                serial.push_back(text::upperAscii(c));
            }
        }
        if (serial.empty()) {
            return std::nullopt;
        }
        return serial;
    }

    std::optional<FsSpace> space(const std::string& point) const {
        // The hook receives the mount point as listed, without the root; statvfs gets the rooted
        // path. Free space uses f_bavail, the blocks available to unprivileged users.
        if (calls_.space) {
            return calls_.space(point);
        }
        struct statvfs st {};
        if (statvfs(at(point).c_str(), &st) != 0) {
            return std::nullopt;
        }
        return FsSpace{static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize,
                       static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize};
    }

    std::vector<Object> logicalDisks() {
        const auto text = readFile(at("proc/self/mountinfo"));
        if (!text) {
            return {};
        }
        static const std::set<std::string_view> skipped = {
            "squashfs", "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "overlay"};
        std::vector<sys::MountEntry> chosen;
        std::set<std::string> devices;
        for (const auto& m : sys::parseMountInfo(*text)) {
            // Kept mounts are block devices other than loop devices, or network file systems;
            // pseudo file systems, anything at or under /boot, and mounts whose root inside the
            // file system is not "/" are dropped.
            const bool block = startsWith(m.source, "/dev/") && !startsWith(m.source, "/dev/loop");
            const bool boot = m.mountPoint == "/boot" || startsWith(m.mountPoint, "/boot/");
            // Bind mounts of a sub-folder and second mounts of one device are the same disk.
            if ((!block && !sys::isNetworkFs(m.fsType)) || skipped.count(m.fsType) || boot ||
                m.root != "/" || devices.count(m.device())) {
                continue;
            }
            devices.insert(m.device());
            // "/" always moves to the front so it gets index 0 and so "C:"; the rest keep
            // mountinfo order.
            if (m.mountPoint == "/") {
                chosen.insert(chosen.begin(), m);
            } else {
                chosen.push_back(m);
            }
        }
        if (chosen.empty() || chosen.front().mountPoint != "/") {
            // Without "/" among them no mount may take "C:".
            chosen.insert(chosen.begin(), sys::MountEntry{});
        }
        std::vector<Object> out;
        for (size_t i = 0; i < chosen.size(); ++i) {
            const auto& m = chosen[i];
            const auto letter = driveLetter(i);
            // The empty placeholder entry has no mount point and is skipped, as is every mount
            // past the last letter: with "/", "/home" and a network share they become C:, D: and
            // E:, and with only "/data" it becomes D:.
            if (m.mountPoint.empty() || letter.empty()) {
                continue;
            }
            Object o = blankObject("Win32_LogicalDisk");
            o.set("DeviceID", letter);
            o.set("DriveType", static_cast<std::int64_t>(driveType(m)));
            o.set("FileSystem", m.fsType);
            o.set("VolumeName", m.mountPoint);
            if (auto s = space(m.mountPoint)) {
                o.set("Size", static_cast<std::int64_t>(s->total));
                o.set("FreeSpace", static_cast<std::int64_t>(s->free));
            }
            o.set("VolumeSerialNumber", textOrNull(volumeSerial(m)));
            out.push_back(std::move(o));
        }
        return out;
    }

    std::vector<Object> cdromDrives() {
        std::vector<Object> out;
        for (const auto& name : sortedNames(at("sys/block"))) {
            if (!startsWith(name, "sr")) {
                continue;
            }
            const auto dir = at("sys/block") / name / "device";
            const auto vendor = readValue(dir / "vendor");
            const auto model = readValue(dir / "model");
            Object o = blankObject("Win32_CDROMDrive");
            if (vendor || model) {
                // Trimming removes the joining space when only one of vendor and model exists;
                // with neither, Name stays null.
                o.set("Name", std::string(text::trimSpace((vendor ? *vendor : "") + " " +
                                                          (model ? *model : ""))));
            }
            o.set("Drive", "/dev/" + name);
            out.push_back(std::move(o));
        }
        return out;
    }

    // cls holds the 24-bit PCI class code: base class, subclass and programming interface in that
    // byte order.
    struct PciDevice {
        unsigned cls = 0;
        unsigned vendor = 0;
        unsigned device = 0;
    };

    std::optional<PciDevice> pciDevice(const fs::path& dir) const {
        const auto cls = hexValue(readValue(dir / "class"));
        const auto vendor = hexValue(readValue(dir / "vendor"));
        const auto device = hexValue(readValue(dir / "device"));
        // All three ids must read as hex or the directory is not treated as a PCI function.
        if (!cls || !vendor || !device) {
            return std::nullopt;
        }
        return PciDevice{*cls, *vendor, *device};
    }

    std::vector<PciDevice> pciOfClass(unsigned mask, std::initializer_list<unsigned> classes) {
        std::vector<PciDevice> out;
        for (const auto& name : sortedNames(at("sys/bus/pci/devices"))) {
            const auto d = pciDevice(at("sys/bus/pci/devices") / name);
            // The mask selects which bytes must match: with 0xFF0000 a 3D controller of class
            // 0x030200 masks to 0x030000 and counts as display, while 0xFFFF00 also compares the
            // subclass.
            if (d && std::find(classes.begin(), classes.end(), d->cls & mask) != classes.end()) {
                out.push_back(*d);
            }
        }
        return out;
    }

    std::vector<Object> pciDevices(std::string_view cls) {
        std::vector<Object> out;
        // Devices always come from the display base class; cls only names the class of the objects
        // built.
        for (const auto& d : pciOfClass(0xFF0000, {0x030000})) {
            Object o = blankObject(cls);
            const auto name = pciNames().name(d.vendor, d.device);
            o.set("Name", name);
            o.set("Description", name);
            o.set("Caption", name);
            out.push_back(std::move(o));
        }
        return out;
    }

    std::vector<Object> soundDevices() {
        std::vector<Object> out;
        // Audio (0x0401) and HD audio (0x0403) controllers.
        for (const auto& d : pciOfClass(0xFFFF00, {0x040100, 0x040300})) {
            Object o = blankObject("Win32_SoundDevice");
            const auto name = pciNames().name(d.vendor, d.device);
            o.set("Name", name);
            o.set("ProductName", name);
            out.push_back(std::move(o));
        }
        // Sound cards that are not PCI devices (USB audio) are known to ALSA only.
        if (auto cards = readFile(at("proc/asound/cards"))) {
            for (const auto& line : splitLines(*cards)) {
                // ALSA lines read like " 1 [Device ]: USB-Audio - USB Audio Device", and the text
                // after " - " becomes the name.
                const auto bracket = line.find("]: ");
                if (bracket == std::string::npos || line.find("USB-Audio") == std::string::npos) {
                    continue;
                }
                const auto dash = line.find(" - ", bracket);
                if (dash == std::string::npos) {
                    continue;
                }
                Object o = blankObject("Win32_SoundDevice");
                const auto name = std::string(text::trimSpace(line.substr(dash + 3)));
                o.set("Name", name);
                o.set("ProductName", name);
                out.push_back(std::move(o));
            }
        }
        return out;
    }

    std::vector<Object> networkAdapters() {
        std::vector<Object> out;
        const auto base = at("sys/class/net");
        for (const auto& name : sortedNames(base)) {
            const auto dir = base / name;
            std::error_code ec;
            // Interfaces without a device link, such as loopback or bridges, are skipped.
            if (!fs::exists(dir / "device", ec)) {
                continue;  // virtual interfaces have no device
            }
            Object o = blankObject("Win32_NetworkAdapter");
            // The PCI function of the adapter: the device itself or its parent (virtio).
            auto dev = fs::canonical(dir / "device", ec);
            std::optional<PciDevice> pci;
            if (!ec) {
                // When the resolved device directory has no PCI ids, as with a virtio device, its
                // parent is tried; without either, Name falls back to the interface name.
                pci = pciDevice(dev);
                if (!pci) {
                    pci = pciDevice(dev.parent_path());
                }
            }
            o.set("Name", pci ? pciNames().name(pci->vendor, pci->device) : name);
            o.set("NetConnectionID", name);
            if (auto mac = readValue(dir / "address")) {
                o.set("MACAddress", text::upperAscii(*mac));
            }
            // Type 1 is the kernel's Ethernet hardware type; other types leave AdapterType null.
            if (readValue(dir / "type") == "1") {
                o.set("AdapterType", std::string("Ethernet 802.3"));
            }
            // 2 connected, 7 media disconnected, 0 disconnected (interface down).
            const auto flags = hexValue(readValue(dir / "flags"));
            const auto oper = readValue(dir / "operstate");
            std::int64_t status = 0;
            // An operstate of up or a carrier of 1 means connected (2); otherwise bit 0 of flags,
            // the interface-up flag, gives media disconnected (7), and anything else stays 0.
            if (oper == "up" || readValue(dir / "carrier") == "1") {
                status = 2;
            } else if (flags && (*flags & 1) != 0) {
                status = 7;
            }
            o.set("NetConnectionStatus", status);
            out.push_back(std::move(o));
        }
        return out;
    }

    std::vector<Object> monitors() {
        std::vector<Object> out;
        const auto base = at("sys/class/drm");
        for (const auto& name : sortedNames(base)) {
            // Only connector entries, whose names contain a dash such as card0-HDMI-A-1, are
            // considered; the bare card directories are not, and a connector also needs status
            // connected and an EDID that parses.
            if (name.find('-') == std::string::npos ||
                readValue(base / name / "status") != "connected") {
                continue;
            }
            const auto edid = readFile(base / name / "edid");
            const auto info = edid ? parseEdid(*edid) : std::nullopt;
            if (!info) {
                continue;
            }
            std::string caption = info->name;
            // Without a name descriptor the caption is the PNP id and product in upper-case hex,
            // such as "ABC 1234".
            if (caption.empty()) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%s %04X", info->manufacturer.c_str(),
                              info->product);
                caption = buf;
            }
            Object o = blankObject("Win32_DesktopMonitor");
            o.set("Name", caption);
            o.set("Caption", caption);
            out.push_back(std::move(o));
        }
        return out;
    }

    std::vector<Object> inputDevices(std::string_view cls) {
        const auto text = readFile(at("proc/bus/input/devices"));
        if (!text) {
            return {};
        }
        const bool keyboards = cls == "Win32_Keyboard";
        std::vector<Object> out;
        std::string name;
        std::vector<std::string> handlers;
        std::optional<unsigned long> ev;
        auto flush = [&] {
            bool wanted = false;
            for (const auto& h : handlers) {
                // Bit 0x14 of the EV mask is the key-repeat event type: "B: EV=120013" has
                // 0x100000 set and counts, while a power button's "B: EV=3" does not.
                if (keyboards && h == "kbd") {
                    // Keys that repeat: a real keyboard, not a power button.
                    wanted = wanted || (ev && (*ev & (1UL << 0x14)) != 0);
                } else if (!keyboards && startsWith(h, "mouse")) {
                    wanted = true;
                }
            }
            if (wanted) {
                Object o = blankObject(cls);
                o.set("Name", name);
                o.set("Caption", name);
                out.push_back(std::move(o));
            }
            name.clear();
            handlers.clear();
            ev.reset();
        };
        // Each blank line closes a device block; the final flush handles a file that does not end
        // with a blank line.
        for (const auto& line : splitLines(*text)) {
            if (text::trimSpace(line).empty()) {
                flush();
            } else if (startsWith(line, "N: Name=")) {
                name = line.substr(8);
                if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                    name = name.substr(1, name.size() - 2);
                }
            } else if (startsWith(line, "H: Handlers=")) {
                handlers = splitBlanks(line.substr(12));
            } else if (startsWith(line, "B: EV=")) {
                try {
                    ev = std::stoul(line.substr(6), nullptr, 16);
                } catch (...) {
                }
            }
        }
        flush();
        return out;
    }

    std::string machine() const {
        // The kernel's arch file is tried before the hook and uname, so a rooted tree can describe
        // another machine; an empty string means unknown.
        if (auto arch = readValue(at("proc/sys/kernel/arch"))) {
            return *arch;
        }
        if (calls_.machine) {
            return calls_.machine();
        }
        struct utsname u {};
        return uname(&u) == 0 ? std::string(u.machine) : std::string();
    }

    std::string userName() const {
        if (calls_.userName) {
            return calls_.userName();
        }
        std::vector<char> buf(16384);
        struct passwd pw {};
        struct passwd* found = nullptr;
        // The 16 KiB buffer holds the passwd strings; a failed or empty lookup gives an empty
        // name, which leaves RegisteredUser null.
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) {
            return {};
        }
        std::string gecos = pw.pw_gecos ? pw.pw_gecos : "";
        // The GECOS field's first comma-separated part is the full name: "Full Name,,," gives
        // "Full Name", and an empty part falls back to the login name.
        gecos = std::string(text::trimSpace(gecos.substr(0, gecos.find(','))));
        return gecos.empty() ? std::string(pw.pw_name) : gecos;
    }

    std::vector<Object> operatingSystem() {
        auto release = readFile(at("etc/os-release"));
        if (!release) {
            release = readFile(at("usr/lib/os-release"));
        }
        const auto os = parseOsRelease(release.value_or(""));
        const auto value = [&](const char* key) -> Value {
            const auto it = os.find(key);
            if (it == os.end()) {
                return std::monostate{};
            }
            return it->second;
        };
        Object o = blankObject("Win32_OperatingSystem");
        // PRETTY_NAME is preferred, then NAME; with neither, Caption is null.
        o.set("Caption", os.count("PRETTY_NAME") ? value("PRETTY_NAME") : value("NAME"));
        o.set("Version", value("VERSION_ID"));
        o.set("BuildNumber", textOrNull(readValue(at("proc/sys/kernel/osrelease"))));
        const auto m = machine();
        if (!m.empty()) {
            // Any machine name containing 64, as x86_64, aarch64 or ppc64le do, or s390x, counts
            // as 64-bit; an unknown machine leaves OSArchitecture null.
            const bool wide = m.find("64") != std::string::npos || m == "s390x";
            o.set("OSArchitecture", std::string(wide ? "64-bit" : "32-bit"));
        }
        o.set("SerialNumber", textOrNull(readValue(at("etc/machine-id"))));
        const auto user = userName();
        if (!user.empty()) {
            o.set("RegisteredUser", user);
        }
        o.set("WindowsDirectory", std::string(kWindowsDirectory));
        // The installer log's birth time is tried first, then machine-id's; if neither stats,
        // InstallDate stays null.
        for (const char* record : {"var/log/installer", "etc/machine-id"}) {
            if (auto t = birthTime(at(record))) {
                o.set("InstallDate", wmiDateTime(*t));
                break;
            }
        }
        return {o};
    }

    fs::path root_;
    LinuxHostCalls calls_;
    // Filled on first use by smbios() and pciNames() and kept for the service's life.
    std::optional<SmbiosInfo> smbios_;
    std::optional<PciNames> pci_;
};

}  // namespace

std::string driveLetter(size_t index) {
    // Index 0 is "C:" and 23 is "Z:"; from 24 on there is no letter and the result is empty.
    if (index >= 24) {
        return {};
    }
    return std::string(1, static_cast<char>('C' + index)) + ":";
}

LinuxLocator::LinuxLocator(fs::path root, LinuxHostCalls calls)
    : root_(std::move(root)), calls_(std::move(calls)) {}

// The computer name is ignored; each call builds a fresh service, so its caches start empty.
std::unique_ptr<Service> LinuxLocator::ConnectServer(const std::string&) {
    return std::make_unique<LinuxService>(root_, calls_);
}

}  // namespace kvq::sysinfo

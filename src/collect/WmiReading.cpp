/*
 * Fills the hardware and operating-system rows of a card from the object queries, one class at a
 * time, with a progress step before each class. It then rebuilds the card's software list from the
 * registry uninstall keys. Sizes become hundredths of a unit printed with two decimals, and query
 * dates become day.month.year. ReadingOnce keeps a second reading from starting while one runs.
 */
#include "collect/WmiReading.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "collect/IpInfo.h"
#include "collect/SoftwareReading.h"
#include "collect/ThisMachine.h"
#include "platform/text/TextUtil.h"

namespace kvq::collect {

namespace {

// Binary units: 1073741824 bytes is 1024.00 in megabytes and 1.00 in gigabytes.
constexpr double kMegabyte = 1048576.0;
constexpr double kGigabyte = 1073741824.0;

// A property text read as a number: leading blanks skipped, the number up to the first other
// character, 0 when there is none.
double numberOf(std::string_view s) {
    // strtod needs a terminated string, so the view is copied first. Trailing text after the
    // number is ignored.
    const std::string text(s);
    return std::strtod(text.c_str(), nullptr);
}

// Hundredths of a size in a unit, rounded half away from zero.
long long hundredths(std::string_view propertyText, double unit) {
    // Example: a capacity of 1073741824 with kMegabyte gives 1024 × 100 = 102400.
    return std::llround(numberOf(propertyText) / unit * 100.0);
}

std::string twoDecimals(long long cents) {
    char buf[64];
    // The whole part carries the sign and the remainder is printed unsigned, so -150 gives
    // "-1.50". With a zero whole part the minus is added by hand, so -5 gives "-0.05".
    const long long whole = cents / 100;
    const long long part = std::llabs(cents % 100);
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", (cents < 0 && whole == 0) ? "-" : "", whole,
                  part);
    return buf;
}

// The card rows of one section, addressed from 1; rows the dictionary lacks are not written.
class Rows {
  public:
    explicit Rows(std::vector<CardRow>& rows) : rows_(rows) {}
    void set(size_t n, std::string v) {
        // Row n is stored at index n - 1. An n of 0 or past the dictionary's rows is dropped
        // silently, which lets WMIINFO carry on after its warning.
        if (n >= 1 && n <= rows_.size()) {
            rows_[n - 1].value = std::move(v);
        }
    }
    void append(size_t n, std::string_view v) {
        if (n >= 1 && n <= rows_.size()) {
            rows_[n - 1].value += v;
        }
    }

  private:
    std::vector<CardRow>& rows_;
};

}  // namespace

// Takes the first 8 characters as yyyymmdd and returns dd.mm.yyyy, counting characters rather than
// bytes. A shorter text gives short or overlapping parts instead of failing, and an empty one
// gives "..".
std::string DATEWMI(std::string_view t) {
    const std::string s = text::left(t, 8);
    const size_t n = text::charLength(s);
    const std::string year = text::left(s, 4);
    const std::string last4 = n > 4 ? text::mid(s, n - 4) : s;
    const size_t m = text::charLength(last4);
    const std::string month = text::left(last4, 2);
    const std::string day = m > 2 ? text::mid(last4, m - 2) : last4;
    return day + "." + month + "." + year;
}

// Example: 500107862016 bytes in gigabytes is 46576.17 hundredths, rounded to 46576, giving
// "465.76".
std::string sizeText(std::string_view propertyText, double unit) {
    return twoDecimals(hundredths(propertyText, unit));
}

void WMIINFO(Context& ctx, CardState& card, const std::string& computer,
             const ReadingProgress& progress) {
    useThisMachine(ctx);
    // Missing rows are only reported, and only when a dialog service exists. The reading still
    // runs, and Rows drops writes to the missing rows.
    if (card.ACOMPDATA.size() < kHardwareRows || card.ACOMPOS.size() < kSystemRows) {
        if (ctx.dialogs) {
            ctx.dialogs->stop(
                ctx.CNAMEAPP,
                "В словаре колонок не хватает строк карточки: оборудование " +
                    std::to_string(card.ACOMPDATA.size()) + " из " + std::to_string(kHardwareRows) +
                    ", операционная система " + std::to_string(card.ACOMPOS.size()) + " из " +
                    std::to_string(kSystemRows) + ".\nЗначения для недостающих строк не записаны.");
        }
    }
    Rows hw(card.ACOMPDATA);
    Rows os(card.ACOMPOS);
    // progress may be empty, in which case the bar is not updated.
    const auto step = [&](int bar) {
        if (progress) {
            progress(bar);
        }
    };

    // One connection serves every query of the reading. architectureKnown decides whether
    // OSArchitecture is read at all.
    auto service = ctx.wmi->ConnectServer(computer);
    const bool architectureKnown = ctx.wmi->architectureKnown();
    std::string architecture;
    const auto query = [&](const char* cls) {
        return service->ExecQuery(std::string("SELECT * FROM ") + cls);
    };
    const auto text = [](const sysinfo::Object& o, const char* prop) {
        return sysinfo::propertyText(o.get(prop));
    };

    step(1);
    std::string systemMemory;  // bytes, for when no memory module can be read
    // Each object overwrites the rows set before, so the last computer-system object wins.
    // systemMemory is kept for the memory fallback of step 6.
    for (const auto& o : query("Win32_ComputerSystem")) {
        systemMemory = text(o, "TotalPhysicalMemory");
        hw.set(1, text::trim(text(o, "Manufacturer")));
        os.set(8, computer);
        os.set(9, text(o, "Domain"));
    }
    // Row 10 is set even when the query returns no computer-system object.
    os.set(10, IPINFO(*ctx.network));

    step(2);
    for (const auto& o : query("Win32_BIOS")) {
        // append keeps the row's existing text, so appended rows get one entry per object, while
        // rows filled by set keep only the last object's value.
        hw.append(2, text(o, "Name") + " " + text(o, "Version") + " ( " +
                         DATEWMI(text(o, "ReleaseDate")) + ")");
    }

    step(3);
    for (const auto& o : query("Win32_BaseBoard")) {
        hw.append(3, text(o, "Manufacturer") + " " + text(o, "Product"));
    }

    step(4);
    {
        // With devices found, the text ends in ", )". With none it reads " (On Board Device: )".
        std::string devices = " (On Board Device: ";
        for (const auto& o : query("Win32_OnBoardDevice")) {
            std::string d = text(o, "Description");
            d = text::removeAll(d, "Onboard");
            devices += d + ", ";
        }
        hw.append(3, devices + ")");
    }

    step(5);
    for (const auto& o : query("Win32_Processor")) {
        hw.append(4, text(o, "Name") + " ");
    }

    step(6);
    {
        long long total = 0;
        std::string modules;
        for (const auto& o : query("Win32_PhysicalMemory")) {
            // Each module's size is rounded to hundredths of a megabyte before summing, so the
            // total equals the sum of the listed sizes.
            const long long size = hundredths(text(o, "Capacity"), kMegabyte);
            total += size;
            modules += text(o, "DeviceLocator") + "-" + twoDecimals(size) + "  ";
        }
        // With no modules and no system total, the row reads "0  ( )".
        std::string objects = modules.empty() ? std::string("0") : twoDecimals(total);
        if (modules.empty() && !systemMemory.empty()) {
            // No module readable (firmware tables need root): the system's total, no modules.
            objects = twoDecimals(hundredths(systemMemory, kMegabyte));
        }
        hw.set(5, objects + "  ( " + modules + ")");
    }

    step(7);
    {
        std::string disks;
        for (const auto& o : query("Win32_DiskDrive")) {
            disks += text(o, "Model") + " - " + sizeText(text(o, "Size"), kGigabyte) + "Gb   ";
        }
        hw.set(6, disks);
    }

    step(8);
    {
        std::string volumes;
        for (const auto& o : query("Win32_LogicalDisk")) {
            // Only DriveType 3 entries are listed. driveItems finds drives in this row by a letter
            // followed by ":(", so DeviceID must come directly before "(".
            if (text(o, "DriveType") != "3") {
                continue;
            }
            volumes += text(o, "DeviceID") + "(" + text(o, "FileSystem") +
                       " Tot:" + sizeText(text(o, "Size"), kGigabyte) +
                       " Free:" + sizeText(text(o, "FreeSpace"), kGigabyte) +
                       " S/N:" + text(o, "VolumeSerialNumber") + ")  ";
        }
        hw.set(7, volumes);
    }

    step(9);
    for (const auto& o : query("Win32_CDROMDrive")) {
        hw.append(8, text(o, "Name") + "  ");
    }

    step(10);
    for (const auto& o : query("Win32_VideoController")) {
        hw.append(9, text(o, "Description") + "  ");
    }

    step(11);
    for (const auto& o : query("Win32_SoundDevice")) {
        hw.append(10, text(o, "ProductName"));
    }

    step(12);
    for (const auto& o : query("Win32_NetworkAdapter")) {
        const auto type = text(o, "AdapterType");
        // Adapters with a blank type, or with a connection status that is not a positive number,
        // are skipped.
        if (type.find_first_not_of(" \t\r\n") == std::string::npos ||
            numberOf(text(o, "NetConnectionStatus")) <= 0) {
            continue;
        }
        hw.append(11, text(o, "Name") + " MAC " + text(o, "MACAddress") + "  ");
    }

    step(13);
    for (const auto& o : query("Win32_DesktopMonitor")) {
        hw.append(12, text(o, "Caption"));
    }

    step(14);
    for (const auto& o : query("Win32_Keyboard")) {
        hw.append(13, text(o, "Caption"));
    }

    step(15);
    for (const auto& o : query("Win32_PointingDevice")) {
        hw.append(14, text(o, "Name") + "  ");
    }

    step(15);
    for (const auto& o : query("Win32_OperatingSystem")) {
        // Without architectureKnown the architecture stays empty, the caption shows " () ", and
        // the 32-bit uninstall key is not read.
        if (architectureKnown) {
            architecture = text(o, "OSArchitecture");
        }
        os.set(1, text(o, "Caption") + " (" + architecture + ") " + text(o, "CSDVersion"));
        os.set(2, text(o, "Version") + " " + text(o, "BuildNumber"));
        os.set(3, text(o, "SerialNumber"));
        os.set(4, text(o, "RegisteredUser"));
        os.set(5, text(o, "WindowsDirectory"));
        os.set(6, DATEWMI(text(o, "InstallDate")));
    }

    step(16);
    // The software list is rebuilt from scratch. The second READSOFT call skips names the first
    // one added, because READSOFT checks the whole list.
    card.ASOFT.clear();
    READSOFT(ctx, card.ASOFT, registry::kUninstallKey);
    if (architecture.find("64") != std::string::npos) {
        READSOFT(ctx, card.ASOFT, registry::kUninstallKey32);
    }
}

bool ReadingOnce::run(Context& ctx, CardState& card, const std::string& computer,
                      const ReadingProgress& progress) {
    // A nested call made while a reading runs returns false and leaves the card untouched.
    if (running_) {
        return false;
    }
    // Reset clears the flag whenever run leaves, including when WMIINFO throws, so a failed
    // reading does not block the next one.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{running_};
    running_ = true;
    WMIINFO(ctx, card, computer, progress);
    return true;
}

}  // namespace kvq::collect

/*
 * Builds a filled installation on disk for benchmarks and caches where it lies. sampleInstallation
 * looks up the (computers, programs, spread) key under a lock and, on a miss, calls generate.
 * generate writes the shipped tables, then fills the reference lists, equipment types and models,
 * computers with their programs, devices and service records, in that order. The narrow spread
 * draws from Seed into small ranges, and the realistic one draws from Draw through LongTail's 1/k
 * weights; both spreads use Seed for devices and service records. Every generator starts from a
 * fixed seed, so the same arguments always give the same tables.
 */
#include "support/SampleInstallation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/text/TextUtil.h"
#include "shell/ShippedTables.h"
#include "support/BenchFolder.h"

namespace kvq::bench {

namespace {

namespace fs = std::filesystem;

// Also the floor for each list under the realistic spread (see listsFor), and the range the narrow
// computers draw their cabinet, person and licence codes from.
constexpr int kListEntries = 40;  // SCAB, SOTL, SLIC at least
constexpr int kDeviceTypes = 12;
constexpr int kModelsPerType = 4;
constexpr int kWorkKinds = 10;

// Zero-pads n to four digits, so 7 gives "0007" and 123 gives "0123"; n needs at most four digits,
// which the list sizes and the clamps in listsFor keep.
std::string code(int n) {
    std::string s = std::to_string(n);
    return std::string(4 - s.size(), '0') + s;
}

// The same pseudo-random sequence on every run.
struct Seed {
    uint32_t value;
    // Each call advances value and returns it, so two Seeds with the same start give the same
    // sequence; callers shift the result right before taking a remainder, so they use its higher
    // bits.
    uint32_t next() { return value = value * 1103515245u + 12345u; }
};

void fillList(dbf::Workspace& ws, const fs::path& data, const char* file, const char* alias,
              int entries) {
    // Appends `entries` records with IDs from "0001" upward while names count down, so ID "0001"
    // of 40 is named "... entry 40" and ID order differs from name order.
    auto& t = ws.open(data / file, alias);
    for (int i = 1; i <= entries; ++i) {
        t.appendBlank();
        t.set("ID_", code(i));
        t.set("NAME_", std::string(alias) + " entry " + std::to_string(entries + 1 - i));
    }
}

struct Model {
    std::string type;
    std::string code;
    std::string name;  // type name + " " + model name, as a service record names a device
};

// Returns one Model per DOPM record in the order written, and addDevices picks from this vector by
// index.
std::vector<Model> fillEquipmentLists(dbf::Workspace& ws, const fs::path& data) {
    auto& types = ws.open(data / "dopt.dbf", "DOPT");
    auto& models = ws.open(data / "dopm.dbf", "DOPM");
    std::vector<Model> out;
    for (int t = 1; t <= kDeviceTypes; ++t) {
        const std::string typeName = "Type " + std::to_string(t);
        types.appendBlank();
        types.set("ID_", code(t));
        types.set("NAME_", typeName);
        for (int m = 1; m <= kModelsPerType; ++m) {
            // Model ids run on across types: type 2's first model is (2-1)*4+1 = 5, code "0005".
            const int id = (t - 1) * kModelsPerType + m;
            const std::string modelName = "Model " + std::to_string(id);
            models.appendBlank();
            models.set("ID_", code(id));
            models.set("ID_T", code(t));
            models.set("NAME_", modelName);
            out.push_back({code(t), code(id), typeName + " " + modelName});
        }
    }
    return out;
}

struct Computer {
    std::string id;
    std::string block;
    std::string inv;
    std::string cabinet;
    std::string person;
};

// The old narrow data: at most 1,000 values a field, 900 program names, one licence code.
void addComputersAndSoftwareNarrow(dbf::Workspace& ws, const fs::path& data, int computers,
                                   int programsEach, std::vector<Computer>& out) {
    auto& comp = ws.open(data / "comp.dbf", "COMP");
    auto& soft = ws.open(data / "soft.dbf", "SOFT");
    // Fixed start, so every run writes the same narrow data.
    Seed seed{2024};
    for (int c = 0; c < computers; ++c) {
        // One draw serves all of this computer's fields, each taking other bits of it by a
        // different shift.
        const uint32_t s = seed.next();
        Computer k;
        k.id = "c4" + std::to_string(100000000 + c);
        k.inv = "INV-" + std::to_string((s >> 4) % 100000);
        k.cabinet = code(1 + (s >> 12) % kListEntries);
        k.person = code(1 + (s >> 16) % kListEntries);
        comp.appendBlank();
        comp.set("ID_", k.id);
        for (const auto& row : shell::shippedDictionary()) {
            // Every dictionary field gets its label plus one number from 0..999, the same number
            // for all fields of this computer.
            comp.set(row.field, row.name + " " + std::to_string((s >> 8) % 1000));
        }
        comp.set("INV_N", k.inv);
        comp.set("CABIN_", k.cabinet);
        comp.set("OTV_L", k.person);
        comp.set("OS_LIC", code(1 + (s >> 20) % kListEntries));
        comp.set("COUNT_", 1.0);
        comp.set("M_", 1.0);
        // Read back from the record after the loop above set it, then trimmed; the service records
        // use it as the computer's name.
        k.block = text::trim(comp.getString("S_BLOK"));
        for (int p = 0; p < programsEach; ++p) {
            soft.appendBlank();
            soft.set("ID_COMP", k.id);
            // Names come from 900 numbers, so a program can repeat within one computer; 7919 moves
            // the number on for each program.
            soft.set("NAME_", "Program " + std::to_string((s + p * 7919u) % 900));
            soft.set("PUBLISH_", std::string("Publisher"));
            soft.set("ID_LIC", std::string("0000"));
            soft.set("DATE_", dbf::Date{2023, 1 + p % 12, 1 + p % 28});
            soft.set("PATH_", "/usr/share/doc/program-" + std::to_string(p));
            soft.set("COUNT_", 1.0);
        }
        out.push_back(std::move(k));
    }
}

// A fixed sequence from a generator whose output the language fixes.
class Draw {
  public:
    explicit Draw(uint32_t seed) : gen_(seed) {}
    // In [0, n).
    int below(int n) {
        // Takes the high 32 bits of the 64-bit product instead of a remainder: a draw of 2^31 with
        // n = 100 gives 50, and n = 0 gives 0.
        return static_cast<int>((static_cast<uint64_t>(gen_()) * static_cast<uint64_t>(n)) >> 32);
    }
    // chance(30) is true when the draw falls in 0..29, which is 30 of the 100 outcomes.
    bool chance(int percent) { return below(100) < percent; }
    // In [0, 1).
    double unit() { return static_cast<double>(gen_()) / 4294967296.0; }

  private:
    std::mt19937 gen_;
};

// Zipf-like choice from a pool: the k-th value weighs 1/k, so a few values are everywhere and
// most appear once or twice.
class LongTail {
  public:
    explicit LongTail(int pool) {
        cumulative_.reserve(static_cast<size_t>(pool));
        double sum = 0;
        for (int k = 1; k <= pool; ++k) {
            // cumulative_[k-1] holds 1 + 1/2 + ... + 1/k; for a pool of 3 that is 1, 1.5 and
            // 1.833. pool must be at least 1, because pick reads back().
            sum += 1.0 / k;
            cumulative_.push_back(sum);
        }
    }
    // In [0, pool).
    int pick(Draw& draw) const {
        // Scales a uniform draw over the whole sum and finds the first cumulative value not below
        // it. With a pool of 3, u up to 1 picks 0 (about 55 %), u up to 1.5 picks 1 (27 %), and
        // the rest picks 2 (18 %). The min keeps the index inside the pool if rounding puts u past
        // the last sum.
        const double u = draw.unit() * cumulative_.back();
        const auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), u);
        return static_cast<int>(
            std::min<ptrdiff_t>(it - cumulative_.begin(), std::ssize(cumulative_) - 1));
    }

  private:
    std::vector<double> cumulative_;
};

// Text date DD.MM.YYYY with the day in 1..28, so every month has it, and the year in fromYear ..
// fromYear + years - 1; the day is drawn before the month.
std::string date(Draw& draw, int fromYear, int years) {
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return two(1 + draw.below(28)) + "." + two(1 + draw.below(12)) + "." +
           std::to_string(fromYear + draw.below(years));
}

// How many values each COMP field takes across the installation: 0 for one of its own per
// computer, else the size of the pool its values come from by a long tail.
int poolOf(std::string_view field, int computers) {
    struct Pool {
        std::string_view field;
        int size;
    };
    // Fixed pool sizes that do not depend on the number of computers.
    static constexpr Pool kFixed[] = {
        {"MANUFACT", 60}, {"MEMORY_", 40},   {"CDROM_", 300},   {"VIDEO_", 600},
        {"SOUND_", 250},  {"MONITOR_", 900}, {"KEYBOARD", 120}, {"MOUSE_", 150},
        {"CPU_", 900},    {"OS_DIR", 6},     {"DOMAIN_", 25},
    };
    for (const Pool& p : kFixed) {
        if (p.field == field) {
            return p.size;
        }
    }
    // Pools that grow with the installation but never drop below 50: 10,000 computers give 5,000
    // operating system names.
    if (field == "OS_NAME") {
        return std::max(50, computers / 2);
    }
    // At 10,000 computers each of these four fields draws from 2,000 values.
    if (field == "OS_VER" || field == "BIOS_" || field == "MBOARD" || field == "S_BLOK") {
        return std::max(50, computers / 5);
    }
    // Any other field, including one not listed here, gets its own value per computer (the
    // computer's index).
    return 0;
}

// Counts of the reference lists that grow with the installation.
struct Lists {
    int cabinets;
    int persons;
    int licences;
};

// 10,000 computers give 500 cabinets, 2,500 persons and 2,000 licences; 500 computers give 40
// cabinets (25 clamped up), 125 persons and 100 licences.
Lists listsFor(Spread spread, int computers) {
    if (spread == Spread::Narrow) {
        return {kListEntries, kListEntries, kListEntries};
    }
    // Codes have four digits; licences stop short of that to leave codes of removed kinds.
    return {std::clamp(computers / 20, kListEntries, 9999),
            std::clamp(computers / 4, kListEntries, 9999),
            std::clamp(computers / 5, kListEntries, 9000)};
}

// The same n always gives the same name. One n in three takes the Cyrillic prefix, the word cycles
// through eight, and rare names get a version: n = 5013, not common, gives "Программа 5013 Runtime
// 16.3".
std::string programName(int n, bool common) {
    static constexpr const char* kWords[] = {"Редактор", "Viewer",  "Клиент", "Tools",
                                             "Драйвер",  "Runtime", "Сервис", "Studio"};
    return std::string(n % 3 == 0 ? "Программа " : "Program ") + std::to_string(n) + " " +
           kWords[n % 8] +
           (common ? "" : " " + std::to_string(1 + n % 17) + "." + std::to_string(n % 10));
}

// Field values from long tails, names of their own where a real computer has them; programs
// distinct within a computer, a few hundred common ones and a tail that grows with the number
// of computers (about 100,000 names at 10,000 computers with 30 programs); licence codes
// mostly "0000" and empty, the rest spread over the whole licence list and some removed kinds.
void addComputersAndSoftware(dbf::Workspace& ws, const fs::path& data, int computers,
                             int programsEach, const Lists& lists, std::vector<Computer>& out) {
    auto& comp = ws.open(data / "comp.dbf", "COMP");
    auto& soft = ws.open(data / "soft.dbf", "SOFT");
    Draw draw{2024};
    // Builds one LongTail per dictionary field that has a pool; fields without a pool get no
    // entry, which is how the loop below tells own-value fields apart.
    std::map<std::string_view, LongTail> tails;
    for (const auto& row : shell::shippedDictionary()) {
        if (const int pool = poolOf(row.field, computers); pool > 0) {
            tails.emplace(row.field, LongTail(pool));
        }
    }
    // Licence picks favour the first entries of SLIC, and common program picks favour the lowest
    // of the numbers 0..4999.
    const LongTail licences(lists.licences);
    const LongTail common(5000);
    // Rare program numbers start at 5000, past the common ones, so a common name and a rare name
    // never share a number; 10,000 computers with 30 programs give a pool of 300,000.
    const int tailPool = std::max(1000, computers * programsEach);
    std::unordered_set<int> chosen;
    for (int c = 0; c < computers; ++c) {
        Computer k;
        k.id = "c4" + std::to_string(100000000 + c);
        // Inventory numbers, network names and addresses all follow c, so each computer's values
        // differ from every other's.
        k.inv = "ИНВ-" + std::to_string(100000 + c);
        k.cabinet = code(1 + draw.below(lists.cabinets));
        k.person = code(1 + draw.below(lists.persons));
        comp.appendBlank();
        comp.set("ID_", k.id);
        // Draws are made in dictionary order, so adding or reordering dictionary rows changes
        // every later draw.
        for (const auto& row : shell::shippedDictionary()) {
            const auto tail = tails.find(row.field);
            const std::string n =
                tail == tails.end() ? std::to_string(c) : std::to_string(tail->second.pick(draw));
            comp.set(row.field, row.name + " " + n);
        }
        comp.set("COMP_NAME", "WS-" + std::to_string(10000 + c));
        // c = 300 gives 10.0.1.44.
        comp.set("IP_ADDR", "10." + std::to_string(c >> 16) + "." + std::to_string((c >> 8) & 255) +
                                "." + std::to_string(c & 255));
        comp.set("OS_DATE", date(draw, 2015, 10));
        comp.set("D_VVOD", date(draw, 2012, 12));
        comp.set("D_READ", date(draw, 2023, 2));
        comp.set("INV_N", k.inv);
        comp.set("CABIN_", k.cabinet);
        comp.set("OTV_L", k.person);
        // 30 % of computers take "0000"; the rest take a licence from the long tail, counting
        // codes from 1.
        comp.set("OS_LIC", draw.chance(30) ? std::string("0000") : code(1 + licences.pick(draw)));
        comp.set("COUNT_", 1.0);
        comp.set("M_", 0.0);  // every opening of the tables clears the marks
        k.block = text::trim(comp.getString("S_BLOK"));
        // Cleared for each computer, because names only need to be distinct within one computer.
        chosen.clear();
        // Draws until programsEach distinct numbers are found; a repeat is skipped before anything
        // is written, but the draws it used still advance the sequence.
        while (static_cast<int>(chosen.size()) < programsEach) {
            const bool isCommon = draw.chance(60);
            const int n = isCommon ? common.pick(draw) : 5000 + draw.below(tailPool);
            if (!chosen.insert(n).second) {
                continue;
            }
            const std::string name = programName(n, isCommon);
            soft.appendBlank();
            soft.set("ID_COMP", k.id);
            soft.set("NAME_", name);
            // Common programs spread over 400 publishers and rare ones over 20,000.
            soft.set("PUBLISH_", "Издатель " + std::to_string(n % (isCommon ? 400 : 20000)));
            // Out of 100, 0..69 give "0000", 70..79 an empty code, 80..97 a code from the licence
            // list, and 98..99 a code past its end. With 2,000 licences those last codes are
            // 2001..2050, which SLIC does not hold.
            const int l = draw.below(100);
            soft.set("ID_LIC", l < 70   ? std::string("0000")
                               : l < 80 ? std::string()
                               : l < 98 ? code(1 + licences.pick(draw))
                                        : code(lists.licences + 1 + draw.below(50)));
            soft.set("DATE_",
                     dbf::Date{2015 + draw.below(10), 1 + draw.below(12), 1 + draw.below(28)});
            soft.set("PATH_", "C:\\Program Files\\" + name);
            soft.set("COUNT_", 1.0);
        }
        out.push_back(std::move(k));
    }
}

struct Device {
    std::string id;
    std::string type;
    std::string name;
    std::string inv;
};

// Device ids and inventory numbers follow the running count n, while supplier and date take
// different bits of one draw s; comp is empty for a standalone device.
void addDevice(dbf::Table& dopo, int n, const Model& model, uint32_t s, const std::string& comp,
               const std::string& cabinet, const std::string& person, std::vector<Device>& out) {
    Device d;
    d.id = "d" + std::to_string(1000000000 + n);
    d.type = model.type;
    d.name = model.name;
    d.inv = "DEV-" + std::to_string(n);
    dopo.appendBlank();
    dopo.set("ID_DEV", d.id);
    dopo.set("M_", 0.0);
    dopo.set("ID_T", model.type);
    dopo.set("ID_M", model.code);
    dopo.set("INV_N", d.inv);
    dopo.set("POST_", "Supplier " + std::to_string(1 + (s >> 9) % 20));
    dopo.set("DATE_",
             dbf::Date{2020 + static_cast<int>((s >> 5) % 5), 1 + static_cast<int>((s >> 11) % 12),
                       1 + static_cast<int>((s >> 17) % 28)});
    dopo.set("CABIN_", cabinet);
    dopo.set("OTV_L", person);
    dopo.set("ID_COMP", comp);
    dopo.set("COUNT_", 1.0);
    out.push_back(std::move(d));
}

// Realistic: four computers in ten have devices of their own (a printer, a scanner...), one of
// them two; one device in ten computers stands alone in some cabinet: 0.6 devices a computer.
// Narrow: most computers have one to three devices, one device in five computers stands alone.
std::vector<Device> addDevices(dbf::Workspace& ws, const fs::path& data,
                               const std::vector<Computer>& computers,
                               const std::vector<Model>& models, const Lists& lists,
                               Spread spread) {
    auto& dopo = ws.open(data / "dopo.dbf", "DOPO");
    std::vector<Device> out;
    // A Seed of its own, so the devices do not depend on how many draws the computer generator
    // used.
    Seed seed{1703};
    int n = 0;
    const bool narrow = spread == Spread::Narrow;
    for (size_t c = 0; c < computers.size(); ++c) {
        const Computer& k = computers[c];
        // Realistic: draw % 10 of 0..5 gives no device, 6..8 gives one and 9 gives two, 0.5 a
        // computer; the standalone device on every tenth computer brings this to 0.6. Narrow: 0 to
        // 3 devices.
        const int draw = static_cast<int>(seed.next() >> 13);
        const int count = narrow ? draw % 4 : (draw % 10 < 6 ? 0 : draw % 10 < 9 ? 1 : 2);
        for (int i = 0; i < count; ++i) {
            const uint32_t s = seed.next();
            // Picks a model by index and hands down the computer's id, cabinet and person.
            addDevice(dopo, ++n, models[(s >> 7) % models.size()], s, k.id, k.cabinet, k.person,
                      out);
        }
        // After computers 9, 19, 29... (narrow: 4, 9, 14...) comes a device with no computer,
        // placed in a drawn cabinet with a drawn person.
        if (c % (narrow ? 5 : 10) == (narrow ? 4 : 9)) {
            const uint32_t s = seed.next();
            addDevice(dopo, ++n, models[(s >> 7) % models.size()], s, "",
                      code(1 + (s >> 12) % static_cast<uint32_t>(lists.cabinets)),
                      code(1 + (s >> 16) % static_cast<uint32_t>(lists.persons)), out);
        }
    }
    return out;
}

// One draw per record: about two records in three go to one of 8 engineers (ISP_TYPE 1), the rest
// to one of 4 repair firms (ISP_TYPE 2). The work kind is one of the 10 SSRVC codes.
void addService(dbf::Table& srvc, Seed& seed, const std::string& type, const std::string& object,
                const std::string& name, const std::string& inv) {
    const uint32_t s = seed.next();
    const bool inHouse = (s >> 10) % 3 != 0;
    srvc.appendBlank();
    srvc.set("ID_T", type);
    srvc.set("ID_COMP", object);
    srvc.set("NAME_", name);
    srvc.set("INV_N", inv);
    srvc.set("DATE_",
             dbf::Date{2023 + static_cast<int>((s >> 6) % 2), 1 + static_cast<int>((s >> 12) % 12),
                       1 + static_cast<int>((s >> 18) % 28)});
    srvc.set("ID_SRVC", code(1 + (s >> 4) % kWorkKinds));
    srvc.set("ISP_TYPE", inHouse ? 1.0 : 2.0);
    srvc.set("ISP_", inHouse ? "Engineer " + std::to_string(1 + (s >> 20) % 8)
                             : "Repair firm " + std::to_string(1 + (s >> 20) % 4));
    srvc.set("DESCR_", "Work " + std::to_string((s >> 8) % 500));
    srvc.set("COUNT_", 1.0);
}

// Service records keep the object's name and inventory number as they were when saved.
// Realistic: two or three works a computer (2.5 on average), one a device; narrow: two a
// computer, one a device.
void addServiceRecords(dbf::Workspace& ws, const fs::path& data,
                       const std::vector<Computer>& computers, const std::vector<Device>& devices,
                       Spread spread) {
    auto& srvc = ws.open(data / "srvc.dbf", "SRVC");
    Seed seed{1811};
    for (size_t c = 0; c < computers.size(); ++c) {
        const Computer& k = computers[c];
        // Realistic: 2 works for even c and 3 for odd, 2.5 on average; because one seed is shared,
        // the order of the records fixes every value.
        const int works = spread == Spread::Narrow ? 2 : 2 + static_cast<int>(c % 2);
        for (int i = 0; i < works; ++i)
            addService(srvc, seed, "9999", k.id, k.block, k.inv);
    }
    for (const Device& d : devices)
        addService(srvc, seed, d.type, d.id, d.name, d.inv);
}

// The order matters: list sizes are fixed before the lists are filled and before computers draw
// codes from them, devices need the computers' ids, cabinets and persons, and service records need
// both.
void generate(const fs::path& app, int computers, int programsEach, Spread spread) {
    const fs::path data = app / "DATA";
    // The shipped tables and ini.dbf are written first; the later steps append to the tables they
    // open.
    shell::writeShippedData(data);
    shell::writeShippedIni(app / "ini.dbf");
    dbf::Workspace ws;
    const Lists lists = listsFor(spread, computers);
    fillList(ws, data, "scab.dbf", "SCAB", lists.cabinets);
    fillList(ws, data, "sotl.dbf", "SOTL", lists.persons);
    fillList(ws, data, "slic.dbf", "SLIC", lists.licences);
    fillList(ws, data, "ssrvc.dbf", "SSRVC", kWorkKinds);
    const std::vector<Model> models = fillEquipmentLists(ws, data);
    std::vector<Computer> comps;
    if (spread == Spread::Narrow) {
        addComputersAndSoftwareNarrow(ws, data, computers, programsEach, comps);
    } else {
        addComputersAndSoftware(ws, data, computers, programsEach, lists, comps);
    }
    const std::vector<Device> devices = addDevices(ws, data, comps, models, lists, spread);
    addServiceRecords(ws, data, comps, devices, spread);
    ws.closeAll();
}

}  // namespace

const fs::path& sampleInstallation(int computers, int programsEach, Spread spread) {
    // All three statics are shared by every caller; the lock serialises lookups and generation, so
    // two threads never build the same folder at once.
    static std::mutex mutex;
    static std::map<std::tuple<int, int, Spread>, fs::path> paths;
    static std::vector<std::unique_ptr<Folder>> made;
    const std::lock_guard lock(mutex);
    // operator[] inserts an empty path for a new key, and it stays empty if generation throws, so
    // the next call tries again. The returned reference points into the map, whose nodes do not
    // move.
    fs::path& path = paths[{computers, programsEach, spread}];
    if (!path.empty()) {
        return path;
    }
    if (const char* kept = std::getenv("KVQ_BENCH_SAMPLES"); kept != nullptr && *kept != '\0') {
        // Made once into the folder and kept there for the next runs: the one of 100,000
        // computers takes minutes to make. A folder without its mark was left half made.
        const fs::path folder =
            fs::path(kept) /
            ("sample-" + std::to_string(computers) + "-" + std::to_string(programsEach) +
             (spread == Spread::Narrow ? "-narrow" : "-realistic"));
        const fs::path mark = folder / "made";
        // The mark is written only after generate returns, so a folder without it is wiped and
        // made anew.
        if (!fs::exists(mark)) {
            fs::remove_all(folder);
            generate(folder, computers, programsEach, spread);
            std::ofstream(mark) << "made\n";
        }
        path = folder;
        return path;
    }
    // Kept in `made` for the life of the process, so its folder outlives this call.
    auto f = std::make_unique<Folder>("kvq-bench-install");
    generate(f->path(), computers, programsEach, spread);
    path = f->path();
    made.push_back(std::move(f));
    return path;
}

}  // namespace kvq::bench

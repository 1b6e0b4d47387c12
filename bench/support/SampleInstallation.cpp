#include "support/SampleInstallation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/Workspace.h"
#include "platform/text/TextUtil.h"
#include "shell/ShippedTables.h"
#include "support/BenchFolder.h"

namespace kvq::bench {

namespace {

namespace fs = std::filesystem;

constexpr int kListEntries = 40;  // SCAB, SOTL, SLIC
constexpr int kDeviceTypes = 12;
constexpr int kModelsPerType = 4;
constexpr int kWorkKinds = 10;

std::string code(int n) {
    std::string s = std::to_string(n);
    return std::string(4 - s.size(), '0') + s;
}

// The same pseudo-random sequence on every run.
struct Seed {
    uint32_t value;
    uint32_t next() { return value = value * 1103515245u + 12345u; }
};

void fillList(dbf::Workspace& ws, const fs::path& data, const char* file, const char* alias,
              int entries) {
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

void addComputersAndSoftware(dbf::Workspace& ws, const fs::path& data, int computers,
                             int programsEach, std::vector<Computer>& out) {
    auto& comp = ws.open(data / "comp.dbf", "COMP");
    auto& soft = ws.open(data / "soft.dbf", "SOFT");
    Seed seed{2024};
    for (int c = 0; c < computers; ++c) {
        const uint32_t s = seed.next();
        Computer k;
        k.id = "c4" + std::to_string(100000000 + c);
        k.inv = "INV-" + std::to_string((s >> 4) % 100000);
        k.cabinet = code(1 + (s >> 12) % kListEntries);
        k.person = code(1 + (s >> 16) % kListEntries);
        comp.appendBlank();
        comp.set("ID_", k.id);
        for (const auto& row : shell::shippedDictionary()) {
            comp.set(row.field, row.name + " " + std::to_string((s >> 8) % 1000));
        }
        comp.set("INV_N", k.inv);
        comp.set("CABIN_", k.cabinet);
        comp.set("OTV_L", k.person);
        comp.set("OS_LIC", code(1 + (s >> 20) % kListEntries));
        comp.set("COUNT_", 1.0);
        comp.set("M_", 1.0);
        k.block = text::trim(comp.getString("S_BLOK"));
        for (int p = 0; p < programsEach; ++p) {
            soft.appendBlank();
            soft.set("ID_COMP", k.id);
            soft.set("NAME_", "Program " + std::to_string((s + p * 7919u) % 900));
            soft.set("PUBLISH_", std::string("Publisher"));
            soft.set("ID_LIC", std::string("0000"));
            soft.set("DATE_", Date{2023, 1 + p % 12, 1 + p % 28});
            soft.set("PATH_", "/usr/share/doc/program-" + std::to_string(p));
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
             Date{2020 + static_cast<int>((s >> 5) % 5), 1 + static_cast<int>((s >> 11) % 12),
                  1 + static_cast<int>((s >> 17) % 28)});
    dopo.set("CABIN_", cabinet);
    dopo.set("OTV_L", person);
    dopo.set("ID_COMP", comp);
    dopo.set("COUNT_", 1.0);
    out.push_back(std::move(d));
}

// Most computers have one to three devices (a printer, a scanner...), a few none; one device in
// five stands alone in some cabinet.
std::vector<Device> addDevices(dbf::Workspace& ws, const fs::path& data,
                               const std::vector<Computer>& computers,
                               const std::vector<Model>& models) {
    auto& dopo = ws.open(data / "dopo.dbf", "DOPO");
    std::vector<Device> out;
    Seed seed{1703};
    int n = 0;
    for (size_t c = 0; c < computers.size(); ++c) {
        const Computer& k = computers[c];
        const int count = static_cast<int>(seed.next() >> 13) % 4;
        for (int i = 0; i < count; ++i) {
            const uint32_t s = seed.next();
            addDevice(dopo, ++n, models[(s >> 7) % models.size()], s, k.id, k.cabinet, k.person,
                      out);
        }
        if (c % 5 == 4) {
            const uint32_t s = seed.next();
            addDevice(dopo, ++n, models[(s >> 7) % models.size()], s, "",
                      code(1 + (s >> 12) % kListEntries), code(1 + (s >> 16) % kListEntries), out);
        }
    }
    return out;
}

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
             Date{2023 + static_cast<int>((s >> 6) % 2), 1 + static_cast<int>((s >> 12) % 12),
                  1 + static_cast<int>((s >> 18) % 28)});
    srvc.set("ID_SRVC", code(1 + (s >> 4) % kWorkKinds));
    srvc.set("ISP_TYPE", inHouse ? 1.0 : 2.0);
    srvc.set("ISP_", inHouse ? "Engineer " + std::to_string(1 + (s >> 20) % 8)
                             : "Repair firm " + std::to_string(1 + (s >> 20) % 4));
    srvc.set("DESCR_", "Work " + std::to_string((s >> 8) % 500));
    srvc.set("COUNT_", 1.0);
}

// Service records keep the object's name and inventory number as they were when saved.
void addServiceRecords(dbf::Workspace& ws, const fs::path& data,
                       const std::vector<Computer>& computers, const std::vector<Device>& devices) {
    auto& srvc = ws.open(data / "srvc.dbf", "SRVC");
    Seed seed{1811};
    for (const Computer& k : computers) {
        for (int i = 0; i < 2; ++i)
            addService(srvc, seed, "9999", k.id, k.block, k.inv);
    }
    for (const Device& d : devices)
        addService(srvc, seed, d.type, d.id, d.name, d.inv);
}

void generate(const fs::path& app, int computers, int programsEach) {
    const fs::path data = app / "DATA";
    shell::writeShippedData(data);
    shell::writeShippedIni(app / "ini.dbf");
    dbf::Workspace ws;
    fillList(ws, data, "scab.dbf", "SCAB", kListEntries);
    fillList(ws, data, "sotl.dbf", "SOTL", kListEntries);
    fillList(ws, data, "slic.dbf", "SLIC", kListEntries);
    fillList(ws, data, "ssrvc.dbf", "SSRVC", kWorkKinds);
    const std::vector<Model> models = fillEquipmentLists(ws, data);
    std::vector<Computer> comps;
    addComputersAndSoftware(ws, data, computers, programsEach, comps);
    const std::vector<Device> devices = addDevices(ws, data, comps, models);
    addServiceRecords(ws, data, comps, devices);
    ws.closeAll();
}

}  // namespace

const fs::path& sampleInstallation(int computers, int programsEach) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::unique_ptr<Folder>> made;
    const std::lock_guard lock(mutex);
    auto& folder = made[{computers, programsEach}];
    if (!folder) {
        auto f = std::make_unique<Folder>("kvq-bench-install");
        generate(f->path(), computers, programsEach);
        folder = std::move(f);
    }
    return folder->path();
}

}  // namespace kvq::bench

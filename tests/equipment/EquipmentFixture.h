#pragma once
// A workstation with reference lists, three computers and a few devices, for the device window's
// logic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Workstation.h"

namespace kvq::test {

struct Device {
    std::string id;
    std::string type;
    std::string model;
    std::string inv;
    std::string cabinet;
    std::string person;
    std::string computer;
    dbf::Date date;
    double mark = 0;
    std::string comment;
};

class EquipmentWorkstation : public Workstation {
  public:
    // Types and models whose names sort the other way round from their codes; cabinets and
    // persons likewise.
    void addReferenceLists() {
        addRef("DOPT", "0001", "Принтер");
        addRef("DOPT", "0002", "Монитор");
        addRef("DOPT", "0003", "Сканер");  // no models
        addModel("0001", "0001", "LaserJet 1");
        addModel("0002", "0002", "Samsung 19");
        addModel("0003", "0001", "Epson 2");
        addRef("SCAB", "0001", "Склад");
        addRef("SCAB", "0002", "Бухгалтерия");
        addRef("SOTL", "0001", "Петров");
        addRef("SOTL", "0002", "Андреев");
    }

    // Two computers, in cabinets 0001 and 0002 with persons 0001 and 0002.
    void addComputers() {
        addComputer({"c4000000001", "INV-C1", "ws-a", "0001", "0001", 0, ""});
        addComputer({"c4000000002", "INV-C2", "ws-b", "0002", "0002", 0, ""});
    }

    uint32_t addDevice(const Device& d) {
        auto& t = ctx.db.table("DOPO");
        t.appendBlank();
        t.set("ID_DEV", d.id);
        t.set("ID_T", d.type);
        t.set("ID_M", d.model);
        t.set("INV_N", d.inv);
        t.set("CABIN_", d.cabinet);
        t.set("OTV_L", d.person);
        t.set("ID_COMP", d.computer);
        t.set("DATE_", d.date);
        t.set("M_", d.mark);
        t.set("COMNT_", d.comment);
        t.set("COUNT_", 1.0);
        return t.recno();
    }

    // The physical record numbers of the devices a pass over DOPO shows, in its order.
    std::vector<uint32_t> shown() {
        auto& t = ctx.db.table("DOPO");
        const uint32_t saved = t.recno();
        std::vector<uint32_t> r;
        for (t.goTop(); !t.eof(); t.skip()) {
            r.push_back(t.recno());
        }
        t.go(saved);
        return r;
    }
};

}  // namespace kvq::test

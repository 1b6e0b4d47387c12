#pragma once
// A workstation over a fresh program folder: the shipped tables written (opened by open(), as at
// start), scripted dialogs, a fixed clock, a recording desktop, and helpers that fill the tables.
// Every subsystem's fixture is built on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Context.h"
#include "platform/desktop/XdgDesktop.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kvq::test {

struct Computer {
    std::string id;
    std::string inv;
    std::string name;  // COMP_NAME
    std::string cabinet;
    std::string person;
    double mark = 0;
    std::string comment;
};

class Workstation {
  public:
    // The program folder is the temporary folder itself, or a folder of that name in it (room
    // beside it for what the test puts outside the program).
    explicit Workstation(kvq::AppType appType = kvq::AppType::Workstation,
                         const std::filesystem::path& programFolder = {}) {
        ctx.setProgramFolder(programFolder.empty() ? dir.path() : dir / programFolder);
        ctx.PATHTMP = dir / "tmp";
        for (const auto& p : {ctx.PATHTMP, ctx.PATHRPT, ctx.PATHPXW, ctx.PATHBLANK}) {
            std::filesystem::create_directories(p);
        }
        shell::writeShippedData(ctx.PATHDATA);
        shell::writeShippedIni(ctx.PATHAPP / "ini.dbf");
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        ctx.dialogs = std::move(d);
        auto c = std::make_unique<FixedClock>(LocalTime{dbf::Date{2024, 2, 14}, 37815470});
        clock = c.get();
        ctx.clock = std::move(c);
        auto k = std::make_unique<desktop::RecordingDesktop>();
        desktop = k.get();
        ctx.desktop = std::move(k);
        ctx.APPTYPE = appType;
    }

    void open() { ASSERT_TRUE(shell::OPENAPPDATA(ctx, ctx.PATHDATA)); }
    void close() { ctx.db.closeAll(); }

    // Appends a record of a reference table; returns its code.
    std::string addRef(const char* alias, const std::string& code, const std::string& name) {
        auto& t = ctx.db.table(alias);
        t.appendBlank();
        t.set("ID_", code);
        t.set("NAME_", name);
        return code;
    }

    void addModel(const std::string& code, const std::string& type, const std::string& name) {
        auto& t = ctx.db.table("DOPM");
        t.appendBlank();
        t.set("ID_", code);
        t.set("ID_T", type);
        t.set("NAME_", name);
    }

    uint32_t addComputer(const Computer& c) {
        auto& t = ctx.db.table("COMP");
        t.appendBlank();
        t.set("ID_", c.id);
        t.set("INV_N", c.inv);
        t.set("COMP_NAME", c.name);
        t.set("CABIN_", c.cabinet);
        t.set("OTV_L", c.person);
        t.set("M_", c.mark);
        t.set("COMNT_", c.comment);
        t.set("COUNT_", 1.0);
        return t.recno();
    }

    void addSoft(const std::string& compId, const std::string& name) {
        auto& t = ctx.db.table("SOFT");
        t.appendBlank();
        t.set("ID_COMP", compId);
        t.set("NAME_", name);
        t.set("PUBLISH_", "Publisher of " + name);
        t.set("ID_LIC", std::string("0000"));
        t.set("DATE_", dbf::Date{2023, 5, 1});
        t.set("PATH_", "/opt/" + name);
        t.set("COMNT_", "note " + name);
        t.set("COUNT_", 3.0);
    }

    void addDevice(const std::string& devId, const std::string& compId) {
        auto& t = ctx.db.table("DOPO");
        t.appendBlank();
        t.set("ID_DEV", devId);
        t.set("ID_COMP", compId);
        t.set("CABIN_", std::string("0001"));
    }

    void addService(const std::string& objectId, const std::string& type) {
        auto& t = ctx.db.table("SRVC");
        t.appendBlank();
        t.set("ID_T", type);
        t.set("ID_COMP", objectId);
    }

    // Visible records of a table whose field equals the value.
    uint32_t countWhere(const char* alias, const char* field, const std::string& value) {
        return ctx.db.table(alias).count(
            [&](const dbf::Table& t) { return t.getTrimmed(field) == value; });
    }

    TempDir dir;
    Context ctx;
    ScriptedDialogs* dialogs = nullptr;
    FixedClock* clock = nullptr;
    desktop::RecordingDesktop* desktop = nullptr;
};

}  // namespace kvq::test

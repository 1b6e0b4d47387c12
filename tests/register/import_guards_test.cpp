// The import takes a computer's devices only when every one of them belongs to that computer,
// and the tables it appends to keep their permissions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/Container.h"
#include "register/TransferImport.h"
#include "support/Workstation.h"

namespace kvq::reg {
namespace {

namespace fs = std::filesystem;

// The identifier the transfer file claims for its computer; each workstation below registers only
// c4000000001, so this one is new to the register.
constexpr const char* kId = "c4123456789";

// A transfer file of computer kId with one program and a device for each owner given.
fs::path transferWithDevices(test::Workstation& ws, const std::vector<std::string>& owners) {
    // The folder is removed first so the tables are made from nothing on every call, whatever an
    // earlier call left in it.
    const fs::path work = ws.dir / "portable";
    fs::remove_all(work);
    fs::create_directories(work);
    // members and aliases pair by index: each member table is created with the shipped structure
    // of the register table of the same position.
    const char* members[] = {"compa.dbf", "softa.dbf", "dopoa.dbf"};
    const char* aliases[] = {"COMP", "SOFT", "DOPO"};
    for (int i = 0; i < 3; ++i) {
        dbf::Workspace::create(work / members[i], shell::shippedStructure(aliases[i]));
    }
    {
        // The workspace is scoped so that it has ended, with the three tables it opened, before
        // the files are packed below.
        dbf::Workspace w;
        auto& c = w.open(work / "compa.dbf");
        c.appendBlank();
        c.set("ID_", std::string(kId));
        auto& s = w.open(work / "softa.dbf");
        s.appendBlank();
        s.set("ID_COMP", std::string(kId));
        s.set("NAME_", std::string("program"));
        auto& d = w.open(work / "dopoa.dbf");
        int n = 0;
        for (const std::string& owner : owners) {
            d.appendBlank();
            // Device identifiers are numbered from 1 on each call, so two owners give d4000000001
            // and d4000000002.
            d.set("ID_DEV", "d400000000" + std::to_string(++n));
            d.set("ID_COMP", owner);
        }
    }
    const fs::path file = ws.ctx.PATHPXW / "ws_c4123456789.pxw";
    std::vector<fs::path> files;
    for (const char* m : members) {
        files.push_back(work / m);
    }
    // The last argument is the comment the packed file carries; the import requires it to match
    // the COMP record's identifier.
    EXPECT_TRUE(common::MERGEFILE(ws.ctx.PATHTMP, file, files, true, kId));
    return file;
}

// Each case has a fresh workstation holding one computer and no programs or devices, so the
// expected counts start at 1, 0 and 0.
TEST(ImportDevices, DevicesOfAnotherComputerRefuseTheFile) {
    struct Case {
        const char* what;
        std::vector<std::string> owners;
        ImportOutcome outcome;
    } cases[] = {
        {"all its own", {kId, kId}, ImportOutcome::Imported},
        {"one of another computer", {kId, "c4000000001"}, ImportOutcome::Refused},
        {"one without a computer", {"", kId}, ImportOutcome::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Workstation ws;
        ws.open();
        // This is the registered computer that the second case names as the owner of one device.
        ws.addComputer({"c4000000001", "INV-1", "ws-a", "0001", "", 0, ""});
        const fs::path file = transferWithDevices(ws, c.owners);
        EXPECT_EQ(importTransfer(ws.ctx, file), c.outcome);
        const bool imported = c.outcome == ImportOutcome::Imported;
        // An accepted file adds its one computer, one program and both devices; a refused one
        // leaves all three tables as they were and shows exactly one box.
        EXPECT_EQ(ws.ctx.db.table("COMP").count(), imported ? 2u : 1u);
        EXPECT_EQ(ws.ctx.db.table("SOFT").count(), imported ? 1u : 0u);
        EXPECT_EQ(ws.ctx.db.table("DOPO").count(), imported ? 2u : 0u);
        EXPECT_EQ(ws.dialogs->boxes.size(), imported ? 0u : 1u);
    }
}

// The tables are closed while their modes are set to 0660 and reopened afterwards, so the import
// appends to files that already have that mode.
TEST(ImportPermissions, TablesSharedByAGroupStaySo) {
    test::Workstation ws;
    ws.open();
    const fs::path file = transferWithDevices(ws, {kId});
    ws.close();
    const char* tables[] = {"comp.dbf", "soft.dbf", "dopo.dbf"};
    for (const char* t : tables) {
        ASSERT_EQ(::chmod((ws.ctx.PATHDATA / t).c_str(), 0660), 0);
    }
    ws.open();
    ASSERT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Imported);
    ws.close();
    for (const char* t : tables) {
        struct stat st {};
        ASSERT_EQ(::stat((ws.ctx.PATHDATA / t).c_str(), &st), 0);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type, so a regular file with mode 0660 compares equal.
        EXPECT_EQ(st.st_mode & 07777, 0660u) << t;
    }
}

}  // namespace
}  // namespace kvq::reg

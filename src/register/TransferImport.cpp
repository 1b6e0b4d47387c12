#include "register/TransferImport.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "common/Container.h"
#include "platform/dbf/UndoJournal.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ScratchFolder.h"
#include "platform/system/Cause.h"
#include "platform/text/TextUtil.h"
#include "shell/SaveJournal.h"
#include "shell/TableCheck.h"

namespace kvq::reg {

namespace {

constexpr std::array<const char*, 3> kMembers = {"compa.dbf", "softa.dbf", "dopoa.dbf"};
constexpr std::array<const char*, 3> kFills = {"COMP", "SOFT", "DOPO"};  // by member
constexpr const char* kNotTransfer = "Выбранный файл не является файлом данных компьютера";
constexpr const char* kNotImported = "данные компьютера не занесены";

// Tables opened for the checks, closed again on every path.
class CheckTables {
  public:
    explicit CheckTables(dbf::Workspace& db) : db_(db) {}
    ~CheckTables() {
        for (const std::string& a : aliases_) {
            if (db_.isOpen(a)) {
                db_.close(a);
            }
        }
    }
    CheckTables(const CheckTables&) = delete;
    CheckTables& operator=(const CheckTables&) = delete;
    dbf::Table* open(const std::filesystem::path& file, const std::string& alias) {
        dbf::Table* t = db_.tryOpen(file, alias, dbf::Access::SharedReadOnly);
        if (t != nullptr) {
            aliases_.push_back(alias);
        }
        return t;
    }

  private:
    dbf::Workspace& db_;
    std::vector<std::string> aliases_;
};

bool membersAreExactly(const std::vector<common::DescrEntry>& entries) {
    if (entries.size() != kMembers.size() + 1) {
        return false;
    }
    std::vector<std::string> names;
    for (size_t i = 1; i < entries.size(); ++i) {
        names.push_back(entries[i].name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> wanted(kMembers.begin(), kMembers.end());
    std::sort(wanted.begin(), wanted.end());
    return names == wanted;
}

bool readEntries(const std::filesystem::path& file, std::vector<common::DescrEntry>& entries) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    const auto length = common::readDescriptorLength(in);
    if (!length) {
        return false;
    }
    auto parsed = common::READDESCR(in, *length);
    if (!parsed) {
        return false;
    }
    entries = std::move(*parsed);
    return true;
}

// Every visible row of the table carries the identifier in the field.
bool rowsBelongTo(dbf::Table& t, const char* field, const std::string& id) {
    if (t.damaged()) {
        return false;
    }
    if (t.count() == 0) {
        return true;
    }
    if (t.fieldIndex(field) < 0) {
        return false;
    }
    return t.count([&](const dbf::Table& r) {
        return !text::equalTrimmed(r.getString(field), id);
    }) == 0;
}

bool alreadyInRegister(dbf::Table& comp, const std::string& id) {
    // Whatever the list's filter and the deleted switch: every record that is not deleted
    // counts. Found through the records COMP holds by ID_, not by reading every computer.
    const dbf::RecordPointerGuard keep(comp);
    for (const uint32_t r : comp.recordsHolding("ID_", id)) {
        comp.go(r);
        if (!comp.deleted()) {
            return true;
        }
    }
    return false;
}

// The records an append from the table takes: those not deleted, whatever the deleted switch.
uint32_t liveRecords(dbf::Table& t) {
    uint32_t n = 0;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
        t.go(r);
        n += t.deleted() ? 0 : 1;
    }
    return n;
}

}  // namespace

ImportOutcome importTransferFile(Context& ctx) {
    FileRequest request;
    request.title = "Выбрать файл с данными";
    request.startFolder = ctx.PATHPXW;
    request.filters = {{"Info", "*.pxw"}};
    const auto file = ctx.dialogs->openFile(request);
    if (!file) {
        return ImportOutcome::Cancelled;
    }
    return importTransfer(ctx, *file);
}

ImportOutcome importTransfer(Context& ctx, const std::filesystem::path& file) {
    // The members are read into it; a refusal takes it away before its box, so that nothing of
    // a failed import stays on a disk the user may have to clear.
    std::optional<files::ScratchFolder> scratch;
    auto refuse = [&](const std::string& text) {
        scratch.reset();
        ctx.db.select("COMP");
        ctx.dialogs->stop(ctx.CNAMEAPP, text);
        return ImportOutcome::Refused;
    };

    std::vector<common::DescrEntry> entries;
    if (!readEntries(file, entries) || !membersAreExactly(entries)) {
        return refuse(kNotTransfer);
    }
    const std::optional<std::string> comment = common::EXTRFILE(file);
    if (!comment) {
        return refuse(kNotTransfer);
    }
    const std::string id = text::rtrim(*comment);
    if (text::trim(id).empty() || id != text::trim(id)) {
        return refuse(kNotTransfer);
    }

    dbf::Table& comp = ctx.db.select("COMP");
    if (alreadyInRegister(comp, id)) {
        return refuse("Этот компьютер уже в базе");
    }

    scratch.emplace(ctx.PATHTMP, "import-");
    const std::filesystem::path folder = scratch->path();
    if (folder.empty()) {
        return refuse("Не удалось создать временную папку в " + ctx.PATHTMP.string() + ": " +
                      kNotImported + "." + sys::reasonLine(scratch->error()));
    }
    if (const common::ExtractResult r = common::EXTRFILE(file, std::nullopt, true, folder); !r) {
        // A member that cannot be written out is the disk's fault, not the file's.
        if (r.status != common::ExtractStatus::WriteFailed) {
            return refuse(kNotTransfer);
        }
        return refuse(r.diskFull ? files::diskFullText((folder / r.member).string(), kNotImported)
                                 : "Не удалось распаковать файл " + file.string() + " в " +
                                       folder.string() + ": " + kNotImported + "." +
                                       sys::reasonLine(r.cause));
    }
    const auto compa = folder / "compa.dbf";
    const auto softa = folder / "softa.dbf";
    const auto dopoa = folder / "dopoa.dbf";
    // Each table checked as the start checks its own: nothing comes from a damaged one, nor
    // from one without the fields of the table it fills (one of an older version lacks the
    // plans').
    for (size_t i = 0; i < kMembers.size(); ++i) {
        const std::string member = kMembers[i];
        if (const std::string fault =
                shell::checkTableFile(folder / member, member + " из файла " + file.string(),
                                      shell::Advice::None, kFills[i], shell::Lacking::PlanFields);
            !fault.empty()) {
            return refuse(fault + "\nДанные не занесены.");
        }
    }
    struct {
        uint32_t comp = 0, soft = 0, dopo = 0;
    } appends;  // the records each table takes
    {
        CheckTables check(ctx.db);
        dbf::Table* c = check.open(compa, "IMPORT_COMPA");
        dbf::Table* s = check.open(softa, "IMPORT_SOFTA");
        dbf::Table* d = check.open(dopoa, "IMPORT_DOPOA");
        const bool ok = c != nullptr && s != nullptr && d != nullptr && !c->damaged() &&
                        c->fieldIndex("ID_") >= 0 && c->count() == 1 &&
                        rowsBelongTo(*c, "ID_", id) && rowsBelongTo(*s, "ID_COMP", id) &&
                        rowsBelongTo(*d, "ID_COMP", id);
        if (!ok) {
            return refuse(kNotTransfer);
        }
        appends = {liveRecords(*c), liveRecords(*s), liveRecords(*d)};
    }

    dbf::Table& soft = ctx.db.table("SOFT");
    dbf::Table& dopo = ctx.db.table("DOPO");
    // A run that ends between the tables leaves no computer without its programs or devices:
    // the next start undoes what the journal notes; a write that fails (a full disk) is undone
    // at once, and the user can make room and import again.
    dbf::UndoJournal journal;
    journal.noteTable(comp, appends.comp);
    journal.noteTable(soft, appends.soft);
    journal.noteTable(dopo, appends.dopo);
    const bool written = shell::changeUnderJournal(ctx, journal, kNotImported, [&] {
        // The scratch folder goes before any box, whether the appends are made or not.
        try {
            comp.appendFrom(compa);
            soft.appendFrom(softa);
            dopo.appendFrom(dopoa);
        } catch (...) {
            scratch.reset();
            throw;
        }
        scratch.reset();
    });
    if (!written) {
        ctx.db.select("COMP");
        comp.goTop();
        return ImportOutcome::Refused;
    }
    ctx.db.select("COMP");
    comp.goLastPhysical();
    return ImportOutcome::Imported;
}

}  // namespace kvq::reg

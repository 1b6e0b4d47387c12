#include "shell/SaveJournal.h"

#include <system_error>

#include "platform/fault/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ReadFile.h"
#include "platform/system/Cause.h"
#include "shell/TableCheck.h"

namespace kvq::shell {

namespace fs = std::filesystem;

fs::path saveJournalPath(const Context& ctx) {
    // No program folder (a context made for a test of something else): no journal.
    return ctx.PATHAPP.empty() ? fs::path() : ctx.PATHAPP / "savekart.jnl";
}

namespace {

// Far more than the journal of any card: a few records' bytes and the numbers of the
// computer's program rows.
constexpr std::uintmax_t kMaxJournal = 64u << 20;

// False, with the reason in error, when the journal could not be written whole (diskFull set
// when the disk had no room for it).
bool writeSaveJournal(const Context& ctx, const dbf::UndoJournal& journal, std::string& error,
                      bool& diskFull) {
    if (ctx.PATHAPP.empty()) {
        error = "no program folder";
        return false;
    }
    files::AtomicFile out(saveJournalPath(ctx));
    if (out.ok()) {
        out.stream() << journal.text();
        if (out.commit()) {
            return true;
        }
    }
    diskFull = files::isDiskFull(out.error());
    error = out.error() ? sys::causeWords(out.error()) : std::string("файл не удалось создать");
    return false;
}

// Flushes every table of the workspace first (throwing DbfError, the journal kept, when one
// cannot be flushed): the journal goes only once what it would undo is on the disk. The folder
// is flushed after the removal. False when the journal is still there.
bool removeSaveJournal(Context& ctx) {
    ctx.db.flush();
    if (ctx.PATHAPP.empty()) {
        return true;
    }
    std::error_code ec;
    const fs::path file = saveJournalPath(ctx);
    if (fs::remove(file, ec)) {
        // Else a power cut could bring it back, and the next start would undo finished changes.
        files::syncFolder(ctx.PATHAPP);
    }
    return !fs::exists(file, ec) && !ec;
}

// Undoes, in the tables open in ctx.db, changes whose writes failed part way, by the journal,
// and removes it. False, with the reason in error (the journal then stays for the next start),
// when it cannot.
bool undoSaveInPlace(Context& ctx, std::string& error) {
    const auto text = files::readFileCapped(saveJournalPath(ctx), kMaxJournal);
    if (!text) {
        error = "журнал не читается";
        return false;
    }
    const auto journal = dbf::UndoJournal::parse(*text, error);
    if (!journal) {
        return false;
    }
    try {
        for (const std::string& alias : ctx.db.aliases()) {
            journal->undo(ctx.db.table(alias));
        }
        // Its flush of the tables can fail as the changes did: the journal then stays.
        if (!removeSaveJournal(ctx)) {
            error = "журнал нельзя удалить";
            return false;
        }
    } catch (const dbf::DbfError& e) {
        error = causeOfFailure(e);
        return false;
    }
    return true;
}

// The stop box's text after changes failed part way on e, once they are undone: why (a full
// disk names the file) and whether the tables are as they were.
std::string undoFailedChanges(Context& ctx, const dbf::DbfError& e, const std::string& notDone) {
    std::string error;
    const bool undone = undoSaveInPlace(ctx, error);
    return writeFault(e, notDone) + (undone ? "\nТаблицы остались без изменений."
                                            : "\nЗапись не удалось отменить (" + error +
                                                  "): ее отменит следующий запуск программы.");
}

}  // namespace

bool tablesInPlace(Context& ctx, const std::vector<const dbf::Table*>& tables,
                   const std::string& notDone) {
    for (const dbf::Table* t : tables) {
        if (!t->stillAtPath()) {
            ctx.dialogs->stop(ctx.CNAMEAPP, "Файл " + t->path().string() +
                                                " заменила другая программа, пока он был "
                                                "открыт: " +
                                                notDone + ". Перезапустите программу.");
            return false;
        }
    }
    return true;
}

bool changeUnderJournal(Context& ctx, const dbf::UndoJournal& journal, const std::string& notDone,
                        const std::function<void()>& changes) {
    std::vector<const dbf::Table*> written;
    for (const std::string& alias : ctx.db.aliases()) {
        if (const dbf::Table& t = ctx.db.table(alias); journal.notes(t)) {
            written.push_back(&t);
        }
    }
    if (!tablesInPlace(ctx, written, notDone)) {
        return false;
    }
    bool diskFull = false;
    if (std::string error; !writeSaveJournal(ctx, journal, error, diskFull)) {
        const std::string file = saveJournalPath(ctx).string();
        ctx.dialogs->stop(ctx.CNAMEAPP, diskFull ? files::diskFullText(file, notDone)
                                                 : "Не удалось записать журнал изменений " + file +
                                                       " (" + error + "): " + notDone + ".");
        return false;
    }
    KVQ_FAULT_POINT(fault::Point::JournalWritten);
    bool removed = false;
    try {
        changes();
        KVQ_FAULT_POINT(fault::Point::JournalChangesMade);
        removed = removeSaveJournal(ctx);
    } catch (const dbf::DbfError& e) {
        ctx.dialogs->stop(ctx.CNAMEAPP, undoFailedChanges(ctx, e, notDone));
        return false;
    } catch (...) {
        // Whatever else ends the changes, no part of them stays.
        std::string error;
        undoSaveInPlace(ctx, error);
        throw;
    }
    if (!removed) {
        // Left, it would undo these changes at the next start.
        ctx.dialogs->stop(ctx.CNAMEAPP, "Изменения записаны, но не удалось удалить журнал " +
                                            saveJournalPath(ctx).string() +
                                            ". Удалите его до следующего запуска программы, "
                                            "иначе он отменит эти изменения.");
    }
    return true;
}

bool changeRecordUnderJournal(Context& ctx, dbf::Table& t, bool add, const std::string& notDone,
                              const std::function<void()>& fill) {
    const uint32_t r = t.recno();
    dbf::UndoJournal journal;
    journal.noteTable(t, add ? 1 : 0);
    if (!add) {
        journal.noteOverwrite(t, r);
    }
    return changeUnderJournal(ctx, journal, notDone, [&] {
        if (add) {
            t.appendBlank();
        } else {
            t.go(r);
        }
        fill();
        t.commit();
    });
}

bool rollBackUnfinishedSave(Context& ctx) {
    const fs::path file = saveJournalPath(ctx);
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) {
        return true;
    }
    const auto stop = [&](const std::string& what, const std::string& detail) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Прошлая работа программы прервалась во время записи в таблицы "
                          "(сохранение карточки, занесение файла переноса, копирование или "
                          "удаление компьютера, сохранение плана кабинета): " +
                              what + ".\nЖурнал записи " + file.string() + " оставлен.\n\n" +
                              detail);
        return false;
    };
    const auto text = files::readFileCapped(file, kMaxJournal);
    if (!text) {
        return stop("журнал не читается",
                    "Проверьте права на папку программы и запустите программу снова.");
    }
    std::string error;
    const auto journal = dbf::UndoJournal::parse(*text, error);
    if (!journal) {
        return stop("журнал поврежден",
                    "Восстановите данные из резервной копии или удалите этот файл, если "
                    "таблицы в порядке, затем запустите программу снова.\n" +
                        error);
    }
    try {
        journal->undo(ctx.PATHDATA);
    } catch (const dbf::DbfError& e) {
        return stop("запись не удалось отменить (" + causeOfFailure(e) + ")",
                    "Закройте программу, которая держит таблицу, или освободите место на "
                    "диске и запустите программу снова.");
    }
    // A journal left after its undo would undo later saves at the next start.
    if (!removeSaveJournal(ctx)) {
        return stop("запись отменена, но журнал нельзя удалить",
                    "Удалите этот файл и запустите программу снова.");
    }
    return true;
}

}  // namespace kvq::shell

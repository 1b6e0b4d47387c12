#pragma once
// The journal of a card save in progress: written whole before the save changes a table and
// removed when the save has written everything, so that the next start can undo a save a
// crash cut short. It lies in the program folder beside DATA, so a backup of DATA never
// carries it.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "platform/dbf/UndoJournal.h"

namespace kvq::shell {

// Empty when the context has no program folder.
std::filesystem::path saveJournalPath(const Context& ctx);

// Before changes to tables open in ctx.db: false, after a stop box saying that notDone and
// asking for a restart, when one of them is no longer the file at its path (another program
// renamed a copy over it): written, the changes would reach only the file it replaced.
bool tablesInPlace(Context& ctx, const std::vector<const dbf::Table*>& tables,
                   const std::string& notDone);

// Runs changes (appends, delete marks and overwrites of the tables the journal notes) under
// the journal: written whole first, removed after. False, after a stop box saying that notDone
// ("компьютер не скопирован"), when a noted table is not in place or the journal cannot be
// written (nothing changed in either case) or a change
// fails (a full disk: what was written is undone); a journal that cannot be removed is told in
// a stop box (the changes are made).
bool changeUnderJournal(Context& ctx, const dbf::UndoJournal& journal, const std::string& notDone,
                        const std::function<void()>& changes);

// One record changed in a form, under the journal so that a power cut leaves it old or new:
// with add a blank record appended, else the current record of t written; fill sets its fields
// (field by field in the table), then the table is committed. False as changeUnderJournal.
bool changeRecordUnderJournal(Context& ctx, dbf::Table& t, bool add, const std::string& notDone,
                              const std::function<void()>& fill);

// Before any table is read: undoes the save that the journal left by a crashed run describes,
// in the tables of PATHDATA, and removes the journal. Without a journal it does nothing. False
// after a stop box when the tables cannot be put back (the journal then stays for the next
// start).
bool rollBackUnfinishedSave(Context& ctx);

}  // namespace kvq::shell

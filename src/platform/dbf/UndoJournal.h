#pragma once
// What undoes a group of changes to tables that only append records, delete-mark records and
// write records over: noted before the changes start, kept as text in a file of the caller's,
// and applied by the next start when the changes did not finish. Undoing is safe to repeat, so
// an undo that is itself cut short is simply done again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::dbf {

class UndoJournal {
  public:
    // Before the first change to a table: the records it has now (later ones are appended by
    // the changes) and how many the changes append. The table is named by its file name; undo
    // finds it in a folder.
    void noteTable(const Table& t, uint32_t appends);
    // Before record r of a noted table is delete-marked: it is live now.
    void noteDeleteMark(const Table& t, uint32_t r);
    // Before record r of a noted table is written over: its bytes now.
    void noteOverwrite(Table& t, uint32_t r);

    // Whether t is one of the noted tables.
    bool notes(const Table& t) const;

    std::string text() const;
    // Nothing, with the reason in error, for a text that is not a whole journal.
    static std::optional<UndoJournal> parse(std::string_view text, std::string& error);

    // Puts the noted tables in `folder` back: appended records delete-marked, marked records
    // recalled, overwritten records given their old bytes. A table that is gone, or whose
    // record length or count the changes cannot have left (replaced or grown since), is left
    // alone.
    // Throws DbfError when a table cannot be opened or written.
    void undo(const std::filesystem::path& folder) const;
    // The same for one table this process holds open (changes that failed part way): what the
    // journal notes of it by its file name. Throws DbfError when it cannot be written.
    void undo(Table& t) const;

  private:
    struct Entry {
        std::string file;
        uint32_t recordLength = 0;
        uint32_t count = 0;    // before the changes
        uint32_t appends = 0;  // by the changes
        std::vector<uint32_t> recall;
        std::vector<std::pair<uint32_t, std::string>> restore;
    };
    Entry& entryOf(const Table& t, uint32_t r);
    static void undoIn(Table& t, const Entry& e);
    std::vector<Entry> tables_;
};

}  // namespace kvq::dbf

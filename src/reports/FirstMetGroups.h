#pragma once
// Records grouped by a text, the groups in the order their texts are first met, for a pass over
// more distinct texts than memory should hold. The records come in rising order into a room of
// fixed size that keeps each text once with its first record, its count and (when asked) its
// records. A full room is sorted by the texts' hashes and written to a scratch file. At the end the
// parts are merged by text, and each record (or count) is paired with the first record of its text;
// the pairs are sorted by first record in runs of half a room, merged as they are read. So the
// memory taken is the room's whatever the size of the table, and every scratch file is read in
// order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ScratchParts.h"
#include "reports/TablePasses.h"
#include "reports/TextRoom.h"

namespace kvq::reports {

class FirstMetGroups {
  public:
    static constexpr size_t kRoom = 16u << 20;
    enum class Keep { Records, CountsOnly };
    // Scratch files, when needed, go into folder.
    FirstMetGroups(const std::filesystem::path& folder, Keep keep, size_t room = kRoom);
    ~FirstMetGroups();
    FirstMetGroups(const FirstMetGroups&) = delete;
    FirstMetGroups& operator=(const FirstMetGroups&) = delete;

    // The text of a record (as stored, without trailing blanks), records numbered from 1 and
    // given in rising order. False when a scratch file could not be made or written (then nothing
    // more is taken).
    bool add(std::string_view text, uint32_t recno);
    // Ends the adding; false as add.
    bool sort();
    // Whether a scratch file failed, when it was written or read.
    bool failed() const { return failed_; }

    class Reader;
    // Each reader reads all the groups from the first, on its own.
    Reader read();

  private:
    struct Group {
        uint32_t first;
        uint32_t last;
        uint32_t count;
    };
    // What a text takes in the room besides what the texts take: its group and its entry in the
    // sort; and a record, with Keep::Records.
    static constexpr size_t kGroupCost = sizeof(Group) + sizeof(uint64_t);
    static constexpr size_t kRecordCost = sizeof(uint32_t);

    bool spill();
    bool merge();
    bool pair(uint32_t first, uint32_t value);
    bool writeRun();

    Keep keep_;
    size_t room_;
    // The room: the texts, the group of each, and with Keep::Records the next record of its
    // text by record from base_ on (0: none).
    TextRoom texts_;
    std::vector<Group> groups_;
    std::vector<uint32_t> next_;
    uint32_t base_ = 0;
    bool inRoom_ = false;  // sorted with nothing written: read from the room
    // The sorted parts written so far.
    ScratchParts parts_;
    // The pairs of first record and value (high and low word), and the sorted runs of them
    // written; with no run written the pairs are read from memory.
    std::vector<uint64_t> pairs_;
    ScratchParts runs_;
    bool failed_ = false;
};

// Another pass's work done in the pass that groups, shown each record.
using RecordVisit = std::function<void(const dbf::Table& table, uint32_t recno)>;
// Adds the visible records of a table in record order (its own order is back afterwards) by
// the stored bytes of one character field without trailing blanks, all under one text when the
// field is of another type, none without the field; visit is shown each record added. Then
// sorts. False when a scratch file failed.
bool groupInRecordOrder(dbf::Table& table, std::string_view field, FirstMetGroups& groups,
                        const RecordVisit& visit = {});

class FirstMetGroups::Reader {
  public:
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;
    ~Reader();
    // The next pair of a group's first record and a value: with Keep::Records one of its
    // records (the pairs of a group follow one another, its records in rising order), with
    // Keep::CountsOnly its count. The groups come in the order of their first records. False
    // past the last, or when a scratch file failed.
    bool next(uint32_t& first, uint32_t& value);

  private:
    friend class FirstMetGroups;
    explicit Reader(FirstMetGroups& groups);

    FirstMetGroups* groups_;
    size_t at_ = 0;        // the row, or the pair in memory
    uint32_t record_ = 0;  // the row's next record, with Keep::Records
    // Over the runs: each run's stretch, and the heads of those not at their end, least first.
    std::vector<ScratchStretch> runs_;
    std::vector<std::pair<uint64_t, size_t>> heads_;
};

}  // namespace kvq::reports

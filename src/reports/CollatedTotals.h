#pragma once
// Totals by text in the collation's order for a pass over more distinct texts than memory
// should hold. The texts come in record order into a room of fixed size, each text once with
// its total so far; a full room is sorted and written to a scratch file, and the sorted parts
// are merged once all have come, so that the memory taken is the room's whatever the size of
// the table, and every file is read in order, never at random places. The values are counts:
// whole numbers (up to 2^53) total the same in any order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ScratchParts.h"
#include "reports/TablePasses.h"
#include "reports/TextRoom.h"

namespace kvq::reports {

class CollatedTotals {
  public:
    static constexpr size_t kRoom = 16u << 20;
    // Scratch files, when needed, go into folder.
    explicit CollatedTotals(std::filesystem::path folder, size_t room = kRoom);
    ~CollatedTotals();
    CollatedTotals(const CollatedTotals&) = delete;
    CollatedTotals& operator=(const CollatedTotals&) = delete;

    // A text stored in Windows-1251 without trailing blanks, with its value, in record order.
    // False when a scratch file could not be made or written (then nothing more is taken).
    bool add(std::string_view text, double value);
    // Ends the adding; false as add.
    bool sort();
    // Whether a scratch file failed, when it was written or read.
    bool failed() const { return failed_; }

    class Reader;
    // The distinct texts in collation order from a position (0: the first) that an earlier
    // Reader gave.
    Reader read(uint64_t position = 0);

  private:
    // What a text takes in the room besides what the texts take: its value and its entry in
    // the sort.
    static constexpr size_t kValueCost = sizeof(double) + sizeof(CollationOrder::Entry);
    static constexpr size_t kRowCost = TextRoom::kTextCost + kValueCost;
    bool spill();
    bool merge();

    size_t room_;
    // The room: the texts, and the value of each.
    TextRoom texts_;
    std::vector<double> values_;
    // The rows in order while the room is read (nothing was written to a scratch file).
    std::unique_ptr<CollationOrder> order_;
    // The sorted parts written so far, and the merged totals (one part).
    ScratchParts parts_;
    ScratchParts merged_;
    bool failed_ = false;
};

class CollatedTotals::Reader {
  public:
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;
    ~Reader();
    // False past the last (or when the scratch file failed): the text stays valid until the
    // next call.
    bool next(std::string_view& text, double& total);
    // Where the text next() gives next lies, for read() or seek().
    uint64_t position() const;
    void seek(uint64_t position);

  private:
    friend class CollatedTotals;
    Reader(CollatedTotals& totals, uint64_t position);

    CollatedTotals* totals_;
    uint64_t at_;
    std::unique_ptr<ScratchStretch> part_;  // over the merged totals
};

}  // namespace kvq::reports

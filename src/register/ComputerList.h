#pragma once
// The computer list without its window: the shown rows of COMP (visible records in the current
// order and under the current filter), the columns, the cell texts, marks and header ordering.
// The window's model reads it; the selection of the window is the current record of COMP.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ListColumns.h"
#include "register/ShownRows.h"
#include "ui/MarkedRows.h"

namespace kvq::reg {

class ComputerList : public ui::MarkedRows {
  public:
    explicit ComputerList(Context& ctx) : ctx_(ctx) {}

    // Builds the list: reloads the three reference lists, takes the columns from the
    // dictionary, reads the rows and leaves COMP on its first record. Returns the number of
    // computers shown.
    int rebuild();
    // Reads the rows again after a change; the current record of COMP stays.
    void refresh() override;

    const std::vector<ListColumn>& columns() const { return columns_; }
    int rowCount() const override { return rows_.count(); }
    int columnCount() const override { return static_cast<int>(columns_.size()); }
    std::string columnHeader(int column) const override {
        return columns_[static_cast<size_t>(column)].header;
    }
    bool isMarkColumn(int column) const override {
        return columns_[static_cast<size_t>(column)].mark;
    }
    uint32_t recnoAt(int row) const override { return rows_.recnoAt(row); }
    int rowOf(uint32_t recno) const { return rows_.rowOf(recno); }  // -1 when not shown

    // Cell text of a shown row; the mark column has none. The current record is kept.
    std::string cellText(int row, int column) override;
    bool marked(int row) override;
    // Double click: 0 becomes 1, any other value 0.
    void toggleMark(int row);
    // Header click on a column (0-based, creation order): a temporary order "itmp" on COMP.
    void headerClick(int column);

    // Status item 1 for a record: a blank and the trimmed comment.
    std::string commentOf(uint32_t recno);

  private:
    dbf::Table& comp();
    // Runs body on record recno and puts COMP back where it was.
    template <class F>
    auto onRecord(uint32_t recno, F&& body) {
        return reg::onRecord(comp(), recno, std::forward<F>(body));
    }

    Context& ctx_;
    std::vector<ListColumn> columns_;
    std::vector<int> fieldIndex_;  // per column, -1 for a field COMP lacks
    ShownRows rows_;
};

// Whether a computer visible under the filter is marked: true leaves COMP on the first marked
// one in the current order; false puts it on record n.
bool IFMETKACOMP(dbf::Table& comp, uint32_t n);

}  // namespace kvq::reg

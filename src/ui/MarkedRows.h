#pragma once
// A list a grid shows: the rows of a table in its current order and under its filter, with one
// column of marks. The core lists implement it; the grid's model reads it on demand, so the view
// stays quick however many records the table holds.
#include <cstdint>
#include <string>

namespace kvq::ui {

class MarkedRows {
  public:
    virtual ~MarkedRows() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // Columns are 0-based, in the grid's order.
    virtual std::string columnHeader(int column) const = 0;
    virtual bool isMarkColumn(int column) const = 0;
    virtual bool isCentred(int /*column*/) const { return false; }
    // Cell text of a shown row; the mark column has none.
    virtual std::string cellText(int row, int column) = 0;
    virtual bool marked(int row) = 0;
    virtual uint32_t recnoAt(int row) const = 0;
    // Reads the rows again after a change.
    virtual void refresh() = 0;
};

}  // namespace kvq::ui

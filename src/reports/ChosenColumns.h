#pragma once
// The register with chosen columns without its window: the columns offered from the column
// dictionary, the choice of the output columns (the two grids of FrmSpis), the cells of one
// computer and the writing of the register.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ListColumns.h"

namespace kvq::documents {
class PageWriter;
}

namespace kvq::reports {

// A row of either grid: {chosen flag, caption, field name}. The flag is "1" once the column
// was moved to the output list.
struct AvailableColumn {
    std::string flag;
    std::string caption;
    std::string field;
    bool operator==(const AvailableColumn&) const = default;
};

inline constexpr const char* kIdentifierCaption = "Идентиф";
inline constexpr const char* kIdentifierField = "id_";

// One row per COMPSTRU record of a section above 0 in record order, caption and field name
// trimmed, then the identifier row. COMPSTRU is left at its end.
std::vector<AvailableColumn> availableColumns(dbf::Table& compstru);

// The state of the two grids while the dialog is open.
class ColumnChoice {
  public:
    explicit ColumnChoice(std::vector<AvailableColumn> available);

    const std::vector<AvailableColumn>& available() const { return available_; }  // Grid1
    const std::vector<AvailableColumn>& output() const { return output_; }        // Grid2
    // The items of cboGr: the dictionary's captions, without the identifier row.
    std::vector<std::string> groupCaptions() const;

    // Double click in Grid1 on a row (-1: none selected): a column not yet chosen is flagged
    // and appended to the output. True when it was.
    bool GRID1CL(int row);
    // Double click in Grid2: the column is removed and can be chosen again. True when it was.
    bool GRID2CL(int row);

  private:
    std::vector<AvailableColumn> available_;
    std::vector<AvailableColumn> output_;
};

// How one output column's cell is read from COMP.
class PageNames;
struct CellField {
    int index = -1;  // field of COMP, -1 when COMP has no such field
    reg::RefKind ref = reg::RefKind::None;
    // The names of the reference list by code, when the register made them once for all rows.
    const PageNames* names = nullptr;
};
// Element 0 stands for the number column.
std::vector<CellField> cellFields(const dbf::Table& comp,
                                  const std::vector<std::string>& fieldNames);

// Writes the cells of the current computer for fields 1 to n, each as TRDATA places a cell of
// class f5; element 0 (the number) is the caller's.
void CREATEDATAROW(const Context& ctx, const dbf::Table& comp, const std::vector<CellField>& fields,
                   documents::PageWriter& page);

// What the dialog hands to the writing: the output columns in order and the grouping.
struct RegisterLayout {
    std::vector<AvailableColumn> output;
    bool grouped = false;
    int groupIndex = 0;  // entry of cboGr = available column
};

// Writes the register to fileName and opens it; false (after the stop box) when no output
// column is chosen, and nothing is written. Leaves COMP on its first record (without any order
// after a grouped register) and calls refreshList.
bool EXPTO(Context& ctx, const std::filesystem::path& fileName,
           const std::vector<AvailableColumn>& available, const RegisterLayout& layout,
           const std::function<void()>& refreshList);

}  // namespace kvq::reports

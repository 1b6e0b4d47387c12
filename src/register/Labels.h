#pragma once
// System-unit labels: the template BLANK/lblcomp.rtf filled with the marked computers, one
// label block per computer, written to RPT/LblComp.rtf and opened.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"

namespace kvq::reg {

// The tags a label template may hold: every dictionary field in record order, then "TODAY"
// and "IDCOMP".
std::vector<std::string> labelTags(Context& ctx);

// Fills a cleaned template (bare tag names, Windows-1251 bytes) with the marked computers of
// COMP in the current order and under the filter: each computer takes the first still unfilled
// occurrence of each tag. Inserted values are RTF-escaped and never searched again, so a value
// that happens to spell a tag name stays as it is. Tags left over are removed. COMP is left
// where it was.
std::string fillLabels(Context& ctx, const std::string& cleaned,
                       const std::vector<std::string>& tags);

// The road of a label sheet, shared by the computer and the device labels: the template from
// BLANK (a stop box when it is missing or unreadable), the tag check, the mark rule (a stop box
// when nothing is marked), the filling, the document written to RPT and opened. The table is
// on the record it stood on afterwards. True when the sheet was written and handed to the
// desktop.
struct LabelSheet {
    std::string templateName;       // looked up without regard to case
    std::vector<std::string> tags;  // the tags the check knows
    std::string noMarks;            // the stop box when nothing is marked
    std::filesystem::path output;   // the file name in RPT
    // The mark rule on the table: true leaves it on a marked record, false on record n.
    std::function<bool(dbf::Table&, uint32_t n)> anyMarked;
    // The filled sheet from the cleaned template.
    std::function<std::string(const std::string& cleaned)> fill;
};
bool makeLabelSheet(Context& ctx, dbf::Table& table, const LabelSheet& sheet);

// LABELCOMP: true when the sheet was written and handed to the desktop.
bool LABELCOMP(Context& ctx);

}  // namespace kvq::reg

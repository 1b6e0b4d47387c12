#pragma once
// System-unit labels: the template BLANK/lblcomp.rtf filled with the marked computers, one
// label block per computer, written to RPT/LblComp.rtf and opened.
#include <filesystem>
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

// LABELCOMP: true when the sheet was written and handed to the desktop.
bool LABELCOMP(Context& ctx);

}  // namespace kvq::reg

#pragma once
// The fixed registers of computers and software: computers with their programs, the programs
// of the organisation with their counts, each program with its computers, and the computers
// with their equipment. Each writes PATHRPT/<reportName>.html and opens it.
#include <cstddef>
#include <string>

#include "core/Context.h"

namespace kvq::reports {

// Follows the marks and the list's filter and order; COMP stays on its record.
void REPKESTROVAH(Context& ctx, const std::string& reportName);
// Every SOFT row whatever the marks and the filter; COMP is not touched.
void REPSOFTH(Context& ctx, const std::string& reportName);
// Every SOFT row; computer names are looked up through the list's filter; COMP stays.
void REPSOFTCOMPH(Context& ctx, const std::string& reportName);
// The two above with the room their groups of programs take in memory before they go to
// scratch files beside the page (a stop box, and no page, when those cannot be written).
void writeSoftwareTotals(Context& ctx, const std::string& reportName, size_t room);
void writeSoftwareByComputer(Context& ctx, const std::string& reportName, size_t room);
// Follows the marks and the list's filter and order; devices in DOPO's order; COMP stays.
void REPCOMPDOPO(Context& ctx, const std::string& reportName);

}  // namespace kvq::reports

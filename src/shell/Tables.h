#pragma once
// Opening the data tables for the run and the card sections built from the column dictionary.
#include <filesystem>

#include "core/CardState.h"
#include "core/Context.h"

namespace kvq::shell {

// Opens the eleven data tables under their aliases for the run mode in ctx.APPTYPE, after
// undoing a card save that a crash cut short (shell/SaveJournal.h): packs them
// (not COMPSTRU), clears every computer mark in the workstation mode, and in the portable mode
// puts empty working copies compa/softa/dopoa.dbf in place of comp/soft/dopo.dbf. Ends with COMP
// current on its first record. When a table cannot be opened or a working copy cannot be
// written, it says so in a stop box naming the file, leaves no table open and returns false.
bool OPENAPPDATA(Context& ctx, const std::filesystem::path& dataFolder);

// Rebuilds the card's ACOMPDATA, ACOMPOS and ACOMPUCH from COMPSTRU: sections 1, 2 and 3 in
// record order.
void INITARRAYCOMP(Context& ctx, CardState& card);

}  // namespace kvq::shell

#pragma once
// The start and the exit of the workstation without the window: the password at entry, the
// optional restore before work, the opening of the tables; at exit the layout and the closing.
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ListColumns.h"

namespace kvq::reg {

// What the start handler leaves behind.
enum class StartOutcome {
    Work,  // tables open, the list is to be built
    End,   // the program ends; no data table was opened by the start
};

// The start handler: the password from ini.dbf (one attempt; a missing or unreadable ini.dbf
// ends the program, since nobody could tell whether a password is set), then with "V" the backup
// window (backup: true when it restored, which opens the tables again) or
// the opening and packing of the tables.
StartOutcome startWork(Context& ctx, const std::string& argument,
                       const std::function<bool(Context&)>& backup);

// The exit without the window: the layout stored in COMPSTRU, every table closed.
void finishWork(Context& ctx, const std::vector<ShownColumn>& displayOrder);

}  // namespace kvq::reg

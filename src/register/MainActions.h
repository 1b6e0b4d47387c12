#pragma once
// The functions of other subsystems that the main window's menu and tool bar start. The table
// is filled in app/ (makeMainActions), the one place that knows every subsystem.
#include <cstdint>
#include <functional>
#include <string>

#include "core/CardState.h"
#include "core/Context.h"
#include "service/ServiceKind.h"

namespace kvq::reg {

// What the main window's computer list offers a subsystem that changes COMP while its window
// is open, so that the window need not find the main window.
struct ListCallbacks {
    // Reads the rows again in place; the current record stays selected.
    std::function<void()> refreshList;
    // Selects a record; one that is not shown selects nothing.
    std::function<void(uint32_t recno)> selectRecord;
    // Moves the computer count shown above the list.
    std::function<void(int delta)> addToCount;
};

struct MainActions {
    // Reference lists.
    std::function<void(Context&)> SPRSPIS;
    std::function<void(Context&)> SPRDOPOB;
    std::function<void(Context&)> SPRCABIN;
    // Card: the selected computer, or this computer read into a new card.
    std::function<void(Context&, CardMode mode, const ListCallbacks&)> KARTC;
    // Registers; the argument is the name of the HTML file. The register with chosen columns
    // refreshes the list; the fixed registers leave it alone.
    std::function<void(Context&, const std::string&, const ListCallbacks&)> REPCOMPH;
    std::function<void(Context&, const std::string&)> REPKESTROVAH;
    std::function<void(Context&, const std::string&)> REPCOMPDOPO;
    std::function<void(Context&, const std::string&)> REPOSH;
    std::function<void(Context&, const std::string&)> REPSOFTH;
    std::function<void(Context&, const std::string&)> REPSOFTCOMPH;
    std::function<void(Context&, const std::string&)> REPSOFTLICH;
    std::function<void(Context&)> DOPDEVICE;
    std::function<void(Context&, service::ServiceKind kind)> SERVISECD;
    std::function<void(Context&)> PLANCABINET;
    // Backups: true when a restore was made (the tables are open again).
    std::function<bool(Context&)> BROWSEARHIV;
    // Shell.
    std::function<void(Context&, const ListCallbacks&)> COPYOLDVER;
    std::function<void(Context&)> SETLOGIN;
    std::function<void(Context&, const std::string& title)> ABOUTPROG;
};

}  // namespace kvq::reg

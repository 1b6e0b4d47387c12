#pragma once
// Reading this computer into the card rows: hardware and operating system from the object
// queries, the address of its host name, its installed programs.
#include <functional>
#include <string>
#include <string_view>

#include "core/CardState.h"
#include "core/Context.h"

namespace kvq::collect {

// Rows the reading fills: hardware 1 to 14, operating system 1 to 6 and 8 to 10.
constexpr size_t kHardwareRows = 14;
constexpr size_t kSystemRows = 10;

// Called with the bar value before each step (1 to 15, 15 again, 16); the window redraws and
// processes pending events there. It may throw to stop the reading.
using ReadingProgress = std::function<void(int)>;

// "yyyymmdd..." to "dd.mm.yyyy"; an empty text gives "..".
std::string DATEWMI(std::string_view text);

// A size property text in units of `unit` bytes with exactly two decimals ("465.76").
std::string sizeText(std::string_view propertyText, double unit);

// The reading into the card's ACOMPDATA, ACOMPOS and ASOFT. Writes only the value of rows chosen
// by position, never outside the arrays: a dictionary with fewer rows than the reading fills is
// reported in a stop box and the missing rows are left out. A failure of the query layer throws
// sysinfo::Error.
void WMIINFO(Context& ctx, CardState& card, const std::string& computer,
             const ReadingProgress& progress = {});

// Runs WMIINFO at most once at a time: a call made while one runs (a second press of the
// button during the reading's event processing) does nothing and returns false.
class ReadingOnce {
  public:
    bool run(Context& ctx, CardState& card, const std::string& computer,
             const ReadingProgress& progress);
    bool running() const { return running_; }

  private:
    bool running_ = false;
};

}  // namespace kvq::collect

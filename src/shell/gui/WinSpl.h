#pragma once
// WinSpl: the practically invisible main window of the portable mode, whose start handler
// opens the card of this computer.
#include <QWidget>
#include <functional>

#include "core/CardState.h"
#include "core/Context.h"

namespace kvq::shell {

class WinSpl : public QWidget {
  public:
    explicit WinSpl(Context& ctx);
};

// Defines and activates WinSpl; its start handler runs `card` (the card of this computer in
// the portable mode). Returns when WinSpl is released, with the exit code. The card ends the
// program by releasing WinSpl; when it returns without doing so, WinSpl is released then.
int runPortable(Context& ctx, const std::function<void(Context&, CardMode)>& card);

}  // namespace kvq::shell

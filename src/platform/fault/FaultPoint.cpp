#include "platform/fault/FaultPoint.h"

#ifdef KVQ_FAULT_POINTS

#include <unistd.h>

#include <optional>
#include <utility>

namespace kvq::fault {
namespace {

struct Armed {
    Point point;
    int passes;
    std::function<void()> action;  // run in place of the end when set
};
// Test-only state of the one process the test forked for this point.
std::optional<Armed> armed;

}  // namespace

void reach(Point p) {
    if (!armed || armed->point != p) {
        return;
    }
    if (armed->action) {
        armed->action();
        return;
    }
    if (armed->passes-- == 0) {
        ::_exit(kFaultExitCode);
    }
}

void arm(Point p, int passes) {
    armed = Armed{p, passes, {}};
}

void armAction(Point p, std::function<void()> action) {
    armed = Armed{p, 0, std::move(action)};
}

void disarm() {
    armed.reset();
}

}  // namespace kvq::fault

#endif

#include "platform/fault/FaultPoint.h"

#ifdef KVQ_FAULT_POINTS

#include <unistd.h>

#include <optional>

namespace kvq::fault {
namespace {

struct Armed {
    Point point;
    int passes;
};
// Test-only state of the one process the test forked for this point.
std::optional<Armed> armed;

}  // namespace

void reach(Point p) {
    if (!armed || armed->point != p) {
        return;
    }
    if (armed->passes-- == 0) {
        ::_exit(kFaultExitCode);
    }
}

void arm(Point p, int passes) {
    armed = Armed{p, passes};
}

void disarm() {
    armed.reset();
}

}  // namespace kvq::fault

#endif

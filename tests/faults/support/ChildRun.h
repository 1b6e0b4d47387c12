#pragma once
// An operation run in a child process that ends at an armed fault point.
#include <functional>

#include "platform/fault/FaultPoint.h"

namespace kvq::test {

// Forks; the child arms `point` (letting `passes` passes through) and runs work. True when the
// child ended at the point, false when it finished, threw or ended another way.
bool endsAtPoint(fault::Point point, int passes, const std::function<void()>& work);

}  // namespace kvq::test

#pragma once
// The register as the kill and power-cut tests find it: a context started on an installation,
// two stored computers, and a card save.
#include "core/CardState.h"
#include "core/Context.h"
#include "faults/support/Installation.h"

namespace kvq::test {

// The identifier of the first stored computer.
inline constexpr const char* kStoredComputer = "c4000000001";

// A context on the installation as the program makes one (the workstation's tables open, or
// the portable mode's working copies), with a fixed clock.
void startOn(Context& ctx, const Installation& in, bool portable = false);

// Cabinet 0001 and two computers in it; the first with three programs, a device and two
// service records.
void storeComputers(const Installation& in);

// A card save (of the first stored computer when Stored): every card row gets a value of its
// own and the programs are replaced by two others.
void saveCard(Context& ctx, CardMode mode);

}  // namespace kvq::test

#pragma once
// The two HTML registers of the device window: the devices grouped by type, and the number of
// devices of each type and model. Both see only the devices the device filter lets through and
// leave DOPO current in record order.
#include <optional>
#include <string>

#include "core/Context.h"

namespace kvq::equipment {

inline constexpr const char* kDeviceRegisterTitle = "Реестр дополнительного оборудования";
inline constexpr const char* kTypeRegisterTitle = "Реестр дополнительного оборудования по типам";

// The page of REPDOPO: the marked devices when any is marked, else all.
std::string deviceRegisterPage(Context& ctx);
// The page of REPDOPOTYPE; nothing (after a stop box) when the summary table cannot be made.
std::optional<std::string> typeRegisterPage(Context& ctx);

// Write the page to RPT and open it.
void REPDOPO(Context& ctx);
void REPDOPOTYPE(Context& ctx);

}  // namespace kvq::equipment

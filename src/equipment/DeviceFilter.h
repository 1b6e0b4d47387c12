#pragma once
// The device filter without its window: the condition by cabinet, responsible person or
// equipment type set on DOPO.
#include <optional>
#include <string>

#include "core/Context.h"

namespace kvq::equipment {

enum class DeviceFilterOption { Cabinet = 1, Person = 2, Type = 3 };

// What "Установить" confirmed: the option and the position (0-based) remembered for each box.
struct DeviceFilterChoice {
    DeviceFilterOption option = DeviceFilterOption::Cabinet;
    int cabinet = 0;  // in ASPISCAB
    int person = 0;   // in ASPISOTL
    int type = 0;     // in ASPISOBT
};

// The field of DOPO an option compares.
const char* filterField(DeviceFilterOption option);

// The closing steps of DEVICEFILT: the old filter cleared whatever the answer; a confirmed
// choice sets CABOTLFILTER and the filter of DOPO (a box without an entry at the position sets
// none); DOPO then stands on its first device that passes, or on record 1 when it passes.
void applyDeviceFilter(Context& ctx, const std::optional<DeviceFilterChoice>& choice);

}  // namespace kvq::equipment

#pragma once
// Device labels: the template BLANK/lbldev.rtf filled with the marked devices, one label block
// per device, written to RPT/lbldev.rtf and opened.
#include <string>
#include <vector>

#include "core/Context.h"

namespace kvq::equipment {

// The tags a device label template may hold, in the order the template check takes them.
const std::vector<std::string>& deviceLabelTags();

// Fills a cleaned template (bare tag names) with the marked devices of DOPO in the current order
// and under the device filter: each device takes the first still unfilled occurrence of each
// tag, its values RTF-escaped and never searched again; tags left over are removed. DOPO is left
// where it was.
std::string fillDeviceLabels(Context& ctx, std::string cleaned);

// LABELDEVICE: true when the sheet was written and handed to the desktop.
bool LABELDEVICE(Context& ctx);

}  // namespace kvq::equipment

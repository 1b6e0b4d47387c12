#pragma once
// The two kinds of serviced object: one service window shows the works of one kind.
#include <string_view>

namespace kvq::service {

enum class ServiceKind : char { Computers = 'C', Devices = 'D' };

// SRVC->ID_T of the works on a computer; every other code is a device's type.
inline constexpr std::string_view kComputerTypeCode = "9999";

}  // namespace kvq::service

#pragma once
// The two kinds of serviced object: one service window shows the works of one kind.
#include <optional>
#include <string_view>

namespace kvq::service {

enum class ServiceKind : char { Computers = 'C', Devices = 'D' };

// SRVC->ID_T of the works on a computer; every other code is a device's type.
inline constexpr std::string_view kComputerTypeCode = "9999";

// "C" or "D" (the menu's argument); nothing for anything else.
inline std::optional<ServiceKind> parseServiceKind(std::string_view letter) {
    if (letter == "C") {
        return ServiceKind::Computers;
    }
    if (letter == "D") {
        return ServiceKind::Devices;
    }
    return std::nullopt;
}

}  // namespace kvq::service

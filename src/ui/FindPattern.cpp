/*
 * Turns typed text into a prefix pattern: "  abc " becomes "abc*".
 */
#include "ui/FindPattern.h"

#include "platform/text/TextUtil.h"

namespace kvq::ui {

std::string findPattern(std::string_view typed) {
    return text::trim(typed) + "*";
}

}  // namespace kvq::ui

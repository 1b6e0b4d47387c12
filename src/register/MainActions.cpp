/*
 * Shows a stop box saying the named item is unavailable.
 */
#include "register/MainActions.h"

namespace kvq::reg {

void notAvailable(Context& ctx, const std::string& item) {
    ctx.dialogs->stop(ctx.CNAMEAPP, "Функция \"" + item + "\" в этой версии программы недоступна.");
}

}  // namespace kvq::reg

/*
 * Opening remembers COMP's record, creates the CAB report folder and loads the persons and models
 * lists; closing puts COMP back on the remembered record.
 */
#include "plans/Picker.h"

#include <filesystem>
#include <system_error>

#include "reflists/RefList.h"

namespace kvq::plans {

PickerState openPicker(Context& ctx) {
    PickerState s;
    s.computerRecno = ctx.db.table("COMP").recno();
    ctx.PATHCAB = ctx.PATHRPT / "CAB";
    std::error_code ec;
    // The error_code overload keeps a failed creation from throwing.
    std::filesystem::create_directories(ctx.PATHCAB, ec);
    ctx.ASPISOTL = reflists::SPISTOARRAY(ctx, "SOTL");
    ctx.ASPISOBM = reflists::SPISTOARRAY(ctx, "DOPM");
    return s;
}

void closePicker(Context& ctx, const PickerState& state) {
    ctx.db.table("COMP").go(state.computerRecno);
}

}  // namespace kvq::plans

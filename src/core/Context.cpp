/*
 * Derives every folder path from the one program folder by appending a fixed name, without
 * touching the disk.
 */
#include "core/Context.h"

namespace kvq {

void Context::setProgramFolder(const std::filesystem::path& app) {
    PATHAPP = app;
    PATHRPT = app / "RPT";
    PATHDATA = app / "DATA";
    PATHPXW = app / "PXW";
    PATHBLANK = app / "BLANK";
    PATHBACK = app / "BACK";
    PATHCAB = app / "CAB";
}

}  // namespace kvq

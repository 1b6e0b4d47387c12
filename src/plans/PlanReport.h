#pragma once
// The report of a cabinet plan: the pictures it numbers, the file names of its snapshot and
// page, and the page itself.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plans/PlanEntries.h"

namespace kvq::plans {

// The page shows the snapshot at most this wide.
inline constexpr int kPageImageWidth = 700;

// The snapshot leaves this much of every edge of the window out.
inline constexpr int kSnapshotInset = 5;

// The placed entries in entry order: label n (from 1) marks entry shown[n - 1].
std::vector<size_t> shownPictures(const std::vector<PlanEntry>& entries);

// The file name both files are named by: the cabinet name made safe for a file name; a name
// that leaves nothing (empty, only dots, separators or blanks) takes "cab" and the code.
std::string planFileBase(const Cabinet& cabinet);

// The width the page gives the picture: the window's outer width, at most 700.
int pageImageWidth(int outerWidth);

// The label drawn under picture n: "n. name".
std::string pictureLabel(size_t number, const PlanEntry& e);

// The page: title, the picture by its bare file name, and one row per shown picture.
std::string cabinetPlanPage(const std::string& cabinetName, const std::string& pictureFile,
                            int imageWidth, const std::vector<PlanEntry>& entries);

}  // namespace kvq::plans

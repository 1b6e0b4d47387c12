#pragma once
// A page, document or the help file handed to the desktop's program for it; when none opens
// it, a box says which file lies where, so that the user can open it by hand.
#include <filesystem>
#include <string>

namespace kvq {
struct Context;
}

namespace kvq::documents {

// What the file is, for the box.
enum class Opened { Page, Document, Help };

// The box's text for a file that did not open.
std::string notOpenedText(Opened what, const std::filesystem::path& file);

// Opens the file with ctx.desktop (nothing without one); a failure gets a box, the file stays.
void openForUser(Context& ctx, const std::filesystem::path& file, Opened what, int showCommand);

}  // namespace kvq::documents

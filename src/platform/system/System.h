#pragma once
// Where the program lies, where it may scratch, what this computer is called.
#include <filesystem>
#include <string>
#include <string_view>

namespace kvq::sys {

// Full path of the running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path executablePath();

// The system temporary folder (TMPDIR, else /tmp).
std::filesystem::path systemTempFolder();

// The computer's network name: the host name up to its first dot.
std::string networkName();
// A host name up to its first dot ("pc1.corp.local" gives "pc1").
std::string shortHostName(std::string_view host);

// Blocks of a quarter megabyte and more are mapped on their own from now on and go back to the
// system when freed, whatever was freed before (the allocator would otherwise raise that bound
// to the largest block freed so far and keep such blocks in the heap): what a window of a large
// register builds goes when it closes. Called once, at the start.
void giveBackLargeBlocks();

// A folder of this user only below `parent`, named `base` + "-" + the user id: created with
// mode 0700 when missing; an existing one is used only when it is a real folder (no link) owned
// by this user, and its mode is narrowed to 0700. Empty path and a reason when it cannot be had.
std::filesystem::path privateFolder(const std::filesystem::path& parent, const std::string& base,
                                    std::string& error);

}  // namespace kvq::sys

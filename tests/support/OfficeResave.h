#pragma once
// A document opened and saved again by a word processor (LibreOffice), as a user does with a
// template. Tests skip themselves where no word processor is installed.
#include <filesystem>
#include <optional>

namespace kvq::test {

// The path of LibreOffice's soffice, or nothing.
std::optional<std::filesystem::path> findOffice();

// Converts `document` to RTF with LibreOffice into `outFolder` (same file name); the converted
// file's path, or nothing when the conversion failed.
std::optional<std::filesystem::path> resaveAsRtf(const std::filesystem::path& document,
                                                 const std::filesystem::path& outFolder);

}  // namespace kvq::test

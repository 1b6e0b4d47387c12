#pragma once
// RTF documents made from a template in the templates folder: loading it (one size limit),
// filling its tags and writing the filled document.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace kvq::documents {

// A template larger than this is not one of ours.
inline constexpr std::uintmax_t kMaxTemplateBytes = 16u << 20;

enum class TemplateStatus { Ok, Missing, Unreadable };

struct RtfTemplate {
    TemplateStatus status = TemplateStatus::Missing;
    std::string bytes;           // the file's bytes when Ok
    std::filesystem::path file;  // the file found; empty when Missing
};

// The template `name` in `folder`, the name matched without regard to case (files::findNoCase).
// Unreadable also when it is larger than kMaxTemplateBytes.
RtfTemplate loadRtfTemplate(const std::filesystem::path& folder, std::string_view name);

// The bytes of a template file; nothing when it cannot be read or is larger than
// kMaxTemplateBytes.
std::optional<std::string> readRtfTemplate(const std::filesystem::path& file);

// Fills the tags of a cleaned template (CLEARTAGRTF). An inserted value is never searched for
// tags again, and each tag's search goes on from where its last fill ended, so filling a sheet
// of many blocks reads the template once per tag.
class TagFiller {
  public:
    explicit TagFiller(std::string cleaned) : text_(std::move(cleaned)) {}

    // Replaces the first occurrence of tag that is still template text; false when none is left.
    bool fillFirst(const std::string& tag, const std::string& rtfValue);
    // Replaces every occurrence still left; the number replaced.
    int fillAll(const std::string& tag, const std::string& rtfValue);
    // The filled text, with every occurrence of the given tags still in the template text
    // removed (tag by tag, in their order).
    std::string finish(const std::vector<std::string>& tags) &&;

  private:
    struct Fill {
        size_t end;
        std::string value;
    };
    bool overlapsFill(size_t begin, size_t end) const;

    std::string text_;
    std::map<size_t, Fill> fills_;  // by start in text_; never overlapping
    std::unordered_map<std::string, size_t> searchFrom_;
};

// Writes the document whole or not at all, with the end-of-file byte 0x1A after the text; cause,
// when given, gets the system's reason of a failed write.
bool writeRtfDocument(const std::filesystem::path& out, std::string_view rtf,
                      std::error_code* cause = nullptr);

}  // namespace kvq::documents

/*
 * Loads RTF templates under the size cap, fills their tags through TagFiller and writes the filled
 * document. TagFiller never changes the cleaned template: it records each fill as a span keyed by
 * its start, and the spans never overlap. fillFirst and fillAll add spans. finish, called once on
 * an rvalue, joins the template pieces and the values in order of position. Each tag keeps its own
 * search cursor, so repeated fills of one tag move forward through the text.
 */
#include "documents/RtfTemplate.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/files/ReadFile.h"
#include "platform/text/TextUtil.h"

namespace kvq::documents {

std::optional<std::string> readRtfTemplate(const std::filesystem::path& file) {
    return files::readFileCapped(file, kMaxTemplateBytes);
}

// When findNoCase finds nothing, the status stays Missing and the path stays empty; a file that is
// found but cannot be read keeps its path with the status Unreadable.
RtfTemplate loadRtfTemplate(const std::filesystem::path& folder, std::string_view name) {
    RtfTemplate t;
    t.file = files::findNoCase(folder, name);
    if (t.file.empty())
        return t;
    std::optional<std::string> bytes = readRtfTemplate(t.file);
    if (!bytes) {
        t.status = TemplateStatus::Unreadable;
        return t;
    }
    t.status = TemplateStatus::Ok;
    t.bytes = std::move(*bytes);
    return t;
}

bool TagFiller::overlapsFill(size_t begin, size_t end) const {
    // upper_bound gives the first fill that starts after begin, and it overlaps when it starts
    // before end. The fill just before it starts at or before begin, and it overlaps when its end
    // passes begin. Because fills never overlap each other, these two neighbours are the only ones
    // to check. Example: a fill [10,16) and a span [12,15) give 16 > 12, so they overlap.
    auto next = fills_.upper_bound(begin);
    if (next != fills_.end() && next->first < end)
        return true;
    return next != fills_.begin() && std::prev(next)->second.end > begin;
}

bool TagFiller::fillFirst(const std::string& tag, const std::string& rtfValue) {
    // An empty tag would match at every position, so it fills nothing.
    if (tag.empty())
        return false;
    // Everything before the cursor holds no fillable occurrence: the last fill of this tag was
    // the first one, and later fills only take text away.
    size_t& from = searchFrom_.try_emplace(tag, 0).first->second;
    while (from != std::string::npos) {
        const size_t at = text_.find(tag, from);
        if (at == std::string::npos) {
            from = std::string::npos;
            break;
        }
        if (overlapsFill(at, at + tag.size())) {
            // A match that overlaps a fill moves on by one byte, not by the tag's length, so a
            // match that starts inside this one is still found.
            from = at + 1;
            continue;
        }
        fills_.emplace(at, Fill{at + tag.size(), rtfValue});
        // The cursor moves past the filled span; the value is kept in fills_, never in text_, so
        // later searches never see it.
        from = at + tag.size();
        return true;
    }
    return false;
}

int TagFiller::fillAll(const std::string& tag, const std::string& rtfValue) {
    int n = 0;
    while (fillFirst(tag, rtfValue))
        ++n;
    return n;
}

std::string TagFiller::finish(const std::vector<std::string>& tags) && {
    std::string out;
    const auto appendTemplate = [&](size_t begin, size_t end) {
        // Tags are removed only from template pieces, so an inserted value that contains a tag
        // name keeps it.
        std::string piece = text_.substr(begin, end - begin);
        for (const std::string& tag : tags)
            piece = text::removeAll(piece, tag);
        out += piece;
    };
    size_t pos = 0;
    for (auto& [start, fill] : fills_) {
        appendTemplate(pos, start);
        out += fill.value;
        pos = fill.end;
    }
    appendTemplate(pos, text_.size());
    return out;
}

bool writeRtfDocument(const std::filesystem::path& out, std::string_view rtf,
                      std::error_code* cause) {
    files::AtomicFile file(out);
    if (file.ok()) {
        // The text is written only when the file opened; commit's result decides success in both
        // cases, and on failure file.error() fills cause.
        file.stream() << rtf << '\x1A';
    }
    if (file.commit()) {
        return true;
    }
    if (cause != nullptr) {
        *cause = file.error();
    }
    return false;
}

}  // namespace kvq::documents

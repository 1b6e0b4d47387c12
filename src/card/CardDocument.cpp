#include "card/CardDocument.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "card/CardSave.h"
#include "documents/RtfTags.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/text/TextUtil.h"

namespace kvq::card {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxTemplateBytes = 16u * 1024u * 1024u;
constexpr const char* kSoftMarker = "TABLEP";
constexpr const char* kDopMarker = "TABLED";

// The text being built: pieces of the template, which may still hold tags, inserted values,
// which are never searched again, and the places of the two row blocks.
enum class Kind { Template, Value, SoftRows, DopRows };
struct Piece {
    std::string text;
    Kind kind = Kind::Template;
};
using Pieces = std::vector<Piece>;

// Replaces the first (once) or every occurrence of the tag in the template pieces.
void fill(Pieces& pieces, const std::string& tag, const std::string& value, bool once) {
    if (tag.empty()) {
        return;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind != Kind::Template) {
            continue;
        }
        const size_t at = pieces[i].text.find(tag);
        if (at == std::string::npos) {
            continue;
        }
        Piece after{pieces[i].text.substr(at + tag.size()), Kind::Template};
        pieces[i].text.resize(at);
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      {Piece{value, Kind::Value}, std::move(after)});
        if (once) {
            return;
        }
        ++i;  // the value piece; the loop goes on with the rest of the text
    }
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return;
    }
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(s, pos, hit - pos);
        out += to;
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// The row template of a block: the stretch from the first marker to the end of the last one is
// replaced by a single marker wherever it occurs; its text without markers, without its first
// "\par", trimmed, is the template of one row. Nothing when the marker is missing.
std::optional<std::string> takeBlock(std::string& text, const std::string& marker) {
    const size_t first = text.find(marker);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.rfind(marker);
    std::string block = text.substr(first, last + marker.size() - first);
    replaceAll(text, block, marker);
    replaceAll(block, marker, "");
    if (const size_t par = block.find("\\par"); par != std::string::npos) {
        block.erase(par, 4);
    }
    return text::trim(block);
}

// The main text with its markers as pieces of their own.
Pieces splitAtMarkers(const std::string& text) {
    Pieces pieces;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t p = text.find(kSoftMarker, pos);
        const size_t d = text.find(kDopMarker, pos);
        const size_t at = std::min(p, d);
        if (at == std::string::npos) {
            pieces.push_back({text.substr(pos), Kind::Template});
            break;
        }
        pieces.push_back({text.substr(pos, at - pos), Kind::Template});
        pieces.push_back({"", at == p ? Kind::SoftRows : Kind::DopRows});
        pos = at + std::string_view(kSoftMarker).size();
    }
    return pieces;
}

std::string join(const Pieces& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        out += p.text;
    }
    return out;
}

std::string dateText(const Date& d) {
    return d.empty() ? std::string() : d.toText();
}

// The values that fill the whole text: the fixed ones, then every card row.
void fillCardValues(const Context& ctx, const Card& card, const std::string& comment,
                    Pieces& pieces) {
    using documents::rtfEscape;
    fill(pieces, "COMPNAME", rtfEscape(documentName(ctx, card)), false);
    fill(pieces, "COMENT", rtfEscape(text::trim(comment)), false);
    fill(pieces, "IDCOMP", rtfEscape(text::trim(ctx.IDCOMP)), false);
    for (const auto* rows : {&ctx.ACOMPDATA, &ctx.ACOMPOS, &ctx.ACOMPUCH}) {
        for (const CardRow& row : *rows) {
            fill(pieces, text::trim(row.field), rtfEscape(row.value), false);
        }
    }
}

Pieces toPieces(const std::optional<std::string>& text) {
    return text ? Pieces{{*text, Kind::Template}} : Pieces{};
}

}  // namespace

std::vector<std::string> documentTags(const Context& ctx) {
    std::vector<std::string> tags = {"IDCOMP", "COMPNAME", "DATEKART", "TABLEP",  "NPPO",
                                     "NAMEPO", "DATEPO",   "LICPO",    "TABLED",  "NPDO",
                                     "NAMEDO", "DATEDO",   "INVDO",    "COMNTDO", "COMENT"};
    for (const auto* rows : {&ctx.ACOMPDATA, &ctx.ACOMPOS, &ctx.ACOMPUCH}) {
        for (const CardRow& row : *rows) {
            tags.push_back(text::trim(row.field));
        }
    }
    return tags;
}

std::string documentName(const Context& ctx, const Card& card) {
    const std::string name = card.mode == 2 ? text::trim(card.storedName) : ctx.COMPNAME;
    const std::string id = text::trim(ctx.IDCOMP);
    return safeFileName(name, id.empty() ? std::string("computer") : id);
}

std::string fillCardDocument(const Context& ctx, const Card& card, const std::string& cleaned,
                             const std::string& comment) {
    using documents::rtfEscape;
    std::string text = cleaned;
    const auto softTemplate = takeBlock(text, kSoftMarker);
    const auto dopTemplate = takeBlock(text, kDopMarker);

    Pieces main = splitAtMarkers(text);
    Pieces softRow = toPieces(softTemplate);
    Pieces dopRow = toPieces(dopTemplate);
    for (Pieces* p : {&main, &softRow, &dopRow}) {
        fillCardValues(ctx, card, comment, *p);
    }

    Pieces dopRows;
    for (size_t n = 0; n < card.dop.size(); ++n) {
        const DopGridRow& d = card.dop[n];
        Pieces row = dopRow;
        fill(row, "NPDO", std::to_string(n + 1), true);
        fill(row, "NAMEDO",
             rtfEscape(text::trim(d.typeName)) + " \\par " + rtfEscape(text::trim(d.modelName)),
             true);
        fill(row, "DATEDO", dateText(d.date), true);
        fill(row, "INVDO", rtfEscape(text::trim(d.inv)), true);
        fill(row, "COMNTDO", rtfEscape(text::trim(d.comment)), true);
        row.push_back({"\r\n", Kind::Value});
        dopRows.insert(dopRows.end(), row.begin(), row.end());
    }
    Pieces softRows;
    for (size_t n = 0; n < card.soft.size(); ++n) {
        const SoftGridRow& s = card.soft[n];
        Pieces row = softRow;
        fill(row, "NPPO", std::to_string(n + 1), true);
        fill(row, "NAMEPO", rtfEscape(text::trim(s.name)), true);
        fill(row, "LICPO", rtfEscape(text::trim(s.licenceName)), true);
        fill(row, "DATEPO", dateText(s.date), true);
        row.push_back({"\r\n", Kind::Value});
        softRows.insert(softRows.end(), row.begin(), row.end());
    }

    Pieces out;
    for (Piece& p : main) {
        if (p.kind == Kind::SoftRows) {
            out.insert(out.end(), softRows.begin(), softRows.end());
        } else if (p.kind == Kind::DopRows) {
            out.insert(out.end(), dopRows.begin(), dopRows.end());
        } else {
            out.push_back(std::move(p));
        }
    }
    fill(out, "DATEKART", ctx.clock->now().date.toText(), false);
    return join(out);
}

fs::path KARTCREATERTF(Context& ctx, const Card& card, const std::string& comment) {
    const fs::path folder = ctx.PATHAPP / "KART";
    const fs::path out = folder / (documentName(ctx, card) + ".rtf");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось создать папку " + folder.string());
        return {};
    }
    const fs::path templ = files::findNoCase(ctx.PATHBLANK, "kartcomp.rtf");
    if (templ.empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Отсутствует бланк карточки");
        return {};
    }
    const std::uintmax_t size = fs::file_size(templ, ec);
    std::string bytes;
    if (!ec && size <= kMaxTemplateBytes) {
        std::ifstream in(templ, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (ec || size > kMaxTemplateBytes) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось прочитать бланк карточки " + templ.string());
        return {};
    }
    const std::string cleaned = documents::CLEARTAGRTF(bytes, documentTags(ctx), *ctx.dialogs);
    if (cleaned.empty()) {
        return {};
    }
    const std::string document = fillCardDocument(ctx, card, cleaned, comment);

    files::AtomicFile file(out);
    if (file.ok()) {
        file.stream() << document << '\x1A';
    }
    if (!file.ok() || !file.commit()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось записать файл " + out.string());
        return {};
    }
    if (ctx.desktop) {
        ctx.desktop->open(out, 5);
    }
    return out;
}

}  // namespace kvq::card

#include "register/Labels.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "documents/RtfTags.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FindNoCase.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerList.h"

namespace kvq::reg {

namespace {

// A template bigger than this is not a label sheet.
constexpr std::uintmax_t kMaxTemplateBytes = 16u * 1024u * 1024u;

// The text being filled: pieces of the template, which may still hold tags, and inserted
// values, which are never searched.
struct Piece {
    std::string text;
    bool fromTemplate;
};

bool fillFirst(std::vector<Piece>& pieces, const std::string& tag, const std::string& value) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].fromTemplate) {
            continue;
        }
        const size_t at = pieces[i].text.find(tag);
        if (at == std::string::npos) {
            continue;
        }
        Piece after{pieces[i].text.substr(at + tag.size()), true};
        pieces[i].text.resize(at);
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      {Piece{value, false}, std::move(after)});
        return true;
    }
    return false;
}

void removeAll(std::string& text, const std::string& tag) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(tag, from)) != std::string::npos; from = at + tag.size()) {
        out.append(text, from, at - from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

std::string valueFor(Context& ctx, dbf::Table& comp, const std::string& tag) {
    if (tag == "OS_LIC") {
        return reflists::NAMESPR(ctx.ASPISLIC, comp.getString("OS_LIC"));
    }
    if (tag == "CABIN_") {
        return reflists::NAMESPR(ctx.ASPISCAB, comp.getString("CABIN_"));
    }
    if (tag == "OTV_L") {
        return reflists::NAMESPR(ctx.ASPISOTL, comp.getString("OTV_L"));
    }
    return comp.fieldIndex(tag) >= 0 ? comp.getTrimmed(tag) : std::string();
}

}  // namespace

std::vector<std::string> labelTags(Context& ctx) {
    std::vector<std::string> tags;
    ctx.db.table("COMPSTRU").scan([&](dbf::Table& t) {
        tags.push_back(text::trim(t.getString("FIELD_")));
    });
    tags.push_back("TODAY");
    tags.push_back("IDCOMP");
    return tags;
}

std::string fillLabels(Context& ctx, const std::string& cleaned,
                       const std::vector<std::string>& tags) {
    dbf::Table& comp = ctx.db.table("COMP");
    const uint32_t saved = comp.recno();
    const std::string today = ctx.clock->now().date.toText();
    std::vector<Piece> pieces{{cleaned, true}};
    for (comp.goTop(); !comp.eof(); comp.skip()) {
        if (comp.getNumber("M_") != 1) {
            continue;
        }
        for (const std::string& tag : tags) {
            if (tag.empty()) {
                continue;
            }
            std::string value;
            if (tag == "IDCOMP") {
                value = comp.getString("ID_");
            } else if (tag == "TODAY") {
                value = today;
            } else {
                value = valueFor(ctx, comp, tag);
            }
            fillFirst(pieces, tag, documents::rtfEscape(value));
        }
    }
    comp.go(saved);

    std::string out;
    for (Piece& p : pieces) {
        if (p.fromTemplate) {
            for (const std::string& tag : tags) {
                if (!tag.empty()) {
                    removeAll(p.text, tag);
                }
            }
        }
        out += p.text;
    }
    return out;
}

bool LABELCOMP(Context& ctx) {
    dbf::Table& comp = ctx.db.select("COMP");
    const uint32_t saved = comp.recno();
    const std::vector<std::string> tags = labelTags(ctx);

    const std::filesystem::path templ = files::findNoCase(ctx.PATHBLANK, "lblcomp.rtf");
    if (templ.empty()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Отсутствует бланк наклеек");
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(templ, ec);
    std::string bytes;
    if (!ec && size <= kMaxTemplateBytes) {
        std::ifstream in(templ, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (ec || size > kMaxTemplateBytes) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось прочитать бланк наклеек");
        return false;
    }
    const std::string cleaned = documents::CLEARTAGRTF(bytes, tags, *ctx.dialogs);
    if (cleaned.empty()) {
        return false;
    }
    if (!IFMETKACOMP(comp, saved)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Нет отмеченных компьютеров");
        return false;
    }
    const std::string sheet = fillLabels(ctx, cleaned, tags);
    comp.go(saved);

    const std::filesystem::path out = ctx.PATHRPT / "LblComp.rtf";
    files::AtomicFile file(out);
    if (file.ok()) {
        file.stream() << sheet << '\x1A';
    }
    if (!file.ok() || !file.commit()) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось записать файл " + out.string());
        return false;
    }
    ctx.desktop->open(out, 5);
    return true;
}

}  // namespace kvq::reg

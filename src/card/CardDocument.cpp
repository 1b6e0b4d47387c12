/*
 * Turns the open card into its RTF document. KARTCREATERTF prepares the KART folder, loads the
 * kartcomp.rtf template, cleans its tags and hands the result to fillCardDocument. That function
 * lifts the TABLEP and TABLED blocks out as row templates and builds one filled row per program
 * and per GridDop device. It puts the rows back at the markers, then fills the card-wide tags.
 * Device rows come from card.dop, not ADOPO, so fillGrids must have run first.
 */
#include "card/CardDocument.h"

#include <optional>
#include <system_error>

#include "card/CardSave.h"
#include "documents/OpenForUser.h"
#include "documents/RtfTags.h"
#include "documents/RtfTemplate.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/SafeFileName.h"
#include "platform/text/TextUtil.h"

namespace kvq::card {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoftMarker = "TABLEP";
constexpr const char* kDopMarker = "TABLED";

// The row template of a block: the stretch from the first marker to the end of the last one is
// replaced by a single marker wherever it occurs; its text without markers, without its first
// "\par", trimmed, is the template of one row. Nothing when the marker is missing.
std::optional<std::string> takeBlock(std::string& text, const std::string& marker) {
    // For "A TABLEP\par NPPO NAMEPO TABLEP B" the text becomes "A TABLEP B" and the row template
    // "NPPO NAMEPO"; with one marker the stretch is the marker itself, so the text keeps it and
    // the template is empty.
    const size_t first = text.find(marker);
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t last = text.rfind(marker);
    std::string block = text.substr(first, last + marker.size() - first);
    text = text::replaceAll(text, block, marker);
    block = text::removeAll(block, marker);
    if (const size_t par = block.find("\\par"); par != std::string::npos) {
        block.erase(par, 4);
    }
    return text::trim(block);
}

std::string dateText(const dbf::Date& d) {
    // An empty date leaves its tag blank.
    return d.empty() ? std::string() : d.toText();
}

// The values that fill the whole text: the fixed ones, then every card row.
void fillCardValues(const Context& ctx, const Card& card, const std::string& comment,
                    documents::TagFiller& text) {
    using documents::rtfEscape;
    // The name is escaped after documentName made it a file name, so the document shows the same
    // name as its file.
    text.fillAll("COMPNAME", rtfEscape(documentName(ctx, card)));
    text.fillAll("COMENT", rtfEscape(text::trim(comment)));
    text.fillAll("IDCOMP", rtfEscape(text::trim(card.IDCOMP)));
    for (const auto* rows : {&card.ACOMPDATA, &card.ACOMPOS, &card.ACOMPUCH}) {
        for (const CardRow& row : *rows) {
            text.fillAll(text::trim(row.field), rtfEscape(row.value));
        }
    }
}

// The rows of a block, each from the row template filled with the card values, then with the
// row's own values (first occurrence each) and the date. No rows without a row template.
template <typename Row, typename FillRow>
std::string blockRows(const Context& ctx, const Card& card, const std::string& comment,
                      const std::optional<std::string>& rowTemplate, const std::vector<Row>& rows,
                      const std::string& today, FillRow fillRow) {
    if (!rowTemplate) {
        return {};
    }
    // Card-wide values are filled once into this copy, and each row starts from a copy of it.
    documents::TagFiller withCard(*rowTemplate);
    fillCardValues(ctx, card, comment, withCard);
    std::string out;
    for (size_t n = 0; n < rows.size(); ++n) {
        documents::TagFiller row = withCard;
        fillRow(row, n + 1, rows[n]);
        row.fillAll("DATEKART", today);
        out += std::move(row).finish({});
        // With no programs or devices the block text is empty, so its marker is replaced by
        // nothing.
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::vector<std::string> documentTags(const Card& card) {
    std::vector<std::string> tags = {"IDCOMP", "COMPNAME", "DATEKART", "TABLEP",  "NPPO",
                                     "NAMEPO", "DATEPO",   "LICPO",    "TABLED",  "NPDO",
                                     "NAMEDO", "DATEDO",   "INVDO",    "COMNTDO", "COMENT"};
    for (const auto* rows : {&card.ACOMPDATA, &card.ACOMPOS, &card.ACOMPUCH}) {
        for (const CardRow& row : *rows) {
            tags.push_back(text::trim(row.field));
        }
    }
    return tags;
}

std::string documentName(const Context& ctx, const Card& card) {
    const std::string name =
        card.mode == CardMode::Stored ? text::trim(card.storedName) : ctx.COMPNAME;
    const std::string id = text::trim(card.IDCOMP);
    return files::safeFileName(name, id.empty() ? std::string("computer") : id);
}

std::string fillCardDocument(const Context& ctx, const Card& card, const std::string& cleaned,
                             const std::string& comment) {
    using documents::rtfEscape;
    // Read once, so every DATEKART, in the body and in each row, shows the same date.
    const std::string today = ctx.clock->now().date.toText();
    std::string text = cleaned;
    const auto softTemplate = takeBlock(text, kSoftMarker);
    const auto dopTemplate = takeBlock(text, kDopMarker);

    const std::string softRows =
        blockRows(ctx, card, comment, softTemplate, card.ASOFT, today,
                  [&ctx](documents::TagFiller& row, size_t n, const SoftRow& program) {
                      const SoftGridRow s = softGridRow(ctx, program);
                      row.fillFirst("NPPO", std::to_string(n));
                      row.fillFirst("NAMEPO", rtfEscape(text::trim(s.name)));
                      row.fillFirst("LICPO", rtfEscape(text::trim(s.licenceName)));
                      row.fillFirst("DATEPO", dateText(s.date));
                  });
    const std::string dopRows =
        blockRows(ctx, card, comment, dopTemplate, card.dop, today,
                  [](documents::TagFiller& row, size_t n, const DopGridRow& d) {
                      row.fillFirst("NPDO", std::to_string(n));
                      // Each name is escaped on its own and the RTF paragraph break between them
                      // is added afterwards, so the break itself is not escaped.
                      row.fillFirst("NAMEDO", rtfEscape(text::trim(d.typeName)) + " \\par " +
                                                  rtfEscape(text::trim(d.modelName)));
                      row.fillFirst("DATEDO", dateText(d.date));
                      row.fillFirst("INVDO", rtfEscape(text::trim(d.inv)));
                      row.fillFirst("COMNTDO", rtfEscape(text::trim(d.comment)));
                  });

    // The markers first, so that no tag is found across one.
    documents::TagFiller main(std::move(text));
    main.fillAll(kSoftMarker, softRows);
    main.fillAll(kDopMarker, dopRows);
    fillCardValues(ctx, card, comment, main);
    main.fillAll("DATEKART", today);
    return std::move(main).finish({});
}

fs::path KARTCREATERTF(Context& ctx, const Card& card, const std::string& comment) {
    const fs::path folder = ctx.PATHAPP / "KART";
    const fs::path out = folder / (documentName(ctx, card) + ".rtf");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // is_directory also catches a path that exists as something other than a folder.
    if (ec || !fs::is_directory(folder, ec)) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не удалось создать папку " + folder.string());
        return {};
    }
    const documents::RtfTemplate templ = documents::loadRtfTemplate(ctx.PATHBLANK, "kartcomp.rtf");
    if (templ.status == documents::TemplateStatus::Missing) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Отсутствует бланк карточки");
        return {};
    }
    if (templ.status == documents::TemplateStatus::Unreadable) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          "Не удалось прочитать бланк карточки " + templ.file.string());
        return {};
    }
    const std::string cleaned =
        documents::CLEARTAGRTF(templ.bytes, documentTags(card), *ctx.dialogs);
    // An empty cleaned text ends the build with no box from this function.
    if (cleaned.empty()) {
        return {};
    }
    const std::string document = fillCardDocument(ctx, card, cleaned, comment);

    if (std::error_code cause; !documents::writeRtfDocument(out, document, &cause)) {
        ctx.dialogs->stop(ctx.CNAMEAPP,
                          files::notWrittenText(out, cause, "карточка компьютера не записана"));
        return {};
    }
    // The path is returned whatever openForUser does.
    documents::openForUser(ctx, out, documents::Opened::Document, 5);
    return out;
}

}  // namespace kvq::card

/*
 * Turns the column dictionary COMPSTRU into list columns and writes the user's layout back.
 * buildColumns reads the shown records, orders them by NOM_COL and maps the three reference fields
 * to NameSpr expressions. refKindOf, sortFieldOf and refListOf draw on the same kRefColumns table.
 * storeLayout stores positions and widths, and dictionaryRows with toggleDictionaryMark serve the
 * column chooser.
 */
#include "register/ListColumns.h"

#include <algorithm>
#include <cmath>

#include "platform/text/TextUtil.h"

namespace kvq::reg {

namespace {

struct RefColumn {
    const char* field;
    const char* expression;
    RefKind kind;
};

// Each reference column shows a name through its list; field is the stored code, and expression is
// the display form.
constexpr RefColumn kRefColumns[] = {
    {"OS_LIC", "NameSpr(aSpisLic,COMP->OS_LIC)", RefKind::Licence},
    {"CABIN_", "NameSpr(aSpisCab,COMP->CABIN_)", RefKind::Cabinet},
    {"OTV_L", "NameSpr(aSpisOtL,COMP->OTV_L)", RefKind::Person},
};

}  // namespace

std::vector<ListColumn> buildColumns(dbf::Table& compstru, double kwidht) {
    std::vector<ListColumn> columns;
    // The mark column always comes first, 20 pixels wide, bound to M_.
    columns.push_back({"", 20, "m_", "M_", true, RefKind::None});

    struct Entry {
        std::string caption;
        std::string field;
        int width;
        double position;
    };
    std::vector<Entry> entries;
    compstru.scan([&](dbf::Table& t) {
        if (t.getNumber("M_") == 0) {
            return;
        }
        entries.push_back({text::trim(t.getString("NAME_")), text::trim(t.getString("FIELD_")),
                           static_cast<int>(t.getNumber("WIDTH_COL")), t.getNumber("NOM_COL")});
    });
    // storeLayout leaves unplaced records at 99, so a column that was marked after the last stored
    // layout sorts after every placed one.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.position < b.position; });

    for (const Entry& e : entries) {
        ListColumn c;
        c.header = e.caption;
        // A zero width is derived from the caption: an 8-character caption with kwidht 1.25 gives
        // lround(8 * 9 * 1.25) = 90.
        c.width = e.width != 0
                      ? e.width
                      : static_cast<int>(std::lround(
                            static_cast<double>(text::charLength(e.caption)) * 9.0 * kwidht));
        c.field = e.field;
        c.expression = e.field;
        for (const RefColumn& r : kRefColumns) {
            if (e.field == r.field) {
                c.expression = r.expression;
            }
        }
        c.ref = refKindOf(e.field);
        columns.push_back(std::move(c));
    }
    return columns;
}

RefKind refKindOf(std::string_view field) {
    for (const RefColumn& r : kRefColumns) {
        if (field == r.field) {
            return r.kind;
        }
    }
    return RefKind::None;
}

std::string sortFieldOf(std::string_view expression) {
    for (const RefColumn& r : kRefColumns) {
        // This is a substring match, so "NameSpr(aSpisCab,COMP->CABIN_)" yields "CABIN_"; an
        // expression containing none of the three fields is returned unchanged.
        if (expression.find(r.field) != std::string_view::npos) {
            return r.field;
        }
    }
    return std::string(expression);
}

const RefList& refListOf(const Context& ctx, RefKind kind) {
    // None and any unlisted kind get a shared empty list, so callers always receive a valid
    // reference.
    static const RefList kEmpty;
    switch (kind) {
        case RefKind::Licence:
            return ctx.ASPISLIC;
        case RefKind::Cabinet:
            return ctx.ASPISCAB;
        case RefKind::Person:
            return ctx.ASPISOTL;
        case RefKind::None:
            break;
    }
    return kEmpty;
}

void storeLayout(dbf::Table& compstru, const std::vector<ShownColumn>& displayOrder) {
    // Resetting every record first is what leaves the columns missing from displayOrder at 99.
    compstru.replaceAll("NOM_COL", 99.0);
    // k + 1 counts the mark column, so the first data column after it is stored as position 2.
    for (size_t k = 0; k < displayOrder.size(); ++k) {
        const ShownColumn& c = displayOrder[k];
        if (c.mark) {
            continue;
        }
        const std::string header = c.header;
        if (compstru.locate(
                [&](const dbf::Table& t) { return text::rtrim(t.getString("NAME_")) == header; })) {
            compstru.set("WIDTH_COL", static_cast<double>(c.width));
            compstru.set("NOM_COL", static_cast<double>(k + 1));
        }
    }
    compstru.commit();
    compstru.goTop();
}

Rgb sectionColour(double section) {
    // Sections 1 to 3 have their own tints, and any other value, 0 included, is grey.
    if (section == 1) {
        return {240, 240, 220};
    }
    if (section == 2) {
        return {220, 240, 220};
    }
    if (section == 3) {
        return {240, 220, 220};
    }
    return {230, 230, 230};
}

uint32_t BACKCLRSTRU(double section) {
    const Rgb c = sectionColour(section);
    // Section 1 gives 240 + 240 * 256 + 220 * 65536 = 14479600.
    return static_cast<uint32_t>(c[0]) + static_cast<uint32_t>(c[1]) * 256u +
           static_cast<uint32_t>(c[2]) * 65536u;
}

}  // namespace kvq::reg

namespace kvq::reg {

std::vector<DictionaryRow> dictionaryRows(dbf::Table& compstru) {
    std::vector<DictionaryRow> rows;
    compstru.scan([&](dbf::Table& t) {
        // The record number is kept so that a later toggleDictionaryMark can go straight back to
        // the row.
        rows.push_back({t.recno(), text::trim(t.getString("NAME_")), t.getNumber("M_") != 0,
                        t.getNumber("SECT_")});
    });
    compstru.goTop();
    return rows;
}

bool toggleDictionaryMark(dbf::Table& compstru, uint32_t recno) {
    // A record number past the end leaves the table at eof, and the toggle then reports false
    // without writing.
    compstru.go(recno);
    if (compstru.eof()) {
        return false;
    }
    const bool shown = compstru.getNumber("M_") == 0;
    compstru.set("M_", shown ? 1.0 : 0.0);
    compstru.commit();
    return shown;
}

}  // namespace kvq::reg

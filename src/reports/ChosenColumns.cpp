#include "reports/ChosenColumns.h"

#include <map>

#include "documents/HtmlPage.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/RegisterPage.h"
#include "reports/TablePasses.h"

namespace kvq::reports {

namespace {

using text::htmlEscape;

constexpr std::string_view kTitle = "Общий реестр компьютеров";
constexpr std::string_view kUngroupedStyle = "height:2px";

using documents::PageWriter;

// The text of field f of the current computer, as the page shows it: a code as its name in
// the reference list, any other value as htmlValue gives it with the field's decimals.
PageWriter& writeValue(PageWriter& page, const Context& ctx, const dbf::Table& comp,
                       const CellField& f) {
    if (f.index < 0) {
        return page;
    }
    if (f.ref == reg::RefKind::None) {
        return page.value(comp, comp.recno(), f.index, comp.field(f.index).decimals);
    }
    // A code is text: a field of another kind holds none.
    const std::string_view code = comp.field(f.index).type == dbf::FieldType::Character
                                      ? comp.stored(f.index)
                                      : std::string_view();
    if (f.names != nullptr) {
        return page << f.names->ofStored(code);
    }
    return page << htmlEscape(
               reflists::nameOrFallback(reg::refListOf(ctx, f.ref), text::fromCp1251(code)));
}

// Whether the current computer has the value record `first` has in field f: texts equal up to
// trailing blanks (compared as stored), other values equal.
bool sameValueAs(const dbf::Table& comp, const CellField& f, uint32_t first) {
    if (f.index < 0) {
        return true;
    }
    if (comp.field(f.index).type == dbf::FieldType::Character) {
        return text::rtrimView(comp.stored(f.index)) ==
               text::rtrimView(comp.storedAt(first, f.index));
    }
    return comp.get(f.index) == comp.getAt(first, f.index);
}

// Asks for the fields of a record that a row reads (readAhead).
void readFieldsAhead(const dbf::Table& comp, uint32_t recno, const std::vector<CellField>& fields) {
    for (const CellField& f : fields) {
        if (f.index >= 0) {
            readAhead(comp, recno, f.index);
        }
    }
}

}  // namespace

std::vector<AvailableColumn> availableColumns(dbf::Table& compstru) {
    std::vector<AvailableColumn> columns;
    compstru.scan([&](dbf::Table& t) {
        if (t.getNumber("SECT_") > 0) {
            columns.push_back(
                {"0", text::trim(t.getString("NAME_")), text::trim(t.getString("FIELD_"))});
        }
    });
    columns.push_back({"0", kIdentifierCaption, kIdentifierField});
    return columns;
}

ColumnChoice::ColumnChoice(std::vector<AvailableColumn> available)
    : available_(std::move(available)) {}

std::vector<std::string> ColumnChoice::groupCaptions() const {
    std::vector<std::string> captions;
    for (size_t i = 0; i + 1 < available_.size(); ++i) {
        captions.push_back(available_[i].caption);
    }
    return captions;
}

bool ColumnChoice::GRID1CL(int row) {
    if (row < 0 || row >= static_cast<int>(available_.size())) {
        return false;
    }
    AvailableColumn& c = available_[static_cast<size_t>(row)];
    if (c.flag == "1") {
        return false;
    }
    c.flag = "1";
    output_.push_back(c);
    return true;
}

bool ColumnChoice::GRID2CL(int row) {
    if (row < 0 || row >= static_cast<int>(output_.size())) {
        return false;
    }
    const std::string caption = output_[static_cast<size_t>(row)].caption;
    for (AvailableColumn& c : available_) {
        if (c.caption == caption) {
            c.flag = "0";
            break;
        }
    }
    output_.erase(output_.begin() + row);
    return true;
}

std::vector<CellField> cellFields(const dbf::Table& comp,
                                  const std::vector<std::string>& fieldNames) {
    std::vector<CellField> fields;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        if (i == 0) {
            fields.push_back({});
            continue;
        }
        fields.push_back({comp.fieldIndex(fieldNames[i]), reg::refKindOf(fieldNames[i])});
    }
    return fields;
}

void CREATEDATAROW(const Context& ctx, const dbf::Table& comp, const std::vector<CellField>& fields,
                   PageWriter& page) {
    // The fields lie far apart in a long record: all of them are asked for first, so that a
    // row waits for memory once, not once a cell.
    readFieldsAhead(comp, comp.recno(), fields);
    for (size_t i = 1; i < fields.size(); ++i) {
        const CellField& f = fields[i];
        page.markup("<td class=\"f5\">");
        if (f.ref == reg::RefKind::None && f.index >= 0 &&
            comp.field(f.index).type == dbf::FieldType::Numeric) {
            writeValue(page.markup("<center> "), ctx, comp, f).markup("</center>");
        } else {
            writeValue(page, ctx, comp, f);
        }
        page.markup("</td>");
    }
}

bool EXPTO(Context& ctx, const std::filesystem::path& fileName,
           const std::vector<AvailableColumn>& available, const RegisterLayout& layout,
           const std::function<void()>& refreshList) {
    const int k = static_cast<int>(layout.output.size());
    // Refused before anything moves: the dialog stays as it was.
    if (k == 0) {
        ctx.dialogs->stop(ctx.CNAMEAPP, "Не выбраны колонки реестра !");
        return false;
    }
    dbf::Table& comp = ctx.db.table("COMP");
    const bool marked = onlyMarked(comp);

    std::vector<std::string> header = {"№№"};
    std::vector<std::string> names = {""};
    std::vector<int> widths = {30};
    int tableWidth = 40;
    for (const AvailableColumn& c : layout.output) {
        header.push_back(htmlEscape(c.caption));
        names.push_back(c.field);
        const int w = 10 * static_cast<int>(text::charLength(c.caption));
        widths.push_back(w);
        tableWidth += w;
    }
    std::vector<CellField> fields = cellFields(comp, names);
    // Each reference list's names by code made once, not searched for every row.
    std::map<reg::RefKind, PageNames> lists;
    const auto withNames = [&](CellField& f) {
        if (f.ref != reg::RefKind::None) {
            f.names = &lists.try_emplace(f.ref, reg::refListOf(ctx, f.ref)).first->second;
        }
    };
    for (CellField& f : fields) {
        withNames(f);
    }

    // Written as it is made: the page of many computers is never held whole.
    documents::PageWriter page(fileName);
    page << documents::HTMLHEAD() << documents::CREATETABLEHTM(widths, tableWidth)
         << documents::TITTABLEHTM(kTitleStyle, "f1", k + 1, kTitle)
         << documents::TRDATA(kHeaderStyle, "f3", header);

    // The row TRDATA would make of the number cell and the cells of the current computer.
    const auto dataRow = [&](int n, std::string_view style) {
        page.markup("<tr style=\"").markup(style).markup("\"><td class=\"f5\"><center>")
            << static_cast<long long>(n);
        page.markup("</center></td>");
        CREATEDATAROW(ctx, comp, fields, page);
        page.markup("</tr>\r\n");
    };

    const bool grouped = layout.grouped && layout.groupIndex >= 0 &&
                         layout.groupIndex + 1 < static_cast<int>(available.size());
    // Asks for the fields the rows read of a computer some way on, while a row is written.
    const auto askFor = [&](uint32_t recno) {
        if (recno <= comp.recCount()) {
            readFieldsAhead(comp, recno, fields);
        }
    };
    if (!grouped) {
        // In record order the computers some way on are mostly the records some way on.
        const bool recordOrder = comp.currentOrder().empty();
        int n = 0;
        comp.scan([&](dbf::Table& c) {
            if (recordOrder) {
                askFor(c.recno() + kReadAhead);
            }
            if (listed(c, marked)) {
                dataRow(++n, kUngroupedStyle);
            }
        });
    } else {
        const AvailableColumn& by = available[static_cast<size_t>(layout.groupIndex)];
        CellField group = cellFields(comp, {"", by.field})[1];
        withNames(group);
        if (group.index >= 0) {
            comp.setFieldOrder("fc", group.index);
        } else {
            comp.setOrder("fc",
                          [](const dbf::Table&) { return dbf::Key{dbf::Value(std::string())}; });
        }
        struct DropOrders {
            dbf::Table& t;
            ~DropOrders() { t.dropOrders(); }
        } drop{comp};
        // The computers in the order, known beforehand: the fields of one some way on are asked
        // for while a row is written, as the rows come out of record order.
        const std::vector<uint32_t> records = comp.visibleRecords();
        const auto askAhead = [&](size_t i) {
            if (i + kReadAhead >= records.size()) {
                return;
            }
            askFor(records[i + kReadAhead]);
            if (group.index >= 0) {
                readAhead(comp, records[i + kReadAhead], group.index);
            }
        };
        // A group opens at a listed computer and ends at the next one of another value, listed
        // or not.
        uint32_t first = 0;  // the computer the open group's caption was taken from
        int n = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            askAhead(i);
            comp.go(records[i]);
            if (first != 0 && !sameValueAs(comp, group, first)) {
                first = 0;
            }
            if (!listed(comp, marked)) {
                continue;
            }
            if (first == 0) {
                first = records[i];
                n = 0;
                page << documents::TITTABLEOPEN(kGroupStyle, "f4", k + 1) << htmlEscape(by.caption)
                     << " - ";
                writeValue(page, ctx, comp, group) << documents::kTitTableEnd;
            }
            dataRow(++n, kDataStyle);
        }
    }
    page << documents::TITTABLEHTM(kClosingStyle, "f0", k + 1, kRuleUpper) << documents::kPageTail;
    page.finish(ctx);

    comp.goTop();
    if (refreshList) {
        refreshList();
    }
    return true;
}

}  // namespace kvq::reports

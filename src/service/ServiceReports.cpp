/*
 * Makes the service window's HTML documents from SRVC. Each function holds SRVC under a
 * RecordPointerGuard and writes rows into a ServicePage while a scan visits the records. It
 * returns the page's path or an empty one. The period registers first ask for the period through
 * SETPERIODDATE and keep only works dated in it. periodRegister keeps the window's current order,
 * while groupedRegister sorts on the grouping field, writes a caption wherever the key changes and
 * then drops every order. The kinds of work are loaded from SSRVC again for each document.
 */
#include "service/ServiceReports.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/HtmlPage.h"
#include "documents/RegisterPage.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "service/Period.h"

namespace kvq::service {

namespace {

using documents::htmlText;

// One width per header; the first is the number column that ServicePage::row writes before the
// five cells of groupedCells.
const std::vector<int> kGroupedWidths = {40, 160, 80, 80, 160, 160};
const std::vector<std::string> kGroupedHeaders = {
    "№№", "Наименование", "Инв. номер", "<center>Дата</center>", "Вид работы", "Исполнитель"};

// A register page of the service documents, written as it is made: the numbering starts
// again under each group caption.
class ServicePage {
  public:
    ServicePage(Context& ctx, std::string_view name, std::string_view title,
                const std::vector<int>& widths, const std::vector<std::string>& headers)
        : ctx_(ctx), page_(name, ctx, widths, title, headers) {}

    // Resetting number_ makes the first row under each caption number 1.
    void group(std::string_view caption) {
        page_.group(caption);
        number_ = 0;
    }

    // A data row: the running number, then the cells.
    void row(const std::vector<std::string>& cells) {
        page_.beginRow();
        // Pre-increment, so the first row of the page or of a group is numbered 1.
        page_.cell().markup("<center>") << static_cast<long long>(++number_);
        page_.out().markup("</center>");
        for (const std::string& c : cells) {
            page_.cell() << c;
        }
        page_.endRow();
    }

    // The page's path, or empty when it could not be written (a stop box told why).
    std::filesystem::path finish() {
        // The file's path is given only when finish reports success.
        return page_.finish(ctx_, documents::kRuleLower) ? page_.file() : std::filesystem::path{};
    }

  private:
    Context& ctx_;
    documents::FixedRegister page_;
    int number_ = 0;
};

std::string dateCell(const dbf::Table& t) {
    return "<center>" + t.getDate("DATE_").toText() + "</center>";
}

// The name of a code in a list, escaped; a single blank for a code that is not in it.
std::string nameOrBlank(const RefList& list, std::string_view code) {
    // NAMESPR gives an empty name for an unknown code; a found name is escaped, being plain text
    // put into HTML.
    const std::string name = reflists::NAMESPR(list, code);
    return name.empty() ? std::string(" ") : text::htmlEscape(name);
}

std::string periodTitle(std::string_view name, const Period& p) {
    // Example: name N over a period from S to E gives "N<br> за период с Sг. по Eг.", with both
    // dates in toText form.
    return std::string(name) + "<br> за период с " + p.start.toText() + "г. по " + p.end.toText() +
           "г.";
}

// The cells of the grouped registers after the number.
std::vector<std::string> groupedCells(const dbf::Table& t, const RefList& kinds) {
    return {htmlText(t.getString("NAME_")), htmlText(t.getString("INV_N")), dateCell(t),
            nameOrBlank(kinds, t.getString("ID_SRVC")), htmlText(t.getString("ISP_"))};
}

// A register of a period in the window's order, one row per work.
std::filesystem::path periodRegister(
    ServiceSession& session, std::string_view name, const std::vector<int>& widths,
    const std::vector<std::string>& headers,
    const std::function<std::vector<std::string>(const dbf::Table&, const RefList&)>& cells) {
    // When no period is chosen, the function returns an empty path before SSRVC is read or a page
    // is started.
    const std::optional<Period> period = SETPERIODDATE(session.context());
    if (!period) {
        return {};
    }
    const RefList kinds = reflists::SPISTOARRAY(session.context(), "SSRVC");
    dbf::Table& t = session.table();
    dbf::RecordPointerGuard keep(t);
    ServicePage page(session.context(), name, periodTitle(name, *period), widths, headers);
    // The second callable is the condition: only records whose DATE_ lies in the period become
    // rows, and the scan still goes through the window's filter and order.
    t.scan([&](dbf::Table& r) { page.row(cells(r, kinds)); },
           [&](const dbf::Table& r) { return period->contains(r.getDate("DATE_")); });
    return page.finish();
}

// A register of a period under group rows of a key, in a temporary order of that key.
struct Grouping {
    const char* order;
    const char* field;
    // The group row's text of a record.
    std::function<std::string(const dbf::Table&)> caption;
};

std::filesystem::path groupedRegister(ServiceSession& session, std::string_view name,
                                      const std::function<Grouping(const RefList&)>& grouping) {
    Context& ctx = session.context();
    const std::optional<Period> period = SETPERIODDATE(ctx);
    if (!period) {
        return {};
    }
    const RefList kinds = reflists::SPISTOARRAY(ctx, "SSRVC");
    const Grouping g = grouping(kinds);
    dbf::Table& t = session.table();
    dbf::RecordPointerGuard keep(t);
    // Found once and used both for the order key and for the group test.
    const int field = t.fieldIndex(g.field);
    ServicePage page(ctx, name, periodTitle(name, *period), kGroupedWidths, kGroupedHeaders);
    // Sorting on the grouping field puts equal keys next to each other, so each key gets one
    // caption; this order takes the place of the window's column sort.
    t.setOrder(g.order, [field](const dbf::Table& r) { return dbf::Key{r.get(field)}; });
    // Empty until the first record, so the first record always opens a group.
    std::optional<std::string> previous;
    t.scan(
        [&](dbf::Table& r) {
            // Keys are compared as text. Example: keys 1, 1, 2 give a caption, rows 1 and 2,
            // another caption, then row 1.
            const std::string key = documents::VAL2CHAR(r.get(field));
            if (!previous || *previous != key) {
                page.group(g.caption(r));
                previous = key;
            }
            page.row(groupedCells(r, kinds));
        },
        [&](const dbf::Table& r) { return period->contains(r.getDate("DATE_")); });
    // Every temporary order goes, the column sort of HCLICKSRVS included, so the window shows
    // record order afterwards.
    t.dropOrders();
    return page.finish();
}

}  // namespace

std::filesystem::path REPSERVISCOMPDEV(ServiceSession& session) {
    // Without a current record no page is made and the path is empty.
    if (!session.hasCurrent()) {
        return {};
    }
    dbf::Table& t = session.table();
    dbf::RecordPointerGuard keep(t);
    // The object's ID_COMP is read before the scan moves SRVC. Records are matched to it after
    // trimming, so padding alone does not split an object's works.
    const std::string object = t.getString("ID_COMP");
    const RefList kinds = reflists::SPISTOARRAY(session.context(), "SSRVC");
    ServicePage page(
        session.context(), kStatementName,
        std::string(kStatementName) + "<br>" + htmlText(t.getString("NAME_")) + " Инв № " +
            htmlText(t.getString("INV_N")),
        {40, 80, 160, 160, 240},
        {"№№", "<center>Дата</center>", "Вид работы", "Исполнитель", "Описание работы"});
    t.scan(
        [&](dbf::Table& r) {
            page.row({dateCell(r), nameOrBlank(kinds, r.getString("ID_SRVC")),
                      htmlText(r.getString("ISP_")), htmlText(r.getString("DESCR_"))});
        },
        [&](const dbf::Table& r) { return text::equalTrimmed(r.getString("ID_COMP"), object); });
    return page.finish();
}

std::filesystem::path REPSERVIS1(ServiceSession& session) {
    const ServiceLists& lists = session.lists();
    // The category cell uses the window's lists; the lambda holds a reference to them, valid for
    // the whole call.
    return periodRegister(session, kRegister1Name, {40, 130, 80, 80, 130, 130, 130},
                          {"№№", "Наименование", "Инв. номер", "<center>Дата</center>",
                           "Вид работы", "Категория исполнителя", "Исполнитель"},
                          [&](const dbf::Table& r, const RefList& kinds) {
                              return std::vector<std::string>{
                                  htmlText(r.getString("NAME_")),
                                  htmlText(r.getString("INV_N")),
                                  dateCell(r),
                                  nameOrBlank(kinds, r.getString("ID_SRVC")),
                                  text::htmlEscape(categoryName(lists, r.getNumber("ISP_TYPE"))),
                                  htmlText(r.getString("ISP_"))};
                          });
}

std::filesystem::path REPSERVIS2(ServiceSession& session) {
    return periodRegister(
        session, kRegister2Name, {40, 130, 80, 80, 400},
        {"№№", "Наименование", "Инв. номер", "<center>Дата</center>", "Описание работы"},
        [](const dbf::Table& r, const RefList&) {
            return std::vector<std::string>{htmlText(r.getString("NAME_")),
                                            htmlText(r.getString("INV_N")), dateCell(r),
                                            htmlText(r.getString("DESCR_"))};
        });
}

std::filesystem::path REPSERVISKAT(ServiceSession& session) {
    const ServiceLists& lists = session.lists();
    // The kinds passed in are not used here: the caption is the category name of ISP_TYPE.
    return groupedRegister(session, kByCategoryName, [&](const RefList&) {
        return Grouping{"typm", "ISP_TYPE", [&](const dbf::Table& r) {
                            return text::htmlEscape(categoryName(lists, r.getNumber("ISP_TYPE")));
                        }};
    });
}

std::filesystem::path REPSERVISTYPEOB(ServiceSession& session) {
    // The type names are loaded here; the caption refers to this local, which lives until
    // groupedRegister returns.
    const RefList types = reflists::SPISTOARRAY(session.context(), "DOPT");
    return groupedRegister(session, kByEquipmentTypeName, [&](const RefList&) {
        return Grouping{"typ_ob", "ID_T", [&](const dbf::Table& r) {
                            return nameOrBlank(types, r.getString("ID_T"));
                        }};
    });
}

std::filesystem::path REPSERVISVIDR(ServiceSession& session) {
    return groupedRegister(session, kByKindName, [](const RefList& kinds) {
        // kinds is groupedRegister's own list, which outlives the scan that calls this caption.
        return Grouping{"idsrvc", "ID_SRVC", [&kinds](const dbf::Table& r) {
                            return nameOrBlank(kinds, r.getString("ID_SRVC"));
                        }};
    });
}

}  // namespace kvq::service

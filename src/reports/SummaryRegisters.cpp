#include "reports/SummaryRegisters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "documents/HtmlPage.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/CollatedTotals.h"
#include "reports/RegisterPage.h"
#include "reports/TablePasses.h"

namespace kvq::reports {

namespace {

// Licence code of the programs read from the registry; codes not in the list count under it.
constexpr std::string_view kUnknownLicence = "0000";

// A source without the fields to total.
void summaryFailed(Context& ctx, const dbf::Table& source) {
    ctx.dialogs->stop(ctx.CNAMEAPP, "В таблице " + source.path().filename().string() +
                                        " нет полей для итогов. Реестр не сформирован.");
}

std::string wholeNumber(double v) {
    return std::to_string(std::llround(v));
}

// The number field summed, or -1 when there is none to sum.
int sumField(const dbf::Table& t, std::string_view name) {
    const int i = t.fieldIndex(name);
    return i >= 0 && t.field(i).type == dbf::FieldType::Numeric ? i : -1;
}

double numberAt(const dbf::Table& t, int field) {
    return std::get<double>(t.get(field));
}

// A number field's value, read once while its stored text repeats: most records count the same.
class RepeatedNumber {
  public:
    explicit RepeatedNumber(int field) : field_(field) {}
    double of(const dbf::Table& t) {
        if (const std::string_view s = t.stored(field_); s != last_ || !read_) {
            last_ = s;
            value_ = numberAt(t, field_);
            read_ = true;
        }
        return value_;
    }

  private:
    int field_;
    std::string last_;
    double value_ = 0;
    bool read_ = false;
};

// One line of a summary: the first record of a run of equal keys in the summary's order, and
// the run's total as the summary's number field holds it.
struct SummaryRow {
    uint32_t record;
    double total;
};

// A group of summary rows under one caption, in the order first met.
struct Group {
    std::string label;
    double total = 0;
};

// Puts each row's group number and the group totals together: rows listed group by group.
Grouped byGroup(const std::vector<SummaryRow>& rows, const std::vector<uint32_t>& groupOf,
                std::vector<Group>& groups) {
    for (size_t i = 0; i < rows.size(); ++i) {
        groups[groupOf[i]].total += rows[i].total;
    }
    return Grouped(groupOf, static_cast<uint32_t>(groups.size()), [](uint32_t i) { return i; });
}

}  // namespace

void REPSOFTLICH(Context& ctx, const std::string& reportName) {
    writeLicenceRegister(ctx, reportName, CollatedTotals::kRoom);
}

void writeLicenceRegister(Context& ctx, const std::string& reportName, size_t room) {
    dbf::Table& soft = ctx.db.select("SOFT");
    struct Finish {
        Context& ctx;
        dbf::Table& soft;
        ~Finish() {
            soft.dropOrders();
            ctx.db.select("COMP");
        }
    } finish{ctx, soft};
    const int count = sumField(soft, "COUNT_");
    const int licence = soft.fieldIndex("ID_LIC");
    const int name = soft.fieldIndex("NAME_");
    if (count < 0 || licence < 0 || name < 0) {
        summaryFailed(ctx, soft);
        return;
    }
    soft.dropOrders();

    // The summary of SOFT ordered by licence and name: one row per licence and name with the
    // count of all. Without trailing blanks the key orders and compares as the whole text does;
    // its name follows the licence's stored width.
    const auto licenceWidth = static_cast<size_t>(soft.field(licence).width);
    CollatedTotals totals(ctx.PATHRPT, room);
    {
        std::string key;
        RepeatedNumber counted(count);
        bool taken = true;
        soft.scan([&](dbf::Table& t) {
            // Records some way on, read in a moment, are asked for now.
            for (const int f : {name, licence, count}) {
                readAhead(t, t.recno() + kReadAhead, f);
            }
            const std::string_view n = text::rtrimView(t.stored(name));
            const std::string_view lic = t.stored(licence);
            key.assign(n.empty() ? text::rtrimView(lic) : lic);
            key += n;
            taken = taken && totals.add(key, counted.of(t));
        });
        if (!taken || !totals.sort()) {
            scratchFailed(ctx, ctx.PATHRPT);
            return;
        }
    }
    const auto licenceOfKey = [&](std::string_view key) {
        return text::rtrimView(key.substr(0, licenceWidth));
    };
    const auto nameOfKey = [&](std::string_view key) {
        return key.size() > licenceWidth ? key.substr(licenceWidth) : std::string_view();
    };
    // Each total as the summary's number field holds it; most totals repeat the one before.
    double lastSum = 0;
    double lastTotal = soft.asStored(count, 0);
    const auto totalOf = [&](double sum) {
        if (sum != lastSum) {
            lastSum = sum;
            lastTotal = soft.asStored(count, sum);
        }
        return lastTotal;
    };

    // Grouped by licence kind, the groups in the order first met. Rows come by licence, so a
    // group is made of runs of rows; codes not in the list make runs of the kinds not determined.
    struct Run {
        uint32_t group;
        uint64_t position;
        uint32_t rows;
    };
    std::vector<Group> groups;
    std::vector<Run> runs;
    std::unordered_map<std::string, uint32_t> groupByCode;
    const PageNames licences(ctx.ASPISLIC);
    std::string code;
    std::string lastStored;
    {
        CollatedTotals::Reader rows = totals.read();
        std::string_view key;
        double sum = 0;
        for (uint64_t at = rows.position(); rows.next(key, sum); at = rows.position()) {
            const std::string_view stored = licenceOfKey(key);
            if (runs.empty() || stored != lastStored) {
                lastStored.assign(stored);
                const long position = licences.positionOfStored(stored);
                code = position < 0 ? std::string(kUnknownLicence) : text::fromCp1251(stored);
                const auto [it, added] =
                    groupByCode.try_emplace(code, static_cast<uint32_t>(groups.size()));
                if (added) {
                    groups.push_back(
                        {position <= 0 ? std::string("Лицензия не определена") : licences(code),
                         0});
                }
                runs.push_back({it->second, at, 0});
            }
            ++runs.back().rows;
            groups[runs.back().group].total += totalOf(sum);
        }
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.group < b.group; });

    FixedRegister page(reportName, ctx, {30, 500, 100}, "Реестр установленного ПО по лицензиям",
                       {"№№", "Программное обеспечение", "Количество"});
    CollatedTotals::Reader rows = totals.read();
    std::string_view key;
    double sum = 0;
    auto run = runs.begin();
    for (uint32_t g = 0; g < groups.size(); ++g) {
        page.group(groups[g].label + "&nbsp;&nbsp;&nbsp;&nbsp; Всего - " +
                   wholeNumber(groups[g].total));
        int n = 0;
        for (; run != runs.end() && run->group == g; ++run) {
            rows.seek(run->position);
            for (uint32_t i = 0; i < run->rows && rows.next(key, sum); ++i) {
                page.beginRow();
                page.number(++n);
                page.cell().storedText(nameOfKey(key));
                page.cell().markup("<center> ") << std::llround(totalOf(sum));
                page.out().markup(" </center>");
                page.endRow();
            }
        }
    }
    if (totals.failed()) {
        scratchFailed(ctx, ctx.PATHRPT);
        return;
    }
    page.finish(ctx, kRuleLower);
}

void REPOSH(Context& ctx, const std::string& reportName) {
    dbf::Table& comp = ctx.db.select("COMP");
    struct Finish {
        Context& ctx;
        dbf::Table& comp;
        ~Finish() {
            ctx.db.select("COMP");
            comp.dropOrders();
            comp.goTop();
        }
    } finish{ctx, comp};
    const int count = sumField(comp, "COUNT_");
    const int osName = comp.fieldIndex("OS_NAME");
    const int osId = comp.fieldIndex("OS_ID");
    const int id = comp.fieldIndex("ID_");
    const int compName = comp.fieldIndex("COMP_NAME");
    const int osDate = comp.fieldIndex("OS_DATE");
    const int osLicence = comp.fieldIndex("OS_LIC");
    if (count < 0 || osName < 0 || osId < 0 || id < 0) {
        summaryFailed(ctx, comp);
        return;
    }

    // The visible computers ordered by system name and identifier (ties in record order),
    // then one summary row per run of equal name, identifier and computer identifier.
    std::vector<uint32_t> order;
    order.reserve(comp.recCount());
    std::vector<double> counts(comp.recCount());
    comp.selectOrder("");
    {
        RepeatedNumber counted(count);
        comp.scan([&](dbf::Table& t) {
            // Records are far apart: the count of one some records on is asked for now.
            readAhead(t, t.recno() + kReadAhead, count);
            order.push_back(t.recno());
            counts[t.recno() - 1] = counted.of(t);
        });
    }
    const auto readKeyAhead = [&](uint32_t recno) {
        readAhead(comp, recno, osName);
        readAhead(comp, recno, osId);
    };
    // Trailing blanks do not count: the identifier's are left off the copy.
    sortByCollation(
        order,
        [&](uint32_t recno, std::string& out) {
            const std::string_view name = comp.storedAt(recno, osName);
            const std::string_view identifier = text::rtrimView(comp.storedAt(recno, osId));
            if (identifier.empty()) {
                return name;
            }
            out.assign(name);
            out += identifier;
            return std::string_view(out);
        },
        readKeyAhead);

    // The fields have fixed widths: their bytes as stored are the same exactly when the three
    // together without trailing blanks are. Each row is of a group by the system's name, the
    // groups in the order first met; a row of the same name as stored as the row before (as
    // most are) is of its group.
    std::vector<SummaryRow> rows;
    std::vector<uint32_t> groupOf;
    const auto nameOf = [&](uint32_t row) {
        return text::trimView(comp.storedAt(rows[row].record, osName));
    };
    KeyNumbers names([&](uint32_t row, std::string_view key) { return nameOf(row) == key; });
    {
        std::array<std::string_view, 3> last;
        double sum = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + kReadAhead < order.size()) {
                readKeyAhead(order[i + kReadAhead]);
                readAhead(comp, order[i + kReadAhead], id);
            }
            const uint32_t r = order[i];
            const std::array<std::string_view, 3> key = {
                comp.storedAt(r, osName), comp.storedAt(r, osId), comp.storedAt(r, id)};
            if (rows.empty() || key != last) {
                if (!rows.empty()) {
                    rows.back().total = comp.asStored(count, sum);
                }
                const auto row = static_cast<uint32_t>(rows.size());
                rows.push_back({r, 0});
                groupOf.push_back(row > 0 && key[0] == last[0] ? groupOf.back()
                                                               : names.number(nameOf(row), row));
                last = key;
                sum = 0;
            }
            sum += counts[r - 1];
        }
        if (!rows.empty()) {
            rows.back().total = comp.asStored(count, sum);
        }
    }
    std::vector<uint32_t>().swap(order);
    std::vector<double>().swap(counts);
    std::vector<Group> groups(names.size());
    const Grouped listed = byGroup(rows, groupOf, groups);
    std::vector<uint32_t>().swap(groupOf);

    FixedRegister page(reportName, ctx, {30, 200, 100, 150, 200}, "Реестр операционных систем",
                       {"№№", "Компьютер", "Дата устан", "Лицензия", "Идентификатор"});
    const PageNames licences(ctx.ASPISLIC);
    for (uint32_t g = 0; g < groups.size(); ++g) {
        // Three characters as a rule; a larger total is written in full, never as "***".
        const std::string total = wholeNumber(groups[g].total);
        page.openGroup().stored(nameOf(names.firstRow(g)))
            << "&nbsp;&nbsp; Всего - " << (total.size() > 3 ? total : text::padLeft(total, 3));
        page.closeGroup();
        int n = 0;
        const std::span<const uint32_t> listedRows = listed.of(g);
        for (size_t k = 0; k < listedRows.size(); ++k) {
            if (k + kReadAhead < listedRows.size()) {
                const uint32_t ahead = rows[listedRows[k + kReadAhead]].record;
                for (const int f : {compName, osDate, osLicence, osId}) {
                    if (f >= 0) {
                        readAhead(comp, ahead, f);
                    }
                }
            }
            const uint32_t r = rows[listedRows[k]].record;
            page.beginRow();
            page.number(++n);
            page.cell().value(comp, r, compName);
            page.cell().value(comp, r, osDate);
            page.cell() << licences.ofStored(comp.storedAt(r, osLicence));
            page.cell().value(comp, r, osId);
            page.endRow();
        }
    }
    page.finish(ctx, kRuleLower);
}

}  // namespace kvq::reports

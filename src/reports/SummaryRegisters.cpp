#include "reports/SummaryRegisters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <vector>

#include "documents/HtmlPage.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "reports/RegisterPage.h"
#include "reports/TablePasses.h"

namespace kvq::reports {

namespace {

// Licence code of the programs read from the registry; codes not in the list count under it.
constexpr std::string_view kUnknownLicence = "0000";

void summaryFailed(Context& ctx) {
    ctx.dialogs->stop(ctx.CNAMEAPP,
                      "Не удалось создать временную таблицу итогов. Реестр не сформирован.");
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

// The distinct values of a short field, numbered as met, so that a pass that reads records
// out of order can have a record's value without reading the record again. Past kMany values
// (a field much wider than the shipped one) a value is not numbered: read it from the record.
class SmallValues {
  public:
    static constexpr uint16_t kMany = UINT16_MAX;
    uint16_t number(std::string_view stored) {
        if (!values_.empty() && stored == values_[last_]) {
            return last_;
        }
        const auto it = numbers_.find(stored);
        if (it != numbers_.end()) {
            return last_ = it->second;
        }
        if (values_.size() >= kMany) {
            return kMany;
        }
        last_ = static_cast<uint16_t>(values_.size());
        values_.emplace_back(stored);
        numbers_.emplace(values_.back(), last_);
        return last_;
    }
    std::string_view operator[](uint16_t n) const { return values_[n]; }

  private:
    std::deque<std::string> values_;  // never moved: the map's keys view them
    std::unordered_map<std::string_view, uint16_t> numbers_;
    uint16_t last_ = 0;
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
        summaryFailed(ctx);
        return;
    }
    soft.dropOrders();

    // The summary of SOFT ordered by licence and name: one row per licence and name, the
    // first record in record order with the count of all. Without trailing blanks the key
    // orders and compares as the whole text does.
    const auto keyOfName = [&](uint32_t recno, std::string_view n, std::string& out) {
        out.assign(n.empty() ? text::rtrimView(soft.storedAt(recno, licence))
                             : soft.storedAt(recno, licence));
        out += n;
        return std::string_view(out);
    };
    std::vector<uint32_t> first;  // the first record of each key, by key number
    std::vector<double> sums;
    // The length of each key's name without trailing blanks: its record is read again out of
    // order, and so only up to the name's end. A byte a key; a longer name (kLongName, of a
    // field wider than the shipped one) is trimmed again.
    constexpr uint8_t kLongName = UINT8_MAX;
    std::vector<uint8_t> nameLength;
    // Room for a key a record, never copied to grow (room not written takes no memory).
    sums.reserve(soft.recCount());
    nameLength.reserve(soft.recCount());
    first.reserve(soft.recCount());
    {
        KeyNumbers numbers(
            [&](uint32_t recno, std::string_view key) {
                const std::string_view lic = soft.storedAt(recno, licence);
                const std::string_view names = soft.storedAt(recno, name);
                if (key.size() <= lic.size()) {
                    return text::rtrimView(lic) == key && text::rtrimView(names).empty();
                }
                const std::string_view n = key.substr(lic.size());
                if (!key.starts_with(lic) || names.substr(0, n.size()) != n) {
                    return false;
                }
                // The record's name, no shorter than n (which ends in no blank) and as long in
                // the low byte of the key's length, is as long when less than 256 bytes follow.
                return names.size() < n.size() + 256 || text::rtrimView(names).size() == n.size();
            },
            soft.recCount());
        std::string key;
        RepeatedNumber counted(count);
        soft.scan([&](dbf::Table& t) {
            const uint32_t r = t.recno();
            const std::string_view n = text::rtrimView(t.stored(name));
            const uint32_t k = numbers.number(keyOfName(r, n, key), r);
            if (k == sums.size()) {
                sums.push_back(0);
                nameLength.push_back(static_cast<uint8_t>(std::min<size_t>(n.size(), kLongName)));
                first.push_back(r);
            } else {
                numbers.moveRow(k, r);
            }
            sums[k] += counted.of(t);
        });
    }
    // Each key's licence without trailing blanks, for the grouping by licence, read once in
    // record order (first records follow their key numbers) once the key numbers are gone.
    SmallValues licenceValues;
    std::vector<uint16_t> licenceOf;
    licenceOf.reserve(first.size());
    for (const uint32_t r : first) {
        licenceOf.push_back(licenceValues.number(text::rtrimView(soft.storedAt(r, licence))));
    }
    const auto nameOfKey = [&](uint32_t k) {
        const std::string_view n = soft.storedAt(first[k], name);
        return nameLength[k] == kLongName ? text::rtrimView(n) : n.substr(0, nameLength[k]);
    };
    // Key numbers follow the record order of their first records: ties stay in record order.
    const CollationOrder order(
        static_cast<uint32_t>(first.size()),
        [&](uint32_t k, std::string& out) { return keyOfName(first[k], nameOfKey(k), out); },
        [&](uint32_t k) {
            readAhead(soft, first[k], licence);
            readAhead(soft, first[k], name, nameLength[k]);
        });
    // Each total as the summary's number field holds it.
    for (double& sum : sums) {
        sum = soft.asStored(count, sum);
    }
    const auto totalAt = [&](size_t i) { return sums[order[i]]; };

    // Grouped by licence kind, the groups in the order first met. Rows come by licence, so a
    // group is made of runs of rows; codes not in the list make runs of the kinds not determined.
    struct Run {
        uint32_t group;
        uint32_t begin;
        uint32_t end;
    };
    std::vector<Group> groups;
    std::vector<Run> runs;
    std::unordered_map<std::string, uint32_t> groupByCode;
    const PageNames licences(ctx.ASPISLIC);
    const auto licenceOfKey = [&](uint32_t k) {
        const uint16_t n = licenceOf[k];
        return n != SmallValues::kMany ? licenceValues[n]
                                       : text::rtrimView(soft.storedAt(first[k], licence));
    };
    std::string code;
    std::string_view lastStored;
    for (uint32_t i = 0; i < order.size(); ++i) {
        const std::string_view stored = licenceOfKey(order[i]);
        if (runs.empty() || stored != lastStored) {
            lastStored = stored;
            const long position = licences.positionOfStored(stored);
            code = position < 0 ? std::string(kUnknownLicence) : text::fromCp1251(stored);
            const auto [it, added] =
                groupByCode.try_emplace(code, static_cast<uint32_t>(groups.size()));
            if (added) {
                groups.push_back(
                    {position <= 0 ? std::string("Лицензия не определена") : licences(code), 0});
            }
            runs.push_back({it->second, i, i});
        }
        ++runs.back().end;
        groups[runs.back().group].total += totalAt(i);
    }
    std::stable_sort(runs.begin(), runs.end(),
                     [](const Run& a, const Run& b) { return a.group < b.group; });

    FixedRegister page(reportName, ctx, {30, 500, 100}, "Реестр установленного ПО по лицензиям",
                       {"№№", "Программное обеспечение", "Количество"});
    auto run = runs.begin();
    for (uint32_t g = 0; g < groups.size(); ++g) {
        page.group(groups[g].label + "&nbsp;&nbsp;&nbsp;&nbsp; Всего - " +
                   wholeNumber(groups[g].total));
        int n = 0;
        for (; run != runs.end() && run->group == g; ++run) {
            for (uint32_t i = run->begin; i < run->end; ++i) {
                if (i + kReadAhead < run->end) {
                    readAhead(soft, first[order[i + kReadAhead]], name,
                              nameLength[order[i + kReadAhead]]);
                }
                page.beginRow();
                page.number(++n);
                page.cell().storedText(nameOfKey(order[i]));
                page.cell().markup("<center> ") << std::llround(totalAt(i));
                page.out().markup(" </center>");
                page.endRow();
            }
        }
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
        summaryFailed(ctx);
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

/*
 * Row and column data for the computer list over COMP. rebuild loads the reference lists, builds
 * the columns from COMPSTRU, fills ctx_.AFLD with the column expressions, caches each column's
 * field index and reads the shown rows. Cells and marks are read through onRecord, which visits a
 * row's record and puts COMP back, so reading never moves the selection. Reference columns turn
 * stored codes into names through NAMESPR. A header click rebuilds COMP's temporary order.
 * IFMETKACOMP finds the first marked computer under the filter.
 */
#include "register/ComputerList.h"

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerOps.h"

namespace kvq::reg {

namespace {

// Strings are right-trimmed, and numbers lose trailing zeros and a bare point: 12.500000 becomes
// "12.5" and 3.000000 becomes "3". Empty dates give "", and logical values give T or F.
std::string valueText(const dbf::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return text::rtrim(*s);
    }
    if (const auto* d = std::get_if<double>(&v)) {
        std::string s = std::to_string(*d);
        if (s.find('.') != std::string::npos) {
            while (!s.empty() && s.back() == '0') {
                s.pop_back();
            }
            if (!s.empty() && s.back() == '.') {
                s.pop_back();
            }
        }
        return s;
    }
    if (const auto* d = std::get_if<dbf::Date>(&v)) {
        return d->empty() ? std::string() : d->toText();
    }
    // The one remaining alternative read here is bool.
    return std::get<bool>(v) ? "T" : "F";
}

}  // namespace

dbf::Table& ComputerList::comp() {
    return ctx_.db.table("COMP");
}

int ComputerList::rebuild() {
    dbf::Table& t = comp();
    loadReferenceLists(ctx_);
    columns_ = buildColumns(ctx_.db.table("COMPSTRU"), ctx_.KWIDHT);
    // AFLD and fieldIndex_ are rebuilt together in column order, so one column number indexes
    // columns_, AFLD and fieldIndex_ alike.
    ctx_.AFLD.clear();
    fieldIndex_.clear();
    for (const ListColumn& c : columns_) {
        ctx_.AFLD.push_back(c.expression);
        // fieldIndex gives -1 for a field COMP lacks, and cellText then shows nothing for that
        // column.
        fieldIndex_.push_back(t.fieldIndex(c.field));
    }
    t.goTop();
    refresh();
    return rowCount();
}

void ComputerList::refresh() {
    rows_.refresh(comp());
}

std::string ComputerList::cellText(int row, int column) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size())) {
        return {};
    }
    const ListColumn& c = columns_[static_cast<size_t>(column)];
    const int index = fieldIndex_[static_cast<size_t>(column)];
    // The mark column and columns without a field in COMP show empty text.
    if (c.mark || index < 0) {
        return {};
    }
    return onRecord(recnoAt(row), [&](dbf::Table& t) {
        std::string v = valueText(t.get(index));
        if (c.ref != RefKind::None) {
            // A reference column shows the name that NAMESPR finds for the stored code in the list
            // that refListOf picks.
            return reflists::NAMESPR(refListOf(ctx_, c.ref), v);
        }
        return v;
    });
}

bool ComputerList::marked(int row) {
    if (recnoAt(row) == 0) {
        return false;
    }
    // Only exactly 1 counts as marked. toggleMark turns 0 into 1 and any other value into 0, so a
    // stored 2 becomes 0.
    return onRecord(recnoAt(row), [](dbf::Table& t) { return t.getNumber("M_") == 1; });
}

void ComputerList::toggleMark(int row) {
    if (recnoAt(row) == 0) {
        return;
    }
    onRecord(recnoAt(row), [](dbf::Table& t) {
        t.set("M_", t.getNumber("M_") == 0 ? 1.0 : 0.0);
        return 0;
    });
}

void ComputerList::headerClick(int column) {
    if (column < 0 || column >= static_cast<int>(ctx_.AFLD.size())) {
        return;
    }
    dbf::Table& t = comp();
    // The field is taken from the clicked column's AFLD expression; a column whose field is not in
    // COMP leaves the order unchanged.
    const int index = t.fieldIndex(sortFieldOf(ctx_.AFLD[static_cast<size_t>(column)]));
    if (index < 0) {
        return;
    }
    {
        // The guard keeps COMP on its record while the orders are dropped and "itmp" is built. The
        // refresh then reads the rows in the new order.
        const dbf::RecordPointerGuard keep(t);
        t.dropOrders();
        t.setFieldOrder("itmp", index);
    }
    refresh();
}

std::string ComputerList::commentOf(uint32_t recno) {
    if (recno == 0 || recno > comp().recCount()) {
        // An out-of-range record still yields a single blank, so the status item is never empty.
        return " ";
    }
    return onRecord(recno, [](dbf::Table& t) { return " " + text::trim(t.getString("COMNT_")); });
}

bool IFMETKACOMP(dbf::Table& comp, uint32_t n) {
    // Nearly every computer is unmarked: a blank or 0 as stored is told at once, without looking
    // the field up by name and reading a number, so the search over a large COMP stays short.
    const int mark = comp.fieldIndex("M_");
    // A date-typed M_ skips the quick test, and every record is decided by getNumber.
    const bool quick = mark >= 0 && comp.field(mark).type != dbf::FieldType::Date;
    const auto marked = [mark, quick](const dbf::Table& t) {
        if (quick) {
            const std::string_view s = text::trimView(t.stored(mark));
            // Any other stored text, such as "1" or "2", falls through to the numeric check, which
            // requires exactly 1.
            if (s.empty() || s == "0") {
                return false;
            }
        }
        return t.getNumber("M_") == 1;
    };
    // On success COMP stays on the record where locate stopped.
    if (comp.locate(marked)) {
        return true;
    }
    // When nothing is marked, COMP is put back on the caller's record n.
    comp.go(n);
    return false;
}

}  // namespace kvq::reg

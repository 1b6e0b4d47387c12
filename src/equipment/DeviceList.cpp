/*
 * Supplies the device window: the column definitions, the reference lists it needs, the opening
 * and closing steps, cell texts, marks, sorting and deletion on DOPO. openDevices builds the lists
 * and resets the marks, and returns COMP's record number so that closeDevices can restore it after
 * it drops the computer list and DOPO's filter. DeviceList reads each row through onRecord with
 * the row's record number. The type-and-model column has no single field, so it sorts on the type
 * code followed by the model code.
 */
#include "equipment/DeviceList.h"

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"
#include "register/ComputerList.h"

namespace kvq::equipment {

using reg::onRecord;

const std::array<DeviceColumnDef, kDeviceColumnCount>& deviceColumns() {
    // HCLICKDOPO indexes this array by column number minus 1; a null sortField selects the
    // type-and-model key.
    static const std::array<DeviceColumnDef, kDeviceColumnCount> columns = {{
        {"", 20, "M_"},
        {"Инв.№", 100, "INV_N"},
        {"Тип наименование (модель)", 300, nullptr},
        {"Кабинет", 200, "CABIN_"},
        {"Ответственный", 250, "OTV_L"},
        {"Дата установки", 120, "DATE_"},
        {"Использование", 150, "ID_COMP"},
    }};
    return columns;
}

namespace {

std::string computerEntry(const dbf::Table& c) {
    return text::trim(c.getString("S_BLOK")) + " Инв.№ " + text::trim(c.getString("INV_N"));
}

}  // namespace

void buildDeviceLists(Context& ctx) {
    ctx.ASPISOBT = reflists::SPISTOARRAY(ctx, "DOPT");
    ctx.ASPISOBM = reflists::SPISTOARRAY(ctx, "DOPM");
    // The first computer entry is blank, so a device with no computer has an entry to choose.
    ctx.ASPISCOM = {RefRow{"", ""}};
    if (ctx.db.isOpen("COMP")) {
        ctx.db.table("COMP").scan([&](dbf::Table& c) {
            ctx.ASPISCOM.push_back({c.getString("ID_"), computerEntry(c)});
        });
    }
    // AISP holds the same two usage texts that cellText shows.
    ctx.AISP = {std::string(kWithComputer), std::string(kStandalone)};
}

std::optional<std::string> computerEntryOf(Context& ctx, std::string_view id) {
    if (!ctx.db.isOpen("COMP") || text::rtrim(id).empty()) {
        return std::nullopt;
    }
    dbf::Table& comp = ctx.db.table("COMP");
    const dbf::RecordPointerGuard keep(comp);
    // Through the records COMP holds by ID_, as the deleted switch shows them.
    for (const uint32_t r : comp.recordsHolding("ID_", id)) {
        comp.go(r);
        return computerEntry(comp);
    }
    return std::nullopt;
}

uint32_t openDevices(Context& ctx) {
    // COMP's position is saved before the lists are built, because building them scans COMP;
    // closeDevices restores it.
    const uint32_t computer = ctx.db.isOpen("COMP") ? ctx.db.table("COMP").recno() : 0;
    dbf::Table& dopo = ctx.db.select(kDevices);
    buildDeviceLists(ctx);
    // Every device that does not hold 0 already: marked ones and new ones with a blank mark.
    dopo.replaceAll("M_", 0.0, [](const dbf::Table& t) { return t.getTrimmed("M_") != "0"; });
    dopo.goTop();
    return computer;
}

void closeDevices(Context& ctx, uint32_t computerRecno) {
    // A text of every computer: it goes with the window, the next opening builds it again.
    RefList().swap(ctx.ASPISCOM);
    ctx.db.table(kDevices).setFilter({});
    if (ctx.db.isOpen("COMP")) {
        ctx.db.select("COMP").go(computerRecno);
    }
}

std::string typeAndModel(const Context& ctx, const dbf::Table& dopo) {
    return reflists::NAMESPR(ctx.ASPISOBT, dopo.getString("ID_T")) + " " +
           reflists::NAMESPR(ctx.ASPISOBM, dopo.getString("ID_M"));
}

dbf::Table& DeviceList::dopo() {
    return ctx_.db.table(kDevices);
}

void DeviceList::refresh() {
    rows_.refresh(dopo());
}

bool DeviceList::hasCurrent() {
    dbf::Table& t = dopo();
    // A row is current only when DOPO stands on a live record that the rows also show; a rowOf
    // below 0 means the rows do not include it.
    return !t.eof() && !t.deleted() && rowOf(t.recno()) >= 0;
}

std::string DeviceList::cellText(int row, DeviceColumn column) {
    // recnoAt gives 0 for a row without a record, which gives an empty cell.
    if (recnoAt(row) == 0) {
        return {};
    }
    return onRecord(dopo(), recnoAt(row), [&](dbf::Table& t) -> std::string {
        switch (column) {
            case DeviceColumn::Mark:
                return {};
            case DeviceColumn::Inv:
                return text::rtrim(t.getString("INV_N"));
            case DeviceColumn::TypeModel:
                return typeAndModel(ctx_, t);
            case DeviceColumn::Cabinet:
                return reflists::NAMESPR(ctx_.ASPISCAB, t.getString("CABIN_"));
            case DeviceColumn::Person:
                return reflists::NAMESPR(ctx_.ASPISOTL, t.getString("OTV_L"));
            case DeviceColumn::Date:
                return t.getDate("DATE_").toText();
            // Usage depends only on whether ID_COMP is blank, not on whether the computer is
            // found.
            case DeviceColumn::Usage:
                return std::string(text::rtrim(t.getString("ID_COMP")).empty() ? kStandalone
                                                                               : kWithComputer);
        }
        return {};
    });
}

bool DeviceList::marked(int row) {
    if (recnoAt(row) == 0) {
        return false;
    }
    return onRecord(dopo(), recnoAt(row), [](dbf::Table& t) { return t.getNumber("M_") == 1; });
}

void DeviceList::toggleMark(int row) {
    if (recnoAt(row) == 0) {
        return;
    }
    onRecord(dopo(), recnoAt(row), [](dbf::Table& t) {
        // The mark flips between 0 and 1, and any other value, such as 2, becomes 0.
        t.set("M_", t.getNumber("M_") == 0 ? 1.0 : 0.0);
        t.commit();
        return 0;
    });
}

std::string DeviceList::commentOf(uint32_t recno) {
    // Record numbers run from 1 to recCount, so 0 or a larger number gives no comment.
    if (recno == 0 || recno > dopo().recCount()) {
        return {};
    }
    return onRecord(dopo(), recno,
                    [](dbf::Table& t) { return text::rtrim(t.getString("COMNT_")); });
}

void HCLICKDOPO(Context& ctx, int column) {
    // The column number is 1-based, and a number out of range does nothing.
    if (column < 1 || column > kDeviceColumnCount) {
        return;
    }
    dbf::Table& t = ctx.db.table(kDevices);
    dbf::KeyFunction key;
    if (const char* field = deviceColumns()[static_cast<size_t>(column - 1)].sortField) {
        key = [field](const dbf::Table& r) { return dbf::Key{r.get(field)}; };
    } else {
        key = [](const dbf::Table& r) {
            return dbf::Key{r.getString("ID_T") + r.getString("ID_M")};
        };
    }
    // All orders are dropped and a single temporary order is set; the saved record number puts the
    // pointer back on the same device in the new order.
    const uint32_t saved = t.recno();
    t.dropOrders();
    t.setOrder("itmp", std::move(key));
    t.go(saved);
}

bool DEVICEDEL(Context& ctx) {
    dbf::Table& dopo = ctx.db.select(kDevices);
    if (dopo.eof() || dopo.deleted()) {
        return false;
    }
    const std::string question = "Удалить " + typeAndModel(ctx, dopo) + "  Инв № " +
                                 text::trim(dopo.getString("INV_N")) + " из базы ?";
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, question)) {
        return false;
    }
    dopo.deleteRecord();
    dopo.commit();
    // After the delete, the pointer moves to the next record, or to the last one when the deleted
    // record was at the end.
    dopo.skip();
    if (dopo.eof()) {
        dopo.goBottom();
    }
    return true;
}

bool IFMETKADEV(dbf::Table& dopo, uint32_t n) {
    // The same rule as the computer list's.
    return reg::IFMETKACOMP(dopo, n);
}

}  // namespace kvq::equipment

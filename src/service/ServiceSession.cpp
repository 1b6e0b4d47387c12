/*
 * Sets SRVC up for one service window and undoes that setup when the session ends. The constructor
 * remembers the selected alias and COMP's record, builds the lists, then filters SRVC through
 * ofKind. The destructor drops the filter and orders and restores the selection and COMP's record.
 * ofKind compares ID_T with the computer code: computer windows show rows with that code, and
 * device windows show every other row.
 */
#include "service/ServiceSession.h"

#include <array>

#include "platform/text/TextUtil.h"

namespace kvq::service {

namespace {

constexpr const char* kAlias = "SRVC";
// The order of a header click; the grouped documents drop it with their own.
constexpr const char* kColumnOrder = "srvcsort";

// The stored bytes of ID_T (field `type`) against the code, which is plain ASCII: every row of
// SRVC passes here at each opening, and none needs converting.
bool isComputerWork(const dbf::Table& t, int type) {
    return text::equalTrimmed(t.stored(type), kComputerTypeCode);
}

}  // namespace

ServiceSession::ServiceSession(Context& ctx, ServiceKind kind) : ctx_(ctx) {
    // Remembered here because the select below changes the selection.
    if (ctx_.db.hasCurrent()) {
        selected_ = ctx_.db.current().alias();
    }
    if (ctx_.db.isOpen("COMP")) {
        // Record 0 stands for none remembered, and the destructor then leaves COMP alone.
        compRecord_ = ctx_.db.table("COMP").recno();
    }
    // This must come before setFilter: ofKind reads kind() from lists_.CD, which holds the default
    // Computers until this assignment.
    lists_ = buildServiceLists(ctx_, kind);
    dbf::Table& t = ctx_.db.select(kAlias);
    // Found once for the filter, which runs on every row.
    typeField_ = t.fieldIndex("ID_T");
    t.setFilter([this](const dbf::Table& r) { return ofKind(r); });
    // Done after the filter, so SRVC stands on the first record of the kind.
    t.goTop();
}

ServiceSession::~ServiceSession() {
    if (ctx_.db.isOpen(kAlias)) {
        dbf::Table& t = ctx_.db.table(kAlias);
        t.setFilter({});
        t.dropOrders();
    }
    if (!selected_.empty() && ctx_.db.isOpen(selected_)) {
        ctx_.db.select(selected_);
    }
    if (compRecord_ != 0 && ctx_.db.isOpen("COMP")) {
        ctx_.db.table("COMP").go(compRecord_);
    }
}

dbf::Table& ServiceSession::table() {
    return ctx_.db.table(kAlias);
}

bool ServiceSession::ofKind(const dbf::Table& t) const {
    return isComputerWork(t, typeField_) == (kind() == ServiceKind::Computers);
}

bool ServiceSession::hasCurrent() {
    const dbf::Table& t = table();
    // End of file, a deleted record or a record of the other kind all count as no current record.
    return !t.eof() && !t.deleted() && ofKind(t);
}

std::string ServiceSession::description() {
    return hasCurrent() ? text::rtrim(table().getString("DESCR_")) : std::string();
}

void HCLICKSRVS(ServiceSession& session, int column) {
    static constexpr std::array<const char*, 6> kFields = {"NAME_",   "INV_N",    "DATE_",
                                                           "ID_SRVC", "ISP_TYPE", "ISP_"};
    // Columns are 1-based; 0 or 7, for instance, are ignored.
    if (column < 1 || column > static_cast<int>(kFields.size())) {
        return;
    }
    dbf::Table& t = session.table();
    const int field = t.fieldIndex(kFields[static_cast<size_t>(column) - 1]);
    if (field < 0) {
        return;
    }
    // The record is remembered and gone back to, so the current record stays the same after
    // setOrder.
    const uint32_t current = t.recno();
    t.setOrder(kColumnOrder, [field](const dbf::Table& r) { return dbf::Key{r.get(field)}; });
    t.go(current);
}

bool SRVCDEL(ServiceSession& session) {
    if (!session.hasCurrent()) {
        return false;
    }
    Context& ctx = session.context();
    if (!ctx.dialogs->yesNo(ctx.CNAMEAPP, "Удалить запись сервисного обслуживания")) {
        return false;
    }
    dbf::Table& t = session.table();
    t.deleteRecord();
    t.commit();
    // Moves to the next shown record; past the last one, goBottom leaves SRVC on the last shown
    // record.
    t.skip(1);
    if (t.eof()) {
        t.goBottom();
    }
    return true;
}

}  // namespace kvq::service

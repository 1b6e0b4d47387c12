#include "reports/TablePasses.h"

#include "platform/text/TextUtil.h"

namespace kvq::reports {

namespace {

RowIndex indexOf(
    dbf::Table& table, std::string_view field,
    const std::function<void(dbf::Table&, const std::function<void(dbf::Table&)>&)>& pass) {
    RowIndex index;
    const int column = table.fieldIndex(field);
    if (column < 0) {
        return index;
    }
    pass(table, [&](dbf::Table& t) {
        const dbf::Value v = t.get(column);
        const std::string* s = std::get_if<std::string>(&v);
        index[s != nullptr ? text::rtrim(*s) : std::string()].push_back(t.recno());
    });
    return index;
}

}  // namespace

void scanInTableOrder(dbf::Table& table, const std::function<void(dbf::Table&)>& body) {
    const std::string order = table.currentOrder();
    table.selectOrder("");
    struct Restore {
        dbf::Table& t;
        const std::string& order;
        ~Restore() { t.selectOrder(order); }
    } restore{table, order};
    table.scan(body);
}

RowIndex indexInCurrentOrder(dbf::Table& table, std::string_view field) {
    return indexOf(table, field, [](dbf::Table& t, const std::function<void(dbf::Table&)>& body) {
        t.scan(body);
    });
}

RowIndex indexInTableOrder(dbf::Table& table, std::string_view field) {
    return indexOf(table, field, scanInTableOrder);
}

const std::vector<uint32_t>& rowsOf(const RowIndex& index, std::string_view value) {
    static const std::vector<uint32_t> kNone;
    const auto it = index.find(text::rtrim(value));
    return it != index.end() ? it->second : kNone;
}

}  // namespace kvq::reports

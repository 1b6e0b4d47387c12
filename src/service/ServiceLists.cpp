/*
 * Builds the lists a service window keeps and the objects its form offers, read straight from COMP
 * or DOPO. buildServiceLists loads the kinds of work, equipment types and models into the Context.
 * serviceObjects names devices from two of those Context lists, so they must be loaded before it
 * runs. Text fields are read by index through storedText and Trimmed, which convert the stored
 * bytes themselves. Both fall back to the table's getters by name when the field is missing or not
 * a character field.
 */
#include "service/ServiceLists.h"

#include <cmath>

#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"

namespace kvq::service {

namespace {

// A text field as getString gives it, from the stored bytes without a lookup by name.
std::string storedText(const dbf::Table& t, int field, std::string_view name) {
    // Index -1 (no such field) or a non-character field goes through getString by name, so either
    // way the result equals what getString gives.
    if (field < 0 || t.field(field).type != dbf::FieldType::Character) {
        return t.getString(name);
    }
    return text::fromCp1251(t.stored(field));
}

// A field as getTrimmed gives it; a text field trimmed before it is converted, since only
// blanks, tabs and line ends are trimmed and the code page keeps them as they are.
class Trimmed {
  public:
    // The index and the text test are done once here; the call then runs once per record of a
    // scan.
    Trimmed(const dbf::Table& t, std::string_view name)
        : name_(name),
          field_(t.fieldIndex(name)),
          text_(field_ >= 0 && t.field(field_).type == dbf::FieldType::Character) {}
    std::string operator()(const dbf::Table& t) const {
        return text_ ? text::fromCp1251(text::trimView(t.stored(field_))) : t.getTrimmed(name_);
    }

  private:
    std::string_view name_;
    int field_;
    bool text_;
};

}  // namespace

ServiceLists buildServiceLists(Context& ctx, ServiceKind kind) {
    ServiceLists lists;
    lists.CD = kind;
    // Position i holds category i+1, which categoryName relies on.
    lists.AISPTYPE.assign(kPerformerCategories.begin(), kPerformerCategories.end());
    ctx.ASPSRVC = reflists::SPISTOARRAY(ctx, "SSRVC");
    // Kept in the order of ctx.ASPSRVC, so one index picks the same kind of work in both.
    for (const RefRow& row : ctx.ASPSRVC) {
        lists.ASRVCITEMS.push_back(row.name);
    }
    ctx.ASPISOBT = reflists::SPISTOARRAY(ctx, "DOPT");
    ctx.ASPISOBM = reflists::SPISTOARRAY(ctx, "DOPM");
    return lists;
}

std::vector<ServiceObject> serviceObjects(Context& ctx, ServiceKind kind) {
    std::vector<ServiceObject> objects;
    if (kind == ServiceKind::Computers) {
        if (!ctx.db.isOpen("COMP")) {
            return objects;
        }
        dbf::Table& comp = ctx.db.table("COMP");
        // The scan moves COMP; the guard puts it back on its record afterwards.
        dbf::RecordPointerGuard keep(comp);
        const Trimmed id(comp, "ID_");
        const Trimmed block(comp, "S_BLOK");
        const Trimmed inv(comp, "INV_N");
        objects.reserve(comp.recCount());
        // The pass follows the computer list's filter and order, which stay on COMP.
        comp.scan([&](dbf::Table& t) { objects.push_back({id(t), block(t), inv(t), {}}); });
        return objects;
    }
    if (!ctx.db.isOpen("DOPO")) {
        return objects;
    }
    dbf::Table& dopo = ctx.db.table("DOPO");
    dbf::RecordPointerGuard keep(dopo);
    const Trimmed id(dopo, "ID_DEV");
    const Trimmed inv(dopo, "INV_N");
    const int typeField = dopo.fieldIndex("ID_T");
    const int modelField = dopo.fieldIndex("ID_M");
    objects.reserve(dopo.recCount());
    dopo.scan([&](dbf::Table& t) {
        const std::string type = storedText(t, typeField, "ID_T");
        const RefRow* typeRow = reflists::findRow(ctx.ASPISOBT, type);
        const RefRow* modelRow = reflists::findRow(ctx.ASPISOBM, storedText(t, modelField, "ID_M"));
        // The name is type name, a blank, then model name: a found type A without a model row
        // gives "A ", and neither found gives a single blank.
        std::string name = typeRow != nullptr ? typeRow->name : std::string();
        name += ' ';
        if (modelRow != nullptr) {
            name += modelRow->name;
        }
        // typeCode keeps the type with its trailing blanks cut.
        objects.push_back({id(t), std::move(name), inv(t), std::string(text::rtrimView(type))});
    });
    return objects;
}

std::string categoryName(const ServiceLists& lists, double ispType) {
    // NaN, infinities, fractions and values outside 1..size give an empty name. With two
    // categories, 2.0 gives the second name, while 0, 2.5 or 3 give nothing.
    if (!std::isfinite(ispType) || ispType < 1 || ispType != std::floor(ispType) ||
        ispType > static_cast<double>(lists.AISPTYPE.size())) {
        return {};
    }
    return lists.AISPTYPE[static_cast<size_t>(ispType) - 1];
}

std::string objectChoiceText(std::string_view name, std::string_view inv) {
    return std::string(name) + "  Инв № " + std::string(inv);
}

}  // namespace kvq::service

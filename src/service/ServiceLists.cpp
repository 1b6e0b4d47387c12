#include "service/ServiceLists.h"

#include <cmath>

#include "platform/text/TextUtil.h"
#include "reflists/RefList.h"

namespace kvq::service {

ServiceLists buildServiceLists(Context& ctx, ServiceKind kind) {
    ServiceLists lists;
    lists.CD = kind;
    lists.AISPTYPE.assign(kPerformerCategories.begin(), kPerformerCategories.end());
    ctx.ASPSRVC = reflists::SPISTOARRAY(ctx, "SSRVC");
    for (const RefRow& row : ctx.ASPSRVC) {
        lists.ASRVCITEMS.push_back(row.name);
    }
    ctx.ASPISOBT = reflists::SPISTOARRAY(ctx, "DOPT");
    ctx.ASPISOBM = reflists::SPISTOARRAY(ctx, "DOPM");

    if (ctx.db.isOpen("COMP")) {
        dbf::Table& comp = ctx.db.table("COMP");
        dbf::RecordPointerGuard keep(comp);
        // The pass follows the computer list's filter and order, which stay on COMP.
        comp.scan([&](dbf::Table& t) {
            lists.ASPISCOM.push_back(
                {t.getTrimmed("ID_"), t.getTrimmed("S_BLOK"), t.getTrimmed("INV_N"), {}});
        });
    }
    if (ctx.db.isOpen("DOPO")) {
        dbf::Table& dopo = ctx.db.table("DOPO");
        dbf::RecordPointerGuard keep(dopo);
        dopo.scan([&](dbf::Table& t) {
            const std::string type = t.getString("ID_T");
            lists.ASPISOBTM.push_back({t.getTrimmed("ID_DEV"),
                                       reflists::NAMESPR(ctx.ASPISOBT, type) + " " +
                                           reflists::NAMESPR(ctx.ASPISOBM, t.getString("ID_M")),
                                       t.getTrimmed("INV_N"), text::rtrim(type)});
        });
    }
    return lists;
}

std::string categoryName(const ServiceLists& lists, double ispType) {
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

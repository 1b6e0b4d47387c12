#pragma once
// The lists a service window builds when it opens and keeps until it closes, and the objects its
// form offers.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "service/ServiceKind.h"

namespace kvq::service {

// Performer categories, indexed by SRVC->ISP_TYPE (1 and 2).
inline constexpr std::array<std::string_view, 2> kPerformerCategories = {"Работник предприятия",
                                                                         "Ремонтная организация"};

// An object the form offers: a computer {ID_, S_BLOK, INV_N} or a device {ID_DEV, type and
// model name, INV_N, ID_T}.
struct ServiceObject {
    std::string id;
    std::string name;
    std::string inv;
    std::string typeCode;  // devices only
    bool operator==(const ServiceObject&) const = default;
};

struct ServiceLists {
    ServiceKind CD = ServiceKind::Computers;
    std::vector<std::string> AISPTYPE;
    // Names of ASPSRVC (the kinds of work, kept in the Context) in the same order.
    std::vector<std::string> ASRVCITEMS;
};

// Builds the lists of a window of the kind; the shared lists of kinds of work, equipment types
// and models go to ctx.ASPSRVC, ctx.ASPISOBT and ctx.ASPISOBM.
ServiceLists buildServiceLists(Context& ctx, ServiceKind kind);

// The objects the form of a window of the kind offers (ASPISCOM, ASPISOBTM): the computers under
// the computer list's filter in its order, or every device in the device table's order, devices
// named by ctx.ASPISOBT and ctx.ASPISOBM. Read when the form opens, not kept with the window:
// the window is modal, so nothing changes them meanwhile, and a large register would otherwise
// hold a text of every computer for as long as the window is open. COMP and DOPO keep their
// record.
std::vector<ServiceObject> serviceObjects(Context& ctx, ServiceKind kind);

// The category name of an ISP_TYPE value; empty for a value outside 1 and 2.
std::string categoryName(const ServiceLists& lists, double ispType);

// Text of an object in the form's choice list.
std::string objectChoiceText(std::string_view name, std::string_view inv);

}  // namespace kvq::service

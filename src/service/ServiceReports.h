#pragma once
// The documents of the service window: the statement of works on one object and the registers
// of a period, read through the window's filter. Each is an HTML page in the report folder,
// named after the document and opened at once; each returns the page's path, or an empty path
// when no document was made. SRVC stays on the record it was on.
#include <filesystem>
#include <string_view>

#include "service/ServiceSession.h"

namespace kvq::service {

inline constexpr std::string_view kStatementName = "Справка о проводимых работах";
inline constexpr std::string_view kRegister1Name = "Реестр сервисных работ-1";
inline constexpr std::string_view kRegister2Name = "Реестр сервисных работ-2";
inline constexpr std::string_view kByCategoryName =
    "Реестр сервисных работ по категории исполнителя";
inline constexpr std::string_view kByEquipmentTypeName =
    "Реестр сервисных работ по типу оборудования";
inline constexpr std::string_view kByKindName = "Реестр сервисных работ по видам";

// Every work of the current record's object, whatever its date, in the window's order. Nothing
// without a current record.
std::filesystem::path REPSERVISCOMPDEV(ServiceSession& session);

// The works of a period in the window's order.
std::filesystem::path REPSERVIS1(ServiceSession& session);
std::filesystem::path REPSERVIS2(ServiceSession& session);

// The works of a period grouped by performer category, equipment type or kind of work; every
// temporary order of SRVC, the window's column sort included, is dropped afterwards.
std::filesystem::path REPSERVISKAT(ServiceSession& session);
std::filesystem::path REPSERVISTYPEOB(ServiceSession& session);
std::filesystem::path REPSERVISVIDR(ServiceSession& session);

}  // namespace kvq::service

#pragma once
// The plan entries of one cabinet: one per computer and device whose cabinet it is, with its
// placement as stored and the texts the plan shows for it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "plans/Placement.h"

namespace kvq::plans {

inline constexpr std::string_view kCabinets = "SCAB";
inline constexpr std::string_view kComputers = "COMP";
inline constexpr std::string_view kDevices = "DOPO";

// The seven placement fields of COMP and DOPO.
namespace field {
inline constexpr std::string_view pict = "PICT_";
inline constexpr std::string_view row = "PICT_ROW";
inline constexpr std::string_view col = "PICT_COL";
inline constexpr std::string_view side = "PICT_HW";
inline constexpr std::string_view rotation = "PICT_ROT";
inline constexpr std::string_view leftRight = "PICT_HO";
inline constexpr std::string_view topBottom = "PICT_VE";
}  // namespace field

enum class ObjectKind { Computer, Device };

// One item of ACAB.
struct PlanEntry {
    std::string id;    // "c…" or "d…"; also the name of the picture control
    std::string pict;  // "PICT1".."PICT30"; empty: not placed
    int row = 0;
    int col = 0;
    int side = 0;
    int rotation = 0;
    int leftRight = 0;
    int topBottom = 0;
    bool changed = false;
    std::string name;  // S_BLOK of a computer, the model name of a device
    std::string inv;
    std::string person;
    std::string date;
    std::string comment;

    bool placed() const { return !pict.empty(); }
    ObjectKind kind() const {
        return !id.empty() && id.front() == 'd' ? ObjectKind::Device : ObjectKind::Computer;
    }
    Orientation orientation() const { return {rotation, leftRight != 0, topBottom != 0}; }
    void setOrientation(Orientation o) {
        rotation = o.rotation;
        leftRight = o.leftRight ? 1 : 0;
        topBottom = o.topBottom ? 1 : 0;
    }
    Extent extent() const { return {row, col, side}; }
    bool operator==(const PlanEntry&) const = default;
};

// The cabinet of a plan: the current record of SCAB.
struct Cabinet {
    uint32_t recno = 0;
    std::string code;
    std::string name;  // trimmed
    Size size;         // SIZE_W × SIZE_H as stored
};
Cabinet currentCabinet(Context& ctx);

// The entries of a cabinet: first the computers that COMP's filter lets through, then the
// devices, each in table order. Placement values the plan cannot show are normalised (nearest
// side, rotation in quarter turns) and an unknown pictogram name shows the object as not
// placed; the tables keep them until the user changes that picture. Persons and models are
// named from ASPISOTL and ASPISOBM. The record pointers of COMP and DOPO are kept.
std::vector<PlanEntry> loadPlanEntries(Context& ctx, std::string_view cabinetCode);

// NAMEDEVICE: the type name, a blank and the model name of a model code; empty for an empty or
// unknown code.
std::string NAMEDEVICE(Context& ctx, std::string_view modelCode);

// A new placement of a pictogram at the default position n in a window of the given outer size.
void place(PlanEntry& e, int pictogram, int n, Size outer);
// DELIMGPLAN's effect on the entry: not placed, the six numbers 0.
void removeFromPlan(PlanEntry& e);

}  // namespace kvq::plans

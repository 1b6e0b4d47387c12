#include "support/Registers.h"

#include "reports/ChosenColumns.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"

namespace kvq::bench {

namespace {

// Computer name, inventory number, cabinet, OS licence, processor and identifier.
void chosen(Context& c, const std::string& page, bool grouped) {
    std::vector<reports::AvailableColumn> available =
        reports::availableColumns(c.db.table("COMPSTRU"));
    reports::RegisterLayout layout;
    for (size_t i = 0; i < available.size(); ++i) {
        const std::string& f = available[i].field;
        if (f == "COMP_NAME" || f == "INV_N" || f == "CABIN_" || f == "OS_LIC" || f == "CPU_" ||
            f == "id_") {
            layout.output.push_back(available[i]);
        }
        if (f == "CABIN_") {
            layout.groupIndex = static_cast<int>(i);
        }
    }
    layout.grouped = grouped;
    reports::EXPTO(c, c.PATHRPT / (page + ".html"), available, layout, {});
}

}  // namespace

const std::vector<RegisterWriter>& registerWriters() {
    static const std::vector<RegisterWriter> kWriters = {
        {"Licences", "softlic", reports::REPSOFTLICH},
        {"SoftByComputer", "softcomp", reports::REPSOFTCOMPH},
        {"Kestrova", "kestrova", reports::REPKESTROVAH},
        {"OperatingSystems", "os", reports::REPOSH},
        {"SoftTotals", "softh", reports::REPSOFTH},
        {"Equipment", "compdopo", reports::REPCOMPDOPO},
        {"ChosenColumns", "chosen",
         [](Context& c, const std::string& page) { chosen(c, page, false); }},
        {"ChosenColumnsGrouped", "chosen_grouped",
         [](Context& c, const std::string& page) { chosen(c, page, true); }},
    };
    return kWriters;
}

}  // namespace kvq::bench

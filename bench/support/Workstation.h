#pragma once
// A workstation program folder in a fresh temporary folder, holding a copy of the sample
// installation's DATA; with its tables opened and the reference lists read when asked.
#include <string_view>

#include "core/Context.h"
#include "support/BenchFolder.h"
#include "support/SampleInstallation.h"

namespace kvq::bench {

enum class OpenTables { No, Yes };

struct Workstation {
    // The sample installation of the given size (computers, programs each) and spread.
    explicit Workstation(std::string_view prefix, OpenTables open = OpenTables::Yes,
                         int computers = 10000, int programsEach = 30,
                         Spread spread = Spread::Realistic);
    Folder folder;
    Context ctx;
};

}  // namespace kvq::bench

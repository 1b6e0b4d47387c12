#pragma once
// A workstation program folder in a fresh temporary folder, holding a copy of the sample
// installation's DATA; with its tables opened and the reference lists read when asked.
#include <string_view>

#include "core/Context.h"
#include "support/BenchFolder.h"

namespace kvq::bench {

enum class OpenTables { No, Yes };

struct Workstation {
    explicit Workstation(std::string_view prefix, OpenTables open = OpenTables::Yes);
    Folder folder;
    Context ctx;
};

}  // namespace kvq::bench

// Writes the registers of the sample installation into a folder, to compare the pages of two
// builds byte for byte: write_register_pages OUT [computers] [programs each] [narrow]. Each
// register is written twice: over the tables as made, and with every seventh computer marked,
// a filter on the cabinet and the list ordered by computer name.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Registers.h"
#include "support/Workstation.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

void markAndFilter(Context& c) {
    dbf::Table& comp = c.db.table("COMP");
    uint32_t n = 0;
    comp.scanRecords([&](dbf::Table& t) { t.set("M_", ++n % 7 == 0 ? 1.0 : 0.0); });
    comp.commit();
    comp.setFilter([](const dbf::Table& t) { return t.getString("CABIN_") != "0003"; });
}

// Some registers drop COMP's order: it is set again before each.
void orderByName(Context& c) {
    dbf::Table& comp = c.db.table("COMP");
    comp.setOrder("itmp", [](const dbf::Table& t) { return dbf::Key{t.get("COMP_NAME")}; });
    comp.goTop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT [computers] [programs each] [narrow]\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const int computers = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int programs = argc > 3 ? std::atoi(argv[3]) : 30;
    fs::create_directories(out);
    const bench::Spread spread = argc > 4 && std::string(argv[4]) == "narrow"
                                     ? bench::Spread::Narrow
                                     : bench::Spread::Realistic;
    bench::Workstation ws("kvq-pages", bench::OpenTables::Yes, computers, programs, spread);
    Context& c = ws.ctx;
    for (const char* pass : {"plain", "twisted"}) {
        const bool twisted = std::string(pass) == "twisted";
        if (twisted) {
            markAndFilter(c);
        }
        for (const bench::RegisterWriter& w : bench::registerWriters()) {
            if (twisted) {
                orderByName(c);
            }
            const std::string page = std::string(pass) + "_" + w.page;
            w.write(c, page);
            fs::copy_file(c.PATHRPT / (page + ".html"), out / (page + ".html"),
                          fs::copy_options::overwrite_existing);
            std::printf("%s\n", page.c_str());
        }
    }
    return 0;
}

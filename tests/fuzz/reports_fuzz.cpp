// The HTML registers written from tables filled with fuzzed values: the bytes are cut at NUL into
// values, which go in turn into the fields of records appended to the computers, programs,
// devices and reference lists. Every register must write its page without a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/Context.h"
#include "platform/desktop/XdgDesktop.h"
#include "register/ComputerOps.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"
#include "shared/AnsweringDialogs.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

// The tables a fuzzed record can land in. The pick byte modulo 8 chooses one, e.g. pick 10 gives
// index 2, DOPO.
const char* const kTables[] = {"COMP", "SOFT", "DOPO", "SLIC", "SCAB", "SOTL", "DOPT", "DOPM"};

// One program folder with the shipped tables and ini, answering dialogs, a fixed clock and a
// recording desktop, opened as a workstation. It is built once per process and reused for every
// input.
struct Station {
    fs::path root = fs::temp_directory_path() / ("kvq-fuzz-reports-" + std::to_string(getpid()));
    Context ctx;
    Station() {
        fs::remove_all(root);
        ctx.setProgramFolder(root);
        ctx.PATHTMP = root / "tmp";
        fs::create_directories(ctx.PATHTMP);
        fs::create_directories(ctx.PATHRPT);
        shell::writeShippedData(ctx.PATHDATA);
        shell::writeShippedIni(ctx.PATHAPP / "ini.dbf");
        ctx.dialogs = std::make_unique<test::AnsweringDialogs>(true);
        ctx.clock = std::make_unique<FixedClock>(LocalTime{dbf::Date{2024, 2, 14}, 37815470});
        ctx.desktop = std::make_unique<desktop::RecordingDesktop>();
        ctx.APPTYPE = kvq::AppType::Workstation;
        // The run aborts if the tables fail to open, since no register could then be written.
        if (!shell::OPENAPPDATA(ctx, ctx.PATHDATA))
            std::abort();
    }
};

Station& station() {
    // A function-local static builds the station on first use and keeps it for the rest of the
    // process.
    static Station s;
    return s;
}

// The next value of the input, cut at NUL.
std::string_view next(std::string_view& in) {
    // With no NUL, the whole rest is one value and in becomes empty; e.g. "ab\0cd" gives "ab" and
    // leaves "cd".
    const size_t cut = in.find('\0');
    const std::string_view v = in.substr(0, cut);
    in = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);
    return v;
}

void fill(dbf::Table& t, std::string_view& in) {
    t.appendBlank();
    // Fields are filled in order until the input runs out; the rest stay blank from appendBlank.
    for (int i = 0; i < t.fieldCount() && !in.empty(); ++i) {
        const std::string_view v = next(in);
        try {
            switch (t.field(i).type) {
                case dbf::FieldType::Character:
                    t.set(i, std::string(v));
                    break;
                case dbf::FieldType::Numeric:
                    // A number is the first byte read as a signed char, so byte 0xFF gives -1; an
                    // empty value gives 0.
                    t.set(i, v.empty() ? 0.0 : static_cast<double>(static_cast<signed char>(v[0])));
                    break;
                case dbf::FieldType::Date:
                    // Three bytes always make a real date: years 1990..2049, months 1..12, days
                    // 1..28. E.g. bytes 5, 13, 30 give 1995-02-03. Shorter values leave the field
                    // blank.
                    if (v.size() >= 3)
                        t.set(i, dbf::Date{1990 + static_cast<unsigned char>(v[0]) % 60,
                                           1 + static_cast<unsigned char>(v[1]) % 12,
                                           1 + static_cast<unsigned char>(v[2]) % 28});
                    break;
                case dbf::FieldType::Logical:
                    // True only when the first byte is odd.
                    t.set(i, !v.empty() && (v[0] & 1));
                    break;
            }
        } catch (const dbf::DbfError&) {
            // a value the field refuses stays blank
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs over 16384 bytes are skipped.
    if (size > 1 << 14)
        return 0;
    Station& s = station();
    for (const char* alias : kTables)
        s.ctx.db.table(alias).zap();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    // The first byte picks the table of each record.
    while (in.size() > 1) {
        const unsigned char pick = static_cast<unsigned char>(in[0]);
        in.remove_prefix(1);
        fill(s.ctx.db.table(kTables[pick % std::size(kTables)]), in);
    }
    // COMP is moved to its first record and the reference lists are reloaded from the fuzzed
    // tables before any register is written.
    s.ctx.db.table("COMP").goTop();
    reg::loadReferenceLists(s.ctx);

    using Register = void (*)(Context&, const std::string&);
    // Each register is written in turn, with the same title, over the same fuzzed tables.
    for (Register r : {reports::REPKESTROVAH, reports::REPSOFTH, reports::REPSOFTCOMPH,
                       reports::REPCOMPDOPO, reports::REPSOFTLICH, reports::REPOSH})
        r(s.ctx, "Реестр");
    return 0;
}

// Member compression against zlib (level 6) on the bytes of a generated DATA folder: tables of
// computers, their software and devices as dBase III files, Windows-1251 text.
//
//   bench_lzss --benchmark_filter=/4000   about 50 MB of tables
//   bench_lzss --benchmark_filter=/80     about 1 MB
//   bench_lzss --benchmark_filter=Sample  the sample installation of 10,000 computers, 405 MB:
//                                         every file of its DATA folder, one stream each
//
// bytes_per_second is counted on the uncompressed bytes; "ratio" is compressed / original.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/Lzss.h"
#include "platform/text/Cp1251.h"
#include "shared/Files.h"
#include "support/SampleInstallation.h"

namespace {

// Describes one column of a generated table: its name as written into the field descriptor, its
// dBase type letter ('C', 'N' or 'D' here) and its width in bytes, which the descriptor keeps in a
// single byte, so widths stay below 256 (the widest used is 254).
struct Field {
    const char* name;
    char type;
    int width;
};

// A dBase III file: header, field descriptors, records with their deletion flag, end mark.
class DbfBuilder {
  public:
    // Each record starts with a one-byte deletion flag, so the record size is that byte plus every
    // width; for the SOFT table below this gives 1 + 11 + 120 + 80 + 4 + 8 + 120 + 60 + 5 = 409.
    explicit DbfBuilder(std::vector<Field> fields) : fields_(std::move(fields)) {
        recordSize_ = 1;
        for (const Field& f : fields_) {
            recordSize_ += f.width;
        }
    }
    void add(const std::vector<std::string>& values) {
        // A blank deletion flag marks the record as live.
        records_ += ' ';
        for (size_t i = 0; i < fields_.size(); ++i) {
            // The text is converted to Windows-1251 before padding, so widths count single-byte
            // characters; a value past the end of the list becomes an empty field, which leaves it
            // all blanks.
            std::string v = kvq::text::toCp1251(i < values.size() ? values[i] : "");
            const auto w = static_cast<size_t>(fields_[i].width);
            if (fields_[i].type == 'N') {
                // Numbers are padded on the left: "1" in a width of 5 becomes "    1"; a longer
                // value gets no padding here and is cut by the resize below.
                v = std::string(w > v.size() ? w - v.size() : 0, ' ') + v;  // right-aligned
            }
            // Pads text on the right with blanks, or truncates anything longer than the field, so
            // every record has exactly recordSize_ bytes.
            v.resize(w, ' ');
            records_ += v;
        }
        ++count_;
    }
    std::string bytes() const {
        // The header is 32 bytes, then one 32-byte descriptor per field, then the 0x0D terminator:
        // 36 fields for COMP give 32 + 1152 + 1 = 1185 bytes.
        const auto headerSize = static_cast<std::uint16_t>(32 + 32 * fields_.size() + 1);
        std::string h(32, '\0');
        h[0] = 0x03;
        h[1] = 124;
        h[2] = 12;
        h[3] = 15;
        // The record count, the header size and the record size are stored little-endian, lowest
        // byte first.
        for (int i = 0; i < 4; ++i) {
            h[4 + i] = static_cast<char>((count_ >> (8 * i)) & 0xFF);
        }
        h[8] = static_cast<char>(headerSize & 0xFF);
        h[9] = static_cast<char>(headerSize >> 8);
        h[10] = static_cast<char>(recordSize_ & 0xFF);
        h[11] = static_cast<char>(recordSize_ >> 8);
        h[29] = static_cast<char>(0xC9);  // Windows-1251
        for (const Field& f : fields_) {
            std::string d(32, '\0');
            // The name is copied to the start of the descriptor; the rest stays zero-filled, so
            // the name is zero-terminated.
            d.replace(0, std::string(f.name).size(), f.name);
            d[11] = f.type;
            d[16] = static_cast<char>(f.width);
            h += d;
        }
        h += '\x0D';
        // Records follow the header directly, and the 0x1A byte closes the file.
        return h + records_ + '\x1A';
    }

  private:
    std::vector<Field> fields_;
    int recordSize_;
    // Counts the records added, which bytes() writes into the header.
    std::uint32_t count_ = 0;
    // The encoded records in order, each exactly recordSize_ bytes long.
    std::string records_;
};

// Returns one entry of a string array chosen by the generator, using the remainder modulo the
// array's length.
template <size_t N>
const char* pick(std::mt19937& gen, const char* const (&list)[N]) {
    return list[gen() % N];
}

// Builds a string of n random decimal digits, each one drawn from the generator.
std::string digits(std::mt19937& gen, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += static_cast<char>('0' + gen() % 10);
    }
    return s;
}

// The tables of one DATA folder with the given number of computers.
std::map<std::string, std::string> makeDataFolder(int computers) {
    // A fixed seed makes the generator produce the same sequence on every run, so the folder has
    // the same bytes each time and results stay comparable.
    std::mt19937 gen(20240214);
    static const char* const vendors[] = {"Hewlett-Packard",
                                          "LENOVO",
                                          "Dell Inc.",
                                          "ASUSTeK",
                                          "Gigabyte Technology Co., Ltd.",
                                          "MSI"};
    static const char* const cpus[] = {
        "Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz", "Intel(R) Core(TM) i3-10100 CPU @ 3.60GHz",
        "AMD Ryzen 5 3600 6-Core Processor", "Intel(R) Pentium(R) CPU G4560 @ 3.50GHz"};
    static const char* const disks[] = {"ST1000DM010-2EP102", "WDC WD10EZEX-08WN4A0",
                                        "Samsung SSD 860 EVO 250GB", "KINGSTON SA400S37240G"};
    static const char* const oses[] = {
        "Microsoft Windows 10 Pro", "Microsoft Windows 7 Профессиональная",
        "Microsoft Windows 11 Pro", "Debian GNU/Linux 12 (bookworm)"};
    static const char* const people[] = {"Иванов И.И.", "Петрова А.С.", "Сидоров П.П.",
                                         "Кузнецова Е.В.", "Смирнов Д.А."};
    static const char* const programs[] = {"Mozilla Firefox (x64 ru)",
                                           "Google Chrome",
                                           "7-Zip 19.00 (x64)",
                                           "Adobe Acrobat Reader DC",
                                           "Microsoft Office профессиональный плюс 2016",
                                           "КриптоПро CSP",
                                           "1С:Предприятие 8.3",
                                           "Notepad++ (64-bit x64)",
                                           "VLC media player",
                                           "Kaspersky Endpoint Security для Windows",
                                           "Microsoft Visual C++ 2015-2019 Redistributable (x64)",
                                           "LibreOffice 7.1.4.2",
                                           "WinRAR 5.91"};
    static const char* const publishers[] = {"Mozilla",
                                             "Google LLC",
                                             "Igor Pavlov",
                                             "Adobe Systems Incorporated",
                                             "Microsoft Corporation",
                                             "ООО \"КРИПТО-ПРО\"",
                                             "1C",
                                             "Notepad++ Team",
                                             "VideoLAN",
                                             "АО \"Лаборатория Касперского\""};

    // The COMP descriptor has 36 fields and records of 1848 bytes, most of them wide text columns
    // that stay largely blank.
    DbfBuilder comp(
        {{"ID_", 'C', 11},     {"M_", 'N', 1},        {"D_READ", 'C', 10},  {"NAME_", 'C', 30},
         {"INV_", 'C', 20},    {"MANUF_", 'C', 60},   {"BIOS_", 'C', 60},   {"BIOSVER_", 'C', 60},
         {"MBOARD_", 'C', 80}, {"CPU_", 'C', 100},    {"MEM_", 'C', 100},   {"HDD_", 'C', 150},
         {"CDROM_", 'C', 80},  {"VIDEO_", 'C', 100},  {"SOUND_", 'C', 100}, {"NET_", 'C', 150},
         {"MAC_", 'C', 40},    {"MONITOR_", 'C', 80}, {"KEYB_", 'C', 60},   {"MOUSE_", 'C', 60},
         {"OS_", 'C', 80},     {"OSVER_", 'C', 30},   {"OSSER_", 'C', 40},  {"OSUSER_", 'C', 40},
         {"IP_", 'C', 15},     {"OS_LIC", 'C', 4},    {"CABIN_", 'C', 4},   {"OTV_L", 'C', 4},
         {"COMNT_", 'C', 254}, {"PICT_", 'C', 6},     {"PICT_ROW", 'N', 5}, {"PICT_COL", 'N', 5},
         {"PICT_HW", 'N', 3},  {"PICT_ROT", 'N', 3},  {"PICT_HO", 'N', 1},  {"PICT_VE", 'N', 1}});
    DbfBuilder soft({{"ID_COMP", 'C', 11},
                     {"NAME_", 'C', 120},
                     {"PUBLISH_", 'C', 80},
                     {"ID_LIC", 'C', 4},
                     {"DATE_", 'D', 8},
                     {"PATH_", 'C', 120},
                     {"COMNT_", 'C', 60},
                     {"COUNT_", 'N', 5}});
    DbfBuilder dopo({{"ID_DEV", 'C', 11},
                     {"ID_COMP", 'C', 11},
                     {"ID_T", 'C', 4},
                     {"ID_M", 'C', 4},
                     {"INV_", 'C', 20},
                     {"CABIN_", 'C', 4},
                     {"OTV_L", 'C', 4},
                     {"DATE_", 'C', 10},
                     {"COMNT_", 'C', 254},
                     {"M_", 'N', 1}});
    for (int c = 0; c < computers; ++c) {
        // "c4" plus 3 and 6 digits gives 11 characters, exactly the width of ID_, which SOFT and
        // DOPO rows repeat as ID_COMP.
        const std::string id = "c4" + digits(gen, 3) + digits(gen, 6);
        // The values follow the field order of the COMP descriptor; the elements of a braced list
        // are evaluated left to right, so the generator calls happen in the order they are
        // written.
        comp.add({id,
                  "0",
                  "14.02.2024",
                  "WS-" + std::to_string(c),
                  "ИНВ-" + digits(gen, 6),
                  pick(gen, vendors),
                  "American Megatrends Inc.",
                  "F" + digits(gen, 2),
                  pick(gen, vendors),
                  pick(gen, cpus),
                  "DIMM0 8192 Mb; DIMM1 8192 Mb",
                  std::string(pick(gen, disks)) + " 1000 Gb",
                  "",
                  "Intel(R) UHD Graphics 630",
                  "Realtek High Definition Audio",
                  "Realtek PCIe GbE Family Controller",
                  "00:1A:2B:" + digits(gen, 2) + ":" + digits(gen, 2) + ":" + digits(gen, 2),
                  "Generic PnP Monitor",
                  "Стандартная клавиатура PS/2",
                  "HID-совместимая мышь",
                  pick(gen, oses),
                  "10.0.19045",
                  digits(gen, 5) + "-OEM-" + digits(gen, 7),
                  pick(gen, people),
                  "192.168.1." + std::to_string(c % 250 + 1),
                  "000" + digits(gen, 1),
                  "00" + digits(gen, 2),
                  "000" + digits(gen, 1),
                  c % 3 ? "" : "Бухгалтерия, второй этаж",
                  "",
                  "0",
                  "0",
                  "0",
                  "0",
                  "0",
                  "0"});
        // Each computer gets between 20 and 30 programs, since gen() % 11 ranges over 0..10.
        const int n = 20 + static_cast<int>(gen() % 11);
        for (int s = 0; s < n; ++s) {
            // The DATE_ text is "20", a two-digit year from 18 to 23, then "0" and a digit, then
            // "1" and a digit: eight characters, the width of the 'D' field.
            soft.add({id, pick(gen, programs), pick(gen, publishers), "000" + digits(gen, 1),
                      "20" + std::to_string(18 + gen() % 6) + "0" + digits(gen, 1) + "1" +
                          digits(gen, 1),
                      "C:\\Program Files\\" + std::string(pick(gen, publishers)), "", "1"});
        }
        // Only every fourth computer (0, 4, 8, ...) has a device, so 80 computers give 20 DOPO
        // rows.
        if (c % 4 == 0) {
            dopo.add({"d4" + digits(gen, 9), id, "0002", "00" + digits(gen, 2),
                      "ИНВ-" + digits(gen, 6), "0003", "0001", "01.03.2023", "", "0"});
        }
    }
    // One entry per file name, each holding the complete bytes of that dBase file, in the form the
    // benchmarks compress.
    return {{"comp.dbf", comp.bytes()}, {"soft.dbf", soft.bytes()}, {"dopo.dbf", dopo.bytes()}};
}

// Generates each computer count once per process and keeps it, so the slow generation stays
// outside every timed loop; the returned reference stays valid because map entries do not move on
// later inserts.
const std::map<std::string, std::string>& folder(int computers) {
    static std::map<int, std::map<std::string, std::string>> cache;
    auto it = cache.find(computers);
    if (it == cache.end()) {
        it = cache.emplace(computers, makeDataFolder(computers)).first;
    }
    return it->second;
}

// Sums the sizes of all files before compression; this is the base for bytes_per_second and for
// ratio.
std::int64_t totalSize(const std::map<std::string, std::string>& files) {
    std::int64_t n = 0;
    for (const auto& [name, bytes] : files) {
        n += static_cast<std::int64_t>(bytes.size());
    }
    return n;
}

// compressBound gives the largest possible output, so the buffer is big enough; compress2 at level
// 6 then puts the real size into len and the string is cut to it.
std::string zlibCompress(const std::string& in) {
    uLongf len = compressBound(in.size());
    std::string out(len, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(in.data()),
              in.size(), 6);
    out.resize(len);
    return out;
}

// The byte count is the number of iterations times the size before compression, which makes
// bytes_per_second measure input bytes; ratio is a single pass: 250,000 packed from 1,000,000
// gives 0.25.
void finish(benchmark::State& state, std::int64_t original, std::int64_t packed) {
    state.SetBytesProcessed(state.iterations() * original);
    state.counters["MB"] = static_cast<double>(original) / 1e6;
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(original);
}

// Compresses each file as its own stream; packed is reset at the start of each iteration, so the
// counters describe one pass over the folder, not the sum over all iterations.
void LzssCompress(benchmark::State& state) {
    const auto& files = folder(static_cast<int>(state.range(0)));
    std::int64_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& [name, bytes] : files) {
            const std::string p = kvq::common::lzss::compress(bytes);
            packed += static_cast<std::int64_t>(p.size());
            // Keeps the compressed result alive so the compiler cannot drop the call.
            benchmark::DoNotOptimize(p.data());
        }
    }
    finish(state, totalSize(files), packed);
}

// Compression happens once before the timed loop; only decompression of the prepared members is
// measured.
void LzssDecompress(benchmark::State& state) {
    const auto& files = folder(static_cast<int>(state.range(0)));
    std::vector<std::string> packed;
    std::int64_t packedSize = 0;
    for (const auto& [name, bytes] : files) {
        packed.push_back(kvq::common::lzss::compress(bytes));
        packedSize += static_cast<std::int64_t>(packed.back().size());
    }
    for (auto _ : state) {
        for (const std::string& p : packed) {
            const auto d = kvq::common::lzss::decompress(p);
            // Stops the benchmark at the first member that does not decode, so a broken round trip
            // is not reported as a time.
            if (d.status != kvq::common::lzss::Unpack::Ok) {
                state.SkipWithError("member does not decode");
                return;
            }
            benchmark::DoNotOptimize(d.data.data());
        }
    }
    finish(state, totalSize(files), packedSize);
}

void ZlibCompress(benchmark::State& state) {
    const auto& files = folder(static_cast<int>(state.range(0)));
    std::int64_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& [name, bytes] : files) {
            const std::string p = zlibCompress(bytes);
            packed += static_cast<std::int64_t>(p.size());
            benchmark::DoNotOptimize(p.data());
        }
    }
    finish(state, totalSize(files), packed);
}

// Keeps each file's original size beside its zlib stream so the output buffer can be allocated at
// exactly that size before uncompress.
void ZlibDecompress(benchmark::State& state) {
    const auto& files = folder(static_cast<int>(state.range(0)));
    std::vector<std::pair<std::string, size_t>> packed;
    std::int64_t packedSize = 0;
    for (const auto& [name, bytes] : files) {
        packed.emplace_back(zlibCompress(bytes), bytes.size());
        packedSize += static_cast<std::int64_t>(packed.back().first.size());
    }
    for (auto _ : state) {
        for (const auto& [p, size] : packed) {
            std::string out(size, '\0');
            // uncompress reads len as the space available and writes back the number of bytes it
            // produced.
            uLongf len = size;
            uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                       reinterpret_cast<const Bytef*>(p.data()), p.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
    finish(state, totalSize(files), packedSize);
}

// The files of the sample installation's DATA folder.
const std::map<std::string, std::string>& sample(int computers) {
    // Loads each installation once per process; the sample installation is made on demand for that
    // number of computers.
    static std::map<int, std::map<std::string, std::string>> cache;
    auto it = cache.find(computers);
    if (it == cache.end()) {
        std::map<std::string, std::string> files;
        // Only the direct entries of the DATA folder are read, each one keyed by its file name.
        for (const auto& e : std::filesystem::directory_iterator(
                 kvq::bench::sampleInstallation(computers) / "DATA")) {
            files[e.path().filename().string()] = kvq::test::readFile(e.path());
        }
        it = cache.emplace(computers, std::move(files)).first;
    }
    return it->second;
}

// Uses the same per-file streams as LzssCompress, here over the files of the sample installation.
void LzssCompressSample(benchmark::State& state) {
    const auto& files = sample(static_cast<int>(state.range(0)));
    std::int64_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& [name, bytes] : files) {
            packed += static_cast<std::int64_t>(kvq::common::lzss::compress(bytes).size());
        }
    }
    finish(state, totalSize(files), packed);
}

// Compresses the sample files once up front, then times only decompressing every member once per
// iteration.
void LzssDecompressSample(benchmark::State& state) {
    const auto& files = sample(static_cast<int>(state.range(0)));
    std::vector<std::string> packed;
    std::int64_t packedSize = 0;
    for (const auto& [name, bytes] : files) {
        packed.push_back(kvq::common::lzss::compress(bytes));
        packedSize += static_cast<std::int64_t>(packed.back().size());
    }
    for (auto _ : state) {
        for (const std::string& p : packed) {
            benchmark::DoNotOptimize(kvq::common::lzss::decompress(p).data.data());
        }
    }
    finish(state, totalSize(files), packedSize);
}

// Measures the zlib side over the same sample files, with level 6 as in zlibCompress.
void ZlibCompressSample(benchmark::State& state) {
    const auto& files = sample(static_cast<int>(state.range(0)));
    std::int64_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& [name, bytes] : files) {
            packed += static_cast<std::int64_t>(zlibCompress(bytes).size());
        }
    }
    finish(state, totalSize(files), packed);
}

// Measures the zlib side over the same sample files, each buffer allocated at the file's original
// size.
void ZlibDecompressSample(benchmark::State& state) {
    const auto& files = sample(static_cast<int>(state.range(0)));
    std::vector<std::pair<std::string, size_t>> packed;
    std::int64_t packedSize = 0;
    for (const auto& [name, bytes] : files) {
        packed.emplace_back(zlibCompress(bytes), bytes.size());
        packedSize += static_cast<std::int64_t>(packed.back().first.size());
    }
    for (auto _ : state) {
        for (const auto& [p, size] : packed) {
            std::string out(size, '\0');
            uLongf len = size;
            uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                       reinterpret_cast<const Bytef*>(p.data()), p.size());
            benchmark::DoNotOptimize(out.data());
        }
    }
    finish(state, totalSize(files), packedSize);
}

}  // namespace

// A single iteration is enough for a pass over the whole sample installation, as a pass takes a
// long time; the argument is the number of computers.
BENCHMARK(LzssCompressSample)
    ->ArgName("computers")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ZlibCompressSample)
    ->ArgName("computers")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(LzssDecompressSample)
    ->ArgName("computers")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(ZlibDecompressSample)
    ->ArgName("computers")
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// No iteration count is set here, so the library repeats these runs until its timing is stable;
// the arguments are the computer counts given to makeDataFolder.
BENCHMARK(LzssCompress)->Arg(80)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssDecompress)->Arg(80)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress)->Arg(80)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDecompress)->Arg(80)->Arg(4000)->Unit(benchmark::kMillisecond);

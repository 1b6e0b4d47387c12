/*
 * Tests the version resource reader on PE images built in memory: versionResourceOf finds the raw
 * resource, VersionInfo parses it, and versionValues looks up kNames in the chosen string table.
 * An empty result means no usable version information at all, while a list of kNames' size holding
 * nulls means the resource parsed but lacked those strings. Damaged, truncated and randomly
 * altered images must all end in one of these two shapes, and FILEVERSINFO covers reading files
 * from disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/files/VersionResource.h"
#include "support/PeGenerator.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::test;
using files::FILEVERSINFO;
using Values = std::vector<std::optional<std::string>>;

namespace {

const std::vector<std::string> kNames = {"FileDescription", "CompanyName", "LegalCopyright",
                                         "FileVersion"};

// Runs the whole chain on one image, from raw bytes to one optional text per name, in kNames
// order.
Values valuesOf(const std::vector<std::uint8_t>& image) {
    return files::versionValues(files::VersionInfo(files::versionResourceOf(image)), kNames);
}

}  // namespace

TEST(PeVersion, ReadsTheValuesOfTheTranslatedTable) {
    struct Case {
        const char* what;
        bool pe32plus;
        PeVersionSpec desc;
        std::uint32_t nameId;
        Values want;
    };
    // A table key is the language and code page of a translation as eight hex digits: {0x409,
    // 0x4E4} becomes 040904E4, so this table answers the translations below.
    const PeStringTable english{"040904E4",
                                {{"FileDescription", "Editor"},
                                 {"CompanyName", "Acme"},
                                 {"LegalCopyright", "(c) Acme"},
                                 {"FileVersion", "1.2.3"}}};
    // Each case builds the resource from its spec, wraps it in a PE32 or PE32+ image under the
    // given name id, and expects values in kNames order. Only the first translation counts, its
    // table key matches without case, names it lacks stay null, and a translation naming an absent
    // table gives all nulls rather than falling back.
    const std::vector<Case> cases = {
        {"PE32", false, {{english}, {{0x409, 0x4E4}}}, 1, {"Editor", "Acme", "(c) Acme", "1.2.3"}},
        {"PE32+", true, {{english}, {{0x409, 0x4E4}}}, 1, {"Editor", "Acme", "(c) Acme", "1.2.3"}},
        {"no translation: the default table",
         false,
         {{english}, {}},
         1,
         {"Editor", "Acme", "(c) Acme", "1.2.3"}},
        {"the first translation decides, in upper-case hex",
         false,
         {{{"041904E3", {{"FileDescription", "Редактор"}, {"CompanyName", "Завод №1"}}}, english},
          {{0x419, 0x4E3}, {0x409, 0x4E4}}},
         1,
         {"Редактор", "Завод №1", std::nullopt, std::nullopt}},
        {"translated table missing: no values, not the default",
         false,
         {{english}, {{0x407, 0x4B0}}},
         1,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"table keys compare without regard to case",
         false,
         {{{"040904e4", {{"FileDescription", "lower"}}}}, {}},
         1,
         {"lower", std::nullopt, std::nullopt, std::nullopt}},
        {"empty and missing values are nothing",
         false,
         {{{"040904E4", {{"FileDescription", ""}, {"CompanyName", " "}}}}, {}},
         1,
         {std::nullopt, " ", std::nullopt, std::nullopt}},
        {"value length in bytes, and zero",
         false,
         {{{"040904E4", {{"FileDescription", "Bytes", 12}, {"CompanyName", "Zero", 0}}}}, {}},
         1,
         {"Bytes", std::nullopt, std::nullopt, std::nullopt}},
        {"characters outside the BMP",
         false,
         {{{"040904E4", {{"FileDescription", "App \U0001F600"}}}}, {}},
         1,
         {"App \U0001F600", std::nullopt, std::nullopt, std::nullopt}},
        {"a name other than 1", false, {{english}, {}}, 7, {"Editor", "Acme", "(c) Acme", "1.2.3"}},
    };
    for (const Case& c : cases) {
        // Values keep their text as is, so a single space survives while an empty string reads as
        // missing; 12 is the UTF-16 byte size of Bytes and its NUL, so a length in bytes still
        // finds the value, and a length of zero hides it.
        PeSpec pe{c.pe32plus, buildVersionResource(c.desc), c.nameId};
        EXPECT_EQ(valuesOf(buildPe(pe).bytes), c.want) << c.what;
    }
}

TEST(PeVersion, LoneSurrogateBecomesReplacementCharacter) {
    PeFile f = simplePe({{"FileDescription", "ab"}});
    // Overwrite "a" with a high surrogate that has no low half after it.
    const auto raw = files::versionResourceOf(f.bytes);
    // Confirms the image holds a version resource, so a wrong value below is about decoding and
    // not about finding the resource.
    ASSERT_FALSE(raw.empty());
    std::vector<std::uint8_t> bytes = f.bytes;
    // Scans from the resource data for the UTF-16LE units a then b, the bytes 'a', 0, 'b', 0; the
    // bound i + 6 <= size keeps every index read below the vector's size.
    for (std::size_t i = f.layout.data; i + 6 <= bytes.size(); ++i) {
        if (bytes[i] == 'a' && bytes[i + 1] == 0 && bytes[i + 2] == 'b' && bytes[i + 3] == 0) {
            // 0xD800 is a high surrogate; followed by b instead of a low surrogate it cannot pair,
            // so the decoder must emit U+FFFD, EF BF BD in UTF-8, and then keep the b.
            put16(bytes, i, 0xD800);
            break;
        }
    }
    EXPECT_EQ(valuesOf(bytes)[0],
              "\xEF\xBF\xBD"
              "b");
}

TEST(PeVersion, NoVersionResourceGivesAnEmptyList) {
    // No resource at all gives an empty list, while a resource with no string tables still gives
    // one null per name, four here.
    EXPECT_TRUE(valuesOf(buildPe({false, std::nullopt}).bytes).empty());
    PeVersionSpec noStrings;
    EXPECT_EQ(valuesOf(buildPe({false, buildVersionResource(noStrings)}).bytes),
              Values(4, std::nullopt));
    // A root key differing from VS_VERSION_INFO in its last letter makes the whole resource
    // unreadable, not just its strings.
    PeVersionSpec wrongRoot{{{"040904E4", {{"FileDescription", "x"}}}}, {}, "VS_VERSION_INFX"};
    EXPECT_TRUE(valuesOf(buildPe({false, buildVersionResource(wrongRoot)}).bytes).empty());
}

// Broken files: each mutation of a valid file gives no version information, or at most the
// values that still parse, and never a read outside the file.
TEST(PeVersion, BrokenFilesGiveNoVersionInformation) {
    using Mutation = std::function<void(std::vector<std::uint8_t>&, const PeLayout&)>;
    struct Case {
        const char* what;
        Mutation mutate;
    };
    // Offsets in PeLayout locate fields of the generated image; values near 0xFFFFFFFF or
    // 0x7FFFFFF0 check that offset and size sums can neither wrap around nor run past the file's
    // end.
    const std::vector<Case> cases = {
        {"not MZ", [](auto& b, auto&) { b[0] = 'X'; }},
        {"PE header past the end", [](auto& b, auto& l) { put32(b, l.lfanew, 0x7FFFFFF0); }},
        {"PE header offset at the top", [](auto& b, auto& l) { put32(b, l.lfanew, 0xFFFFFFFF); }},
        {"PE header at the very end",
         [](auto& b, auto& l) { put32(b, l.lfanew, std::uint32_t(b.size() - 4)); }},
        {"bad signature", [](auto& b, auto& l) { b[l.peHeader + 1] = 'X'; }},
        {"unknown optional magic", [](auto& b, auto& l) { put16(b, l.magic, 0x107); }},
        {"optional header too small", [](auto& b, auto& l) { put16(b, l.optionalSize, 100); }},
        {"optional header larger than the file",
         [](auto& b, auto& l) { put16(b, l.optionalSize, 0xFFFF); }},
        {"two data directories only", [](auto& b, auto& l) { put32(b, l.rvaCount, 2); }},
        {"no resource directory", [](auto& b, auto& l) { put32(b, l.resourceRva, 0); }},
        {"resource outside every section",
         [](auto& b, auto& l) { put32(b, l.resourceRva, 0x90000); }},
        {"no sections", [](auto& b, auto& l) { put16(b, l.sectionCount, 0); }},
        {"section table past the end", [](auto& b, auto& l) { put16(b, l.sectionCount, 0xFFFF); }},
        {"section data past the end",
         [](auto& b, auto& l) { put32(b, l.sectionTable + 20, 0xFFFFFF00); }},
        {"section raw size beyond the file",
         [](auto& b, auto& l) {
             // In a PE section header +16 is the raw data size and +8 the virtual size; with both
             // at the maximum the data entry's address falls inside the section yet maps to a file
             // offset beyond the image.
             put32(b, l.sectionTable + 16, 0xFFFFFFFF);
             put32(b, l.sectionTable + 8, 0xFFFFFFFF);
             put32(b, l.dataEntry, 0x7FFFFFF0);
         }},
        {"section with no raw data", [](auto& b, auto& l) { put32(b, l.sectionTable + 16, 0); }},
        {"65535 + 65535 directory entries",
         [](auto& b, auto& l) {
             // Bytes 12 and 14 of a resource directory hold its named and id entry counts,
             // together claiming 131070 entries, far more than the data holds.
             put16(b, l.typeDir + 12, 0xFFFF);
             put16(b, l.typeDir + 14, 0xFFFF);
         }},
        {"type entry is not a directory", [](auto& b, auto& l) { put32(b, l.typeDir + 20, 0x18); }},
        {"name directory past the end",
         [](auto& b, auto& l) { put32(b, l.typeDir + 20, 0x80000000u | 0x7FFFFFF0); }},
        {"loop: language level points back at the root",
         [](auto& b, auto& l) { put32(b, l.languageDir + 20, 0x80000000u); }},
        {"loop: name level points at itself",
         [](auto& b, auto& l) { put32(b, l.nameDir + 20, 0x80000000u | 0x18); }},
        {"data entry past the end",
         [](auto& b, auto& l) { put32(b, l.languageDir + 20, 0x7FFFFFF0); }},
        {"data past the end", [](auto& b, auto& l) { put32(b, l.dataEntry, 0xFFFFFFF0); }},
        {"data size larger than the section",
         [](auto& b, auto& l) { put32(b, l.dataEntry + 4, 0xFFFFFFFF); }},
        {"data size zero", [](auto& b, auto& l) { put32(b, l.dataEntry + 4, 0); }},
        {"root length zero", [](auto& b, auto& l) { put16(b, l.data, 0); }},
        {"root key without its NUL",
         [](auto& b, auto& l) {
             put16(b, l.data, 8);  // the block ends inside its key
         }},
    };
    // Each case starts from a fresh image so mutations never stack, and each is checked for an
    // empty list.
    for (const Case& c : cases) {
        PeFile f = simplePe({{"FileDescription", "Editor"}, {"CompanyName", "Acme"}});
        c.mutate(f.bytes, f.layout);
        EXPECT_TRUE(valuesOf(f.bytes).empty()) << c.what;
    }
}

// Broken blocks inside the resource leave the values they hide missing, and never loop.
TEST(PeVersion, BrokenBlocksHideValuesOnly) {
    struct Case {
        const char* what;
        std::uint16_t length;  // written over the StringFileInfo block's length
    };
    const std::vector<Case> cases = {
        {"length zero", 0}, {"length below a header", 5}, {"length beyond the resource", 0xFFFF}};
    for (const Case& c : cases) {
        PeFile f = simplePe({{"FileDescription", "Editor"}});
        // The StringFileInfo block follows the root header, key and fixed info: 6 + 32 + 2
        // (padding) + 52 bytes.
        put16(f.bytes, f.layout.data + 92, c.length);
        // Of the 92 bytes, 32 are VS_VERSION_INFO and its NUL as 16 UTF-16 units and 52 the fixed
        // file information; whatever the length, one entry per name comes back, and only for
        // 0xFFFF is the first value left unchecked.
        const Values v = valuesOf(f.bytes);
        ASSERT_EQ(v.size(), 4u) << c.what;
        if (c.length != 0xFFFF) {
            EXPECT_EQ(v[0], std::nullopt) << c.what;
        }
    }
}

TEST(PeVersion, EveryCutOfAFileIsSafe) {
    const PeFile f = simplePe({{"FileDescription", "Editor"}, {"CompanyName", "Acme"}}, true);
    // Bytes below dataEnd hold the headers and the version resource, so every shorter cut must
    // give an empty list and every longer one keeps the resource whole and must still give the
    // value.
    const std::size_t dataEnd = f.layout.data + f.layout.dataSize;
    for (std::size_t n = 0; n < f.bytes.size(); ++n) {
        const std::vector<std::uint8_t> cut(f.bytes.begin(), f.bytes.begin() + n);
        const Values v = valuesOf(cut);
        if (n < dataEnd) {
            EXPECT_TRUE(v.empty()) << "cut at " << n;
        } else {
            EXPECT_EQ(v[0], "Editor") << "cut at " << n;
        }
    }
}

TEST(PeVersion, RandomDamageNeverReadsOutsideTheFile) {
    const PeFile f = simplePe({{"FileDescription", "Editor"}, {"CompanyName", "Acme"}});
    // The fixed seed makes the 3000 damaged images, each with 1 to 8 overwritten bytes, the same
    // on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::uint8_t> b = f.bytes;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k) {
            // Mostly inside the headers and the resource, where the offsets are.
            const std::size_t at = rng() % (f.layout.data + f.layout.dataSize);
            b[at] = static_cast<std::uint8_t>(rng());
        }
        const Values v = valuesOf(b);
        // The only accepted shapes are no values or exactly one entry per name.
        EXPECT_TRUE(v.empty() || v.size() == kNames.size());
    }
}

TEST(PeVersion, FilesOnDisk) {
    TempDir dir;
    const PeFile f = simplePe({{"FileDescription", "Editor"}});
    writeBytes(dir / "app.exe", f.bytes);
    std::filesystem::create_symlink(dir / "app.exe", dir / "link.exe");
    // Opening a FIFO for reading blocks until a writer appears, so this case would hang the test
    // if the reader opened it like a regular file.
    ASSERT_EQ(::mkfifo((dir / "pipe.exe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.exe");

    const std::vector<std::string> names = {"FileDescription"};
    EXPECT_EQ(FILEVERSINFO(names, 0, dir / "app.exe"), Values{"Editor"});
    // A link is not followed, a pipe is not waited on, a folder and a missing file have none.
    for (const char* name : {"link.exe", "pipe.exe", "folder.exe", "missing.exe"}) {
        EXPECT_TRUE(FILEVERSINFO(names, 0, dir / name).empty()) << name;
    }
    // The running test program is not a PE file.
    EXPECT_TRUE(FILEVERSINFO(names).empty());
}

/*
 * Tests the container that MERGEFILE writes and EXTRFILE reads. The layout is an 8-character,
 * right-aligned decimal length of the descriptor, then the descriptor "CMNT#n^name#size^…", then n
 * comment bytes, then each member's bytes in order, compressed with lzss when asked. EXTRFILE with
 * only a path returns the comment; given names and a folder, it extracts members. The cases cover
 * the exact layout, comment encoding, choosing members, refusing malformed input without writing
 * anything, keeping the old container when a write fails, member order under concurrent
 * compression, and a full disk.
 */
#include "common/Container.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/Lzss.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq::common;
namespace fs = std::filesystem;

namespace {

// Every file of a folder with its bytes.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
    // Not recursive; the map is keyed by file name alone.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        files[e.path().filename().string()] = readFile(e.path());
    }
    return files;
}

// A container put together by hand: the length field, the descriptor, then the rest.
std::string handMade(std::string_view descriptor, std::string_view rest) {
    // For example, "CMNT#1^" has length 7, giving "       7CMNT#1^" followed by rest.
    std::string len = std::to_string(descriptor.size());
    return std::string(8 - len.size(), ' ') + len + std::string(descriptor) + std::string(rest);
}

std::string filled(size_t n, char seed) {
    // Bytes cycle through seven values starting at seed, so the content compresses well and
    // differs by seed.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(seed + static_cast<char>(i % 7));
    }
    return s;
}

class ContainerTest : public ::testing::Test {
  protected:
    // scratch holds temporaries, data holds the members and out receives extracted files.
    kvq::test::TempDir dir;
    fs::path scratch = dir / "tmp";
    fs::path data = dir / "DATA";
    fs::path out = dir / "out";
    void SetUp() override {
        fs::create_directories(scratch);
        fs::create_directories(data);
        fs::create_directories(out);
    }
    fs::path member(const std::string& name, std::string_view bytes) {
        writeFile(data / name, bytes);
        return data / name;
    }
};

}  // namespace

TEST_F(ContainerTest, LayoutOfATransferFile) {
    const std::string a = filled(1234, 'a'), b = filled(567, 'b'), c = filled(89, 'c');
    const auto files = std::vector<fs::path>{member("compa.dbf", a), member("softa.dbf", b),
                                             member("dopoa.dbf", c)};
    const fs::path pxw = dir / "WS-17_c4045378154.pxw";
    ASSERT_TRUE(MERGEFILE(scratch, pxw, files, false, "c4045378154"));
    const std::string bytes = readFile(pxw);
    // The descriptor counts 8 + 15 + 14 + 13 = 50 bytes. The header and descriptor end at 58, and
    // the 11-byte comment at 69. Members then start at 69, 1303 and 1870, and the file ends at
    // 1959.
    EXPECT_EQ(bytes.substr(0, 69),
              "      50CMNT#11^compa.dbf#1234^softa.dbf#567^dopoa.dbf#89^c4045378154");
    ASSERT_EQ(bytes.size(), 1959u);
    EXPECT_EQ(bytes.substr(69, 1234), a);
    EXPECT_EQ(bytes.substr(1303, 567), b);
    EXPECT_EQ(bytes.substr(1870, 89), c);
    EXPECT_EQ(EXTRFILE(pxw), "c4045378154");
    // Nothing is left in the scratch folder.
    EXPECT_TRUE(folderContents(scratch).empty());

    // Compressed, each member is exactly its compressed form, header included.
    ASSERT_TRUE(MERGEFILE(scratch, pxw, files, true, "c4045378154"));
    const std::string pa = lzss::compress(a), pb = lzss::compress(b), pc = lzss::compress(c);
    const std::string descr = "CMNT#11^compa.dbf#" + std::to_string(pa.size()) + "^softa.dbf#" +
                              std::to_string(pb.size()) + "^dopoa.dbf#" +
                              std::to_string(pc.size()) + "^";
    EXPECT_EQ(readFile(pxw), handMade(descr, "c4045378154" + pa + pb + pc));
}

TEST_F(ContainerTest, CommentAndEmptyMembers) {
    const fs::path f = dir / "x.qvt";
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        bool compress;
        std::optional<std::string> comment;  // none: the default
        std::string bytes;                   // the whole container
    };
    const fs::path empty = member("empty.dbf", "");
    // Without a comment the default is a single space. A compressed empty member still takes the
    // 4-byte stream shown. The comment may hold '#', '^' and ',' because the CMNT entry gives its
    // length. A Cyrillic comment is written one byte per letter, so 5 letters and 12 ASCII
    // characters count 17.
    const std::vector<Case> cases = {
        {"no members, default comment", {}, true, std::nullopt, "       7CMNT#1^ "},
        {"empty member compressed",
         {empty},
         true,
         "z",
         handMade("CMNT#1^empty.dbf#4^", std::string("z\0\0\0\0", 5))},
        {"empty member stored", {empty}, false, "z", handMade("CMNT#1^empty.dbf#0^", "z")},
        {"comment with signs", {}, false, "a#b^c,d", handMade("CMNT#7^", "a#b^c,d")},
        {"Cyrillic comment in Windows-1251",
         {},
         false,
         "Копия,Kestrova-VQ",
         handMade("CMNT#17^", "\xCA\xEE\xEF\xE8\xFF,Kestrova-VQ")},
    };
    for (const auto& c : cases) {
        // Omitting the comment argument selects the default comment.
        const auto r = c.comment ? MERGEFILE(scratch, f, c.files, c.compress, *c.comment)
                                 : MERGEFILE(scratch, f, c.files, c.compress);
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        EXPECT_EQ(readFile(f), c.bytes) << c.name;
        EXPECT_EQ(EXTRFILE(f), c.comment.value_or(" ")) << c.name;
    }
}

TEST_F(ContainerTest, ExtractsTheNamedMembersOrAll) {
    // The trailing blanks check that extraction keeps them.
    const std::string a = filled(5000, 'a') + std::string(3000, ' ');
    const std::string b = filled(10, 'b');
    const fs::path f = dir / "x.pxw";
    ASSERT_TRUE(
        MERGEFILE(scratch, f, {member("compa.dbf", a), member("softa.dbf", b)}, true, "id"));

    // One name: only that file, replacing one already there.
    writeFile(out / "softa.dbf", "old");
    // The requested name has trailing blanks and still matches "softa.dbf". The existing "old"
    // file is overwritten.
    ASSERT_TRUE(EXTRFILE(f, std::vector<std::string>{"softa.dbf  "}, true, out));
    EXPECT_EQ(folderContents(out), (std::map<std::string, std::string>{{"softa.dbf", b}}));

    // No names: every member.
    fs::remove(out / "softa.dbf");
    ASSERT_TRUE(EXTRFILE(f, std::nullopt, true, out));
    EXPECT_EQ(folderContents(out),
              (std::map<std::string, std::string>{{"compa.dbf", a}, {"softa.dbf", b}}));

    // Names compare case-sensitively; a missing one writes nothing at all.
    fs::remove_all(out);
    fs::create_directories(out);
    // compa.dbf is present, yet nothing is written, so every name is checked before any file is
    // created. The result reports the first missing name.
    const auto r = EXTRFILE(f, std::vector<std::string>{"compa.dbf", "SOFTA.DBF"}, true, out);
    EXPECT_EQ(r.status, ExtractStatus::MissingMember);
    EXPECT_EQ(r.member, "SOFTA.DBF");
    EXPECT_TRUE(folderContents(out).empty());

    // Stored without compression, read without decompression.
    ASSERT_TRUE(MERGEFILE(scratch, f, {data / "compa.dbf"}, false, "id"));
    ASSERT_TRUE(EXTRFILE(f, std::nullopt, false, out));
    EXPECT_EQ(readFile(out / "compa.dbf"), a);
}

// Bytes as another installation writes them: the member "abc" compressed to its known stream.
TEST_F(ContainerTest, ReadsAContainerMadeElsewhere) {
    const std::string abc = std::string(
        "\x03\0\0\0\x07"
        "abc",
        8);
    // This stream decompresses to 18 blanks, as the check below expects.
    const std::string blanks = std::string("\x12\0\0\0\x00\xDC\x7F", 7);
    const std::string comment =
        "\xC4\xEE \xEE\xE1\xED\xEE\xE2\xEB\xE5\xED\xE8\xFF,Kestrova-VQ";  // Windows-1251
    // The 25 in the CMNT entry is the comment's length in bytes as stored, one byte per letter.
    writeFile(dir / "in.qvt", handMade("CMNT#25^sotl.dbf#8^slic.dbf#7^", comment + abc + blanks));
    EXPECT_EQ(EXTRFILE(dir / "in.qvt"), "До обновления,Kestrova-VQ");
    ASSERT_TRUE(EXTRFILE(dir / "in.qvt", std::nullopt, true, out));
    EXPECT_EQ(folderContents(out), (std::map<std::string, std::string>{
                                       {"sotl.dbf", "abc"}, {"slic.dbf", std::string(18, ' ')}}));
}

TEST_F(ContainerTest, HostileContainersAreRefusedAndWriteNothing) {
    const std::string abc = std::string(
        "\x03\0\0\0\x07"
        "abc",
        8);
    std::string good = handMade("CMNT#2^a.dbf#8^", "id" + abc);
    struct Case {
        const char* name;
        std::string bytes;
        bool commentReadable;  // the layout holds; only the extraction fails
        ExtractStatus status;
    };
    // Cases with commentReadable false break the layout itself: the length field, a descriptor or
    // member running past the end, sizes, or member names that are empty, blank, absolute, or hold
    // a folder, "..", or a backslash. The two BadMember cases have a sound layout, but their
    // member data is not a valid compressed stream.
    const std::vector<Case> cases = {
        {"empty file", "", false, ExtractStatus::NotAContainer},
        {"shorter than the length field", "    7", false, ExtractStatus::NotAContainer},
        {"not a container", "Hello, this is a text file.", false, ExtractStatus::NotAContainer},
        {"length field with letters", "     7xCMNT#1^ ", false, ExtractStatus::NotAContainer},
        {"length field of blanks", "        CMNT#1^ ", false, ExtractStatus::NotAContainer},
        {"length 0", "       0CMNT#1^ ", false, ExtractStatus::NotAContainer},
        {"descriptor past the end", "99999999CMNT#1^ ", false, ExtractStatus::NotAContainer},
        {"descriptor one byte past", "       9CMNT#1^ ", false, ExtractStatus::NotAContainer},
        {"first entry not the comment", handMade("a.dbf#8^CMNT#2^", abc + "id"), false,
         ExtractStatus::NotAContainer},
        {"entry without size", handMade("CMNT#2^a.dbf^", "id"), false,
         ExtractStatus::NotAContainer},
        {"size with a sign", handMade("CMNT#2^a.dbf#-8^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"entry with two sizes", handMade("CMNT#2^a.dbf#4#4^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"huge size", handMade("CMNT#2^a.dbf#99999999999999999999999^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"member past the end", handMade("CMNT#2^a.dbf#9^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"comment past the end", handMade("CMNT#200^", "id"), false, ExtractStatus::NotAContainer},
        {"cut by one byte", good.substr(0, good.size() - 1), false, ExtractStatus::NotAContainer},
        {"traversal name", handMade("CMNT#2^../a.dbf#8^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"name ..", handMade("CMNT#2^..#8^", "id" + abc), false, ExtractStatus::NotAContainer},
        {"absolute name", handMade("CMNT#2^/tmp/a.dbf#8^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"name with a folder", handMade("CMNT#2^sub/a.dbf#8^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"name with a backslash", handMade("CMNT#2^..\\a.dbf#8^", "id" + abc), false,
         ExtractStatus::NotAContainer},
        {"empty name", handMade("CMNT#2^#8^", "id" + abc), false, ExtractStatus::NotAContainer},
        {"blank name", handMade("CMNT#2^  #8^", "id" + abc), false, ExtractStatus::NotAContainer},
        {"member that is no compressed stream", handMade("CMNT#2^a.dbf#2^", "idab"), true,
         ExtractStatus::BadMember},
        {"member cut inside its stream",
         handMade("CMNT#2^a.dbf#8^", "id" + std::string("\x09\0\0\0\x07"
                                                        "abc",
                                                        8)),
         true, ExtractStatus::BadMember},
    };
    const fs::path f = dir / "hostile";
    // Every refusal, whether of all members or of one named member, must leave this file alone.
    writeFile(out / "a.dbf", "mine");  // must survive every refusal
    for (const auto& c : cases) {
        writeFile(f, c.bytes);
        EXPECT_EQ(EXTRFILE(f).has_value(), c.commentReadable) << c.name;
        EXPECT_EQ(EXTRFILE(f, std::nullopt, true, out).status, c.status) << c.name;
        EXPECT_EQ(EXTRFILE(f, std::vector<std::string>{"a.dbf"}, true, out).status, c.status)
            << c.name;
        EXPECT_EQ(folderContents(out), (std::map<std::string, std::string>{{"a.dbf", "mine"}}))
            << c.name;
        // Traversal names must not land next to out or in /tmp either.
        EXPECT_FALSE(fs::exists(dir / "a.dbf")) << c.name;
        EXPECT_FALSE(fs::exists("/tmp/a.dbf") && readFile("/tmp/a.dbf") == "abc") << c.name;
    }
    // The well-formed variant does extract, so the cases above fail for their own reason.
    writeFile(f, good);
    EXPECT_EQ(EXTRFILE(f), "id");
    ASSERT_TRUE(EXTRFILE(f, std::nullopt, true, out));
    EXPECT_EQ(readFile(out / "a.dbf"), "abc");
    // Runs of separators count as one.
    writeFile(f, handMade("CMNT##2^^^a.dbf#8", "id" + abc));
    EXPECT_EQ(EXTRFILE(f), "id");
    // A missing file gives no comment rather than an error.
    EXPECT_EQ(EXTRFILE(dir / "no such file"), std::nullopt);
}

TEST_F(ContainerTest, AFailedWriteLeavesTheOldContainer) {
    const fs::path f = dir / "x.pxw";
    ASSERT_TRUE(MERGEFILE(scratch, f, {member("compa.dbf", "1234")}, true, "old"));
    const std::string before = readFile(f);
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        fs::path target;
        // The error text goes word for word into the message box the caller shows.
        std::string says;  // the reason, in Russian, for the box of the caller
    };
    const std::vector<Case> cases = {
        {"missing member",
         {data / "compa.dbf", data / "missing.dbf"},
         f,
         "нет файла " + (data / "missing.dbf").string()},
        {"a folder as member", {data}, f, data.string() + " не является файлом"},
        {"name with #", {member("a#b.dbf", "x")}, f, "имя файла a#b.dbf нельзя сохранить в архиве"},
        {"name with ^", {member("a^b.dbf", "x")}, f, "имя файла a^b.dbf нельзя сохранить в архиве"},
        {"name CMNT", {member("CMNT", "x")}, f, "имя файла CMNT нельзя сохранить в архиве"},
        {"two equal names",
         {data / "compa.dbf", data / "compa.dbf"},
         f,
         "два файла с именем compa.dbf"},
        {"name outside the code page",
         {member("中.dbf", "x")},
         f,
         "имя файла 中.dbf нельзя сохранить в архиве"},
        {"no such folder",
         {data / "compa.dbf"},
         dir / "nowhere" / "x.pxw",
         "не удалось создать " + (dir / "nowhere" / "x.pxw").string() +
             " (файл или папка не найдены)"},
        {"no scratch folder",
         {data / "compa.dbf"},
         f,
         "не удалось создать временный файл в " + (dir / "no scratch").string() +
             " (файл или папка не найдены)"},
    };
    for (const auto& c : cases) {
        // Only this case uses a scratch folder that does not exist.
        const fs::path scratchOfCase =
            c.name == std::string("no scratch folder") ? dir / "no scratch" : scratch;
        const auto r = MERGEFILE(scratchOfCase, c.target, c.files, true, "new");
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.error, c.says) << c.name;
        // None of these failures counts as a full disk.
        EXPECT_FALSE(r.diskFull) << c.name;
        // Every failure leaves the earlier container byte for byte as it was.
        EXPECT_EQ(readFile(f), before) << c.name;
        EXPECT_TRUE(folderContents(scratch).empty()) << c.name;
    }
    // Only the container is in its folder: no temporary file left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.is_regular_file()) {
            names.push_back(e.path().filename().string());
        }
    }
    EXPECT_EQ(names, std::vector<std::string>{"x.pxw"});
}

// Members are compressed several at a time; the container holds them in the order given, each
// exactly its own compressed form, whatever their sizes and whichever finished first.
TEST_F(ContainerTest, MembersCompressedTogetherComeOutInOrder) {
    std::mt19937 gen(7);
    std::vector<fs::path> files;
    std::string descriptor = "CMNT#2^";
    std::string stored;
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 24; ++i) {
        // Sizes from nothing to a few hundred kilobytes, in no order; contents apart.
        const size_t size = i % 5 == 0 ? static_cast<size_t>(i) : gen() % 300000;
        std::string bytes = filled(size, static_cast<char>('a' + i % 20));
        for (size_t k = 0; k < size / 50; ++k) {
            bytes[gen() % size] = static_cast<char>(gen() & 0xFF);
        }
        // Names run from m100 down to m77, so the order given is not alphabetical and the check
        // sees the given order kept.
        const std::string name = "m" + std::to_string(100 - i) + ".dbf";
        files.push_back(member(name, bytes));
        const std::string packed = lzss::compress(bytes);
        descriptor += name + "#" + std::to_string(packed.size()) + "^";
        stored += packed;
        contents[name] = bytes;
    }
    const fs::path f = dir / "x.qvt";
    const auto r = MERGEFILE(scratch, f, files, true, "id");
    ASSERT_TRUE(r) << r.error;
    // Expected bytes come from compressing each member alone, in the order given.
    EXPECT_TRUE(readFile(f) == handMade(descriptor, "id" + stored));
    EXPECT_TRUE(folderContents(scratch).empty());
    ASSERT_TRUE(EXTRFILE(f, std::nullopt, true, out));
    EXPECT_TRUE(folderContents(out) == contents);
}

// A member that cannot be compressed (its scratch file meets a full disk) while others are on
// their way: the container is not written, the old one stays, no scratch file is left, and the
// reason names the full disk.
TEST_F(ContainerTest, AMemberThatFailsLeavesNoContainer) {
    const fs::path f = dir / "x.qvt";
    ASSERT_TRUE(MERGEFILE(scratch, f, {member("old.dbf", "old")}, true, "old"));
    const std::string before = readFile(f);
    std::vector<fs::path> files;
    for (int i = 0; i < 8; ++i) {
        // Random bytes do not compress: each member needs more than its size.
        std::mt19937 gen(static_cast<unsigned>(i));
        std::string bytes(100000, '\0');
        for (auto& c : bytes) {
            c = static_cast<char>(gen() & 0xFF);
        }
        // Eight members of more than 100000 bytes each cannot all fit on the 512 KiB disk mounted
        // below.
        files.push_back(member("m" + std::to_string(i) + ".dbf", bytes));
    }
    std::string why;
    const auto result = kvq::test::inOwnMounts(
        [&]() -> std::string {
            const fs::path disk = dir / "small";
            std::string error;
            // The disk serves as the scratch folder, so a compressed temporary file is what fills
            // it. Without the mount, the check is skipped.
            if (!kvq::test::mountSmallDisk(disk, 512u << 10, error)) {
                return "skip " + error;
            }
            kvq::test::Checks note;
            const auto r = MERGEFILE(disk, f, files, true, "new");
            note("refused", !r);
            // The failure must be a full disk, and the file it names must lie on the small disk.
            note("a full disk", r.diskFull && r.file.parent_path() == disk);
            note("says so", r.error == "недостаточно места на диске для файла " + r.file.string());
            note("old container kept", readFile(f) == before);
            note("no scratch file left", folderContents(disk).empty());
            // The text of the checks comes back to the caller, with the error appended for the
            // failure message.
            return note.text() + "error: " + r.error;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.is_regular_file()) {
            names.push_back(e.path().filename().string());
        }
    }
    // After the failure only the container remains in dir, with no temporary file beside it.
    EXPECT_EQ(names, std::vector<std::string>{"x.qvt"});
}

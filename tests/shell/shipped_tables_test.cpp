/*
 * Checks the tables that ShippedTables writes for a new installation. It covers the COMPSTRU
 * dictionary that lays out card rows, the types and widths of key fields, and what the written
 * DATA tables and ini.dbf contain. Structures come by alias from shippedStructure and are compared
 * with what a dbf Workspace reads back from the files.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

#include "platform/dbf/Workspace.h"
#include "platform/text/Collation.h"
#include "shell/ShippedTables.h"
#include "support/TempDir.h"

using kvq::dbf::FieldType;
using kvq::shell::shippedDictionary;
using kvq::shell::shippedStructure;

namespace {

// Linear search by exact name, returning nullptr when the name is absent. The pointer points into
// s, so s must outlive its use.
const kvq::dbf::FieldDef* findField(const kvq::dbf::Structure& s, const std::string& name) {
    for (const auto& f : s) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

// Collects the fields of one section in dictionary order. The tests below check positions in this
// list.
std::vector<std::string> sectionFields(int section) {
    std::vector<std::string> out;
    for (const auto& r : shippedDictionary()) {
        if (r.section == section) {
            out.push_back(r.field);
        }
    }
    return out;
}

}  // namespace

TEST(ShippedDictionary, MeetsTheContractOfTheCardAndTheTemplates) {
    const auto comp = shippedStructure("COMP");
    std::set<std::string> names;
    // TODAY and IDCOMP are tags besides the dictionary fields, so they take part in the substring
    // check.
    std::vector<std::string> tags = {"TODAY", "IDCOMP"};
    for (const auto& r : shippedDictionary()) {
        SCOPED_TRACE(r.field);
        EXPECT_FALSE(r.name.empty());
        EXPECT_NE(r.name.front(), ' ');
        // insert returns false in .second for a caption already seen, which catches duplicates.
        EXPECT_TRUE(names.insert(r.name).second) << "caption twice: " << r.name;
        // A field name may have at most 10 characters, each an upper-case Latin letter or an
        // underscore.
        EXPECT_LE(r.field.size(), 10u);
        for (char ch : r.field) {
            EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || ch == '_') << r.field;
        }
        // Every dictionary field must exist in COMP as a Character field.
        const auto* f = findField(comp, r.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, FieldType::Character);
        tags.push_back(r.field);
    }
    // The tag cleaner finds tags by name: no tag may lie inside another.
    for (const auto& a : tags) {
        for (const auto& b : tags) {
            if (a != b) {
                // For example, a tag "OS_" would be found inside "OS_NAME", and the cleaner would
                // then take part of one tag for another.
                EXPECT_EQ(b.find(a), std::string::npos) << a << " inside " << b;
            }
        }
    }

    // The reading fills the sections by position.
    const auto hw = sectionFields(1);
    const auto os = sectionFields(2);
    const auto acc = sectionFields(3);
    // These size checks must hold before the indexed access into os below.
    ASSERT_GE(hw.size(), 14u);
    ASSERT_GE(os.size(), 10u);
    EXPECT_EQ(os[5], "OS_DATE");    // install date read from the computer
    EXPECT_EQ(os[6], "OS_LIC");     // the position left to the user
    EXPECT_EQ(os[7], "COMP_NAME");  // network name
    EXPECT_EQ(os[0], "OS_NAME");
    EXPECT_EQ(os[2], "OS_ID");
    // These fields must appear somewhere in section 3, in any order.
    for (const char* f : {"CABIN_", "OTV_L", "D_VVOD", "INV_N", "S_BLOK"}) {
        EXPECT_NE(std::find(acc.begin(), acc.end(), f), acc.end()) << f;
    }
    // Fields the card writes by itself are never card rows.
    for (int s = 1; s <= 3; ++s) {
        for (const auto& f : sectionFields(s)) {
            // rfind(..., 0) == 0 tests for the PICT_ prefix, so every PICT_ field is excluded as
            // well.
            EXPECT_TRUE(f != "ID_" && f != "M_" && f != "COMNT_" && f != "D_READ" &&
                        f != "COUNT_" && f.rfind("PICT_", 0) != 0)
                << f;
        }
    }
}

TEST(ShippedTables, FieldsOfFixedWidth) {
    struct Case {
        const char* alias;
        const char* field;
        FieldType type;
        int width;  // exact; 0: at least minWidth
        int minWidth = 0;
    };
    // For P_32 the minimum is the libsodium hash string: crypto_pwhash_STRBYTES counts the
    // terminating NUL, hence the minus one.
    const Case cases[] = {
        {"COMP", "ID_", FieldType::Character, 11},
        {"COMP", "D_READ", FieldType::Character, 10},
        {"COMP", "CABIN_", FieldType::Character, 4},
        {"COMP", "OTV_L", FieldType::Character, 4},
        {"COMP", "OS_LIC", FieldType::Character, 4},
        {"COMP", "OS_DATE", FieldType::Character, 10},
        {"COMP", "D_VVOD", FieldType::Character, 10},
        {"COMP", "PICT_", FieldType::Character, 0, 6},
        {"COMP", "M_", FieldType::Numeric, 0, 1},
        {"COMP", "PICT_HW", FieldType::Numeric, 0, 2},
        {"SOFT", "ID_COMP", FieldType::Character, 11},
        {"SOFT", "ID_LIC", FieldType::Character, 4},
        {"SOFT", "DATE_", FieldType::Date, 8},
        {"DOPO", "ID_DEV", FieldType::Character, 11},
        {"DOPO", "ID_T", FieldType::Character, 4},
        {"DOPO", "ID_M", FieldType::Character, 4},
        {"DOPO", "CABIN_", FieldType::Character, 4},
        {"DOPO", "OTV_L", FieldType::Character, 4},
        {"DOPO", "ID_COMP", FieldType::Character, 11},
        {"DOPO", "PICT_", FieldType::Character, 0, 6},
        {"SRVC", "ID_T", FieldType::Character, 4},
        {"SRVC", "ID_COMP", FieldType::Character, 11},
        {"SRVC", "ID_SRVC", FieldType::Character, 4},
        {"SRVC", "ISP_TYPE", FieldType::Numeric, 0, 1},
        {"DOPM", "ID_T", FieldType::Character, 4},
        {"SCAB", "SIZE_W", FieldType::Numeric, 0, 4},
        {"SCAB", "SIZE_H", FieldType::Numeric, 0, 3},
        {"SOTL", "ID_", FieldType::Character, 4},
        {"SLIC", "ID_", FieldType::Character, 4},
        {"SSRVC", "ID_", FieldType::Character, 4},
        {"DOPT", "ID_", FieldType::Character, 4},
        {"DOPM", "ID_", FieldType::Character, 4},
        {"SCAB", "ID_", FieldType::Character, 4},
        {"INI", "P_32", FieldType::Character, 0, static_cast<int>(crypto_pwhash_STRBYTES) - 1},
    };
    for (const auto& c : cases) {
        const auto s = shippedStructure(c.alias);
        const auto* f = findField(s, c.field);
        ASSERT_NE(f, nullptr) << c.alias << "->" << c.field;
        EXPECT_EQ(f->type, c.type) << c.alias << "->" << c.field;
        // A nonzero width is matched exactly; a zero width selects the minimum check.
        if (c.width) {
            EXPECT_EQ(f->width, c.width) << c.alias << "->" << c.field;
        } else {
            EXPECT_GE(f->width, c.minWidth) << c.alias << "->" << c.field;
        }
    }
}

TEST(ShippedTables, WrittenWithReservedEntriesAndTheDictionary) {
    kvq::test::TempDir dir;
    // Data tables go into DATA, while ini.dbf is written on its own beside it.
    kvq::shell::writeShippedData(dir / "DATA");
    kvq::shell::writeShippedIni(dir / "ini.dbf");
    kvq::dbf::Workspace ws;
    for (const auto& t : kvq::shell::dataTables()) {
        auto& tab = ws.open(dir / "DATA" / t.file, t.alias, kvq::dbf::Access::SharedReadOnly);
        EXPECT_EQ(tab.structure(), shippedStructure(t.alias)) << t.file;
    }
    // The count of aliases open after the loop, before INI is opened.
    EXPECT_EQ(ws.aliases().size(), 11u);

    for (const char* alias : {"SOTL", "SLIC", "SSRVC", "SCAB"}) {
        auto& tab = ws.table(alias);
        // Each lookup table ships with a single reserved entry whose ID_ is "0000".
        ASSERT_EQ(tab.recCount(), 1u) << alias;
        tab.go(1);
        EXPECT_EQ(tab.getTrimmed("ID_"), "0000") << alias;
        // The "not set" entry sorts before any name a user is likely to give.
        for (const char* other : {"0", "1С:Предприятие", "A", "Абрамов", "аудитория"}) {
            // A negative collate result means the entry's NAME_ sorts before the sample name.
            EXPECT_LT(kvq::text::collate(tab.getTrimmed("NAME_"), other), 0) << alias;
        }
    }
    auto& cab = ws.table("SCAB");
    // The reserved SCAB entry ships with size 400 by 300.
    EXPECT_EQ(cab.getNumber("SIZE_W"), 400);
    EXPECT_EQ(cab.getNumber("SIZE_H"), 300);
    for (const char* alias : {"COMP", "SOFT", "DOPO", "SRVC", "DOPT", "DOPM"}) {
        EXPECT_EQ(ws.table(alias).recCount(), 0u) << alias;
    }

    auto& dict = ws.table("COMPSTRU");
    // COMPSTRU holds the dictionary rows in the same order: record r matches element r - 1.
    ASSERT_EQ(dict.recCount(), shippedDictionary().size());
    for (uint32_t r = 1; r <= dict.recCount(); ++r) {
        dict.go(r);
        const auto& row = shippedDictionary()[r - 1];
        EXPECT_EQ(dict.getTrimmed("NAME_"), row.name);
        EXPECT_EQ(dict.getTrimmed("FIELD_"), row.field);
        EXPECT_EQ(dict.getNumber("SECT_"), row.section);
        // Every row gets NOM_COL 99 and WIDTH_COL 0.
        EXPECT_EQ(dict.getNumber("NOM_COL"), 99);
        EXPECT_EQ(dict.getNumber("WIDTH_COL"), 0);
    }

    auto& ini = ws.open(dir / "ini.dbf", "INI", kvq::dbf::Access::SharedReadOnly);
    ASSERT_EQ(ini.recCount(), 1u);
    ini.go(1);
    // ini.dbf ships with one record and an empty P_32, meaning no password is set.
    EXPECT_EQ(ini.getTrimmed("P_32"), "");
}

/*
 * Shared fixture for the reference-list tests. Each RefFixture uses its own temporary folder as
 * the program folder, with a data folder under it. Its Context owns a ScriptedDialogs, while the
 * fixture keeps a raw pointer to script answers and read back what was shown. make writes a table
 * laid out by refStructure, fills it and leaves it at the top. dump reads every physical record
 * back and restores the position.
 */
#pragma once
// Reference tables in a temporary data folder, opened in a fresh context with scripted
// dialogs. Shared by the tests of this folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace kvq::test {

// One record to write: field values in field order; deleted records are marked afterwards.
struct Rec {
    // Set by index, so the values must follow the order of refStructure's fields for that alias.
    std::vector<dbf::Value> values;
    bool deleted = false;
};

// Field layouts by alias. Any alias not listed gets a 4-character ID_ and a 40-character NAME_.
// SCAB's NAME_ is only 30 characters long.
inline dbf::Structure refStructure(const std::string& alias) {
    using dbf::FieldType;
    const dbf::FieldDef id{"ID_", FieldType::Character, 4, 0};
    const dbf::FieldDef name{"NAME_", FieldType::Character, 40, 0};
    if (alias == "DOPM") {
        return {id, {"ID_T", FieldType::Character, 4, 0}, name};
    }
    if (alias == "SCAB") {
        return {id,
                {"NAME_", FieldType::Character, 30, 0},
                {"DESCR_", FieldType::Character, 100, 0},
                {"SIZE_W", FieldType::Numeric, 4, 0},
                {"SIZE_H", FieldType::Numeric, 4, 0}};
    }
    if (alias == "COMP") {
        return {{"ID_", FieldType::Character, 11, 0},
                {"OTV_L", FieldType::Character, 4, 0},
                {"OS_LIC", FieldType::Character, 4, 0},
                {"CABIN_", FieldType::Character, 4, 0}};
    }
    if (alias == "DOPO") {
        return {{"ID_DEV", FieldType::Character, 11, 0},
                {"ID_T", FieldType::Character, 4, 0},
                {"ID_M", FieldType::Character, 4, 0},
                {"OTV_L", FieldType::Character, 4, 0},
                {"CABIN_", FieldType::Character, 4, 0}};
    }
    if (alias == "SOFT") {
        return {{"ID_COMP", FieldType::Character, 11, 0}, {"ID_LIC", FieldType::Character, 4, 0}};
    }
    if (alias == "SRVC") {
        return {{"ID_T", FieldType::Character, 4, 0}, {"ID_SRVC", FieldType::Character, 4, 0}};
    }
    return {id, name};
}

class RefFixture {
  public:
    RefFixture() {
        ctx.setProgramFolder(dir.path());
        std::filesystem::create_directories(ctx.PATHDATA);
        auto d = std::make_unique<ScriptedDialogs>();
        // The raw pointer stays valid while ctx owns the object, which is for the whole life of
        // the fixture.
        dialogs = d.get();
        ctx.dialogs = std::move(d);
    }

    // Creates DATA/<alias>.dbf with the given records and opens it under the alias.
    dbf::Table& make(const std::string& alias, const std::vector<Rec>& recs = {}) {
        // Only the file name is lowercased. The table is still opened under the alias as given.
        std::string file = alias;
        for (char& c : file) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const auto path = ctx.PATHDATA / (file + ".dbf");
        dbf::Workspace::create(path, refStructure(alias));
        dbf::Table& t = ctx.db.open(path, alias);
        for (const Rec& r : recs) {
            // Each record is appended and its fields set before it is marked deleted, so deleted
            // records keep their values.
            t.appendBlank();
            for (size_t i = 0; i < r.values.size(); ++i) {
                t.set(static_cast<int>(i), r.values[i]);
            }
            if (r.deleted) {
                t.deleteRecord();
            }
        }
        // Left at the first record, so tests that do not move the table start from the top.
        t.goTop();
        return t;
    }

    // Every physical record as "code|name" (deleted ones with a leading "*").
    std::vector<std::string> dump(const std::string& alias,
                                  const std::string& nameField = "NAME_") {
        dbf::Table& t = ctx.db.table(alias);
        // The caller's position is saved and restored at the end, so dumping does not change which
        // record the code under test stands on.
        const uint32_t saved = t.recno();
        std::vector<std::string> out;
        // Held for the whole loop. Every record from 1 to recCount is read, and deleted ones are
        // shown with a leading '*'. Values are trimmed, so trailing blanks never show.
        dbf::ShowDeletedScope all(ctx.db);
        for (uint32_t n = 1; n <= t.recCount(); ++n) {
            t.go(n);
            out.push_back((t.deleted() ? "*" : "") + t.getTrimmed("ID_") + "|" +
                          t.getTrimmed(nameField));
        }
        t.go(saved);
        return out;
    }

    // The kinds of the recorded boxes, in order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const auto& b : dialogs->boxes) {
            k.push_back(b.kind);
        }
        return k;
    }

    // Wraps each text as a form value, giving an answer for answerForm.
    static FormResult texts(std::vector<std::string> values) {
        std::vector<FormValue> v(values.begin(), values.end());
        return v;
    }

    // Declared first, so it is destroyed last, after ctx has closed its tables.
    TempDir dir;
    Context ctx;
    ScriptedDialogs* dialogs = nullptr;
};

}  // namespace kvq::test

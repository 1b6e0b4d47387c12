/*
 * Tests CREATEID, which builds an identifier from a single clock reading, and IDONLAST, which
 * gives the code after the largest one in a table. Clocks are passed in: FixedClock gives one
 * time, and SteppingClock gives a sequence, so a second call to now() would show. The IdOnLast
 * fixture rebuilds sotl.dbf with chosen codes and deletion marks before each lookup.
 */
#include "common/Ident.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/dbf/Table.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::common;

namespace {

LocalTime at(int y, int m, int d, int hh, int mm, int ss, int ms) {
    return {dbf::Date{y, m, d}, ((hh * 60L + mm) * 60L + ss) * 1000L + ms};
}

// Gives one reading after the other, so that a second look at the clock shows.
class SteppingClock : public Clock {
  public:
    explicit SteppingClock(std::deque<LocalTime> readings) : readings_(std::move(readings)) {}
    LocalTime now() const override {
        const LocalTime t = readings_.front();
        // The last reading is kept for every later call, so the deque never empties.
        if (readings_.size() > 1) {
            readings_.pop_front();
        }
        return t;
    }

  private:
    mutable std::deque<LocalTime> readings_;
};

}  // namespace

TEST(CreateId, PartsFromTheClock) {
    struct Case {
        LocalTime t;
        const char* kind;
        const char* id;
    };
    // Each expected identifier is the kind, the year's last digit, the three-digit day of the
    // year, the five-digit second since midnight, and the tenth: 2024-02-14 10:30:15.470 gives c,
    // 4, 045, 37815, 4.
    const std::vector<Case> cases = {
        {at(2024, 2, 14, 10, 30, 15, 470), "c", "c4045378154"},
        {at(2024, 1, 1, 0, 0, 0, 50), "c", "c4001000000"},
        {at(2024, 12, 31, 23, 59, 59, 999), "d", "d4366863999"},  // leap year
        {at(2023, 12, 31, 0, 0, 0, 99), "c", "c3365000000"},
        {at(2030, 3, 1, 0, 0, 0, 100), "a", "a0060000001"},
        {at(2024, 2, 14, 10, 30, 15, 470), "", "4045378154"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CREATEID(FixedClock(c.t), c.kind), c.id) << c.id;
    }
    // A backup keeps the first ten characters: whole seconds since midnight.
    EXPECT_EQ(CREATEID(FixedClock(at(2024, 5, 2, 8, 20, 34, 999)), "a").substr(0, 10),
              "a412330034");
    // Same tenth of a second, same day, same year digit: the same identifier.
    EXPECT_EQ(CREATEID(FixedClock(at(2014, 2, 14, 10, 30, 15, 401)), "c"),
              CREATEID(FixedClock(at(2024, 2, 14, 10, 30, 15, 499)), "c"));
}

TEST(CreateId, OneReadingAtMidnight) {
    // The date is read before midnight, the time would be read after it.
    SteppingClock clock({at(2023, 12, 31, 23, 59, 59, 950), at(2024, 1, 1, 0, 0, 0, 10)});
    // Day 365 of 2023, second 86399 and tenth 9 all come from the first reading, so CREATEID reads
    // the clock once.
    EXPECT_EQ(CREATEID(clock, "c"), "c3365863999");
}

namespace {

struct Rec {
    std::string id;
    bool deleted = false;
};

class IdOnLast : public ::testing::Test {
  protected:
    test::TempDir dir;
    dbf::Workspace db;

    // The file is created anew under the same name and alias, so callers close the workspace
    // first; the table is left on its first record.
    dbf::Table& make(const std::vector<Rec>& recs) {
        const auto path = dir / "sotl.dbf";
        dbf::Workspace::create(path, {{"ID_", dbf::FieldType::Character, 4, 0},
                                      {"NAME_", dbf::FieldType::Character, 20, 0}});
        dbf::Table& t = db.open(path, "SOTL");
        for (const Rec& r : recs) {
            t.appendBlank();
            t.set("ID_", r.id);
            t.set("NAME_", "x" + r.id);
            if (r.deleted) {
                t.deleteRecord();
            }
        }
        t.goTop();
        return t;
    }
};

}  // namespace

TEST_F(IdOnLast, NextCodeAfterTheLargest) {
    struct Case {
        const char* name;
        std::vector<Rec> recs;
        std::optional<std::string> code;
    };
    const std::vector<Case> cases = {
        {"empty table", {}, "0001"},
        {"after 0009", {{"0001"}, {"0009"}}, "0010"},
        {"last deleted", {{"0001"}, {"0007", true}}, "0008"},
        {"largest deleted in the middle", {{"0001"}, {"0008", true}, {"0002"}}, "0009"},
        {"last smaller than an earlier one", {{"0005"}, {"0003"}}, "0006"},
        {"leading blanks and letters", {{"  12"}, {"7abc"}, {"abc"}, {""}}, "0013"},
        {"9998", {{"0001"}, {"9998"}}, "9999"},
        {"9999 taken", {{"9999"}, {"0004"}}, std::nullopt},
        {"9999 deleted", {{"9999", true}}, std::nullopt},
    };
    for (const auto& c : cases) {
        db.closeAll();
        dbf::Table& t = make(c.recs);
        // Passes 4 as the width here; the other tests use the default.
        EXPECT_EQ(IDONLAST(db, "SOTL", 4), c.code) << c.name;
        // Left on the last physical record, ready for the append that follows.
        EXPECT_EQ(t.recno(), c.recs.empty() ? 1u : t.recCount()) << c.name;
        // Deleted records are hidden again after the call, even though their codes were counted.
        EXPECT_TRUE(db.hideDeleted()) << c.name;
    }
}

TEST_F(IdOnLast, AfterPackingTheDeletedCodeComesAgain) {
    dbf::Table& t = make({{"0006"}, {"0007", true}});
    EXPECT_EQ(IDONLAST(db, "SOTL"), "0008");
    t.pack();
    // Pack removes the deleted 0007, so its code is given out again.
    EXPECT_EQ(IDONLAST(db, "SOTL"), "0007");
}

TEST_F(IdOnLast, DeletedSwitchAndFilterAsTheyWere) {
    dbf::Table& t = make({{"0004"}, {"0002", true}});
    t.setFilter([](const dbf::Table& tb) { return tb.getString("ID_") != "0004"; });
    // With deleted records shown and a filter set, IDONLAST leaves the deleted switch off, just as
    // it found it.
    db.setHideDeleted(false);
    EXPECT_EQ(IDONLAST(db, "SOTL"), "0005");  // the filter does not hide codes
    EXPECT_FALSE(db.hideDeleted());
    db.setHideDeleted(true);
    // An unknown alias throws, and the switch still stays on.
    EXPECT_THROW(IDONLAST(db, "NONE"), dbf::DbfError);
    EXPECT_TRUE(db.hideDeleted());
}

// Saving a card in each mode, and the transfer file read back by the workstation's import.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "CardFixture.h"
#include "card/Card.h"
#include "card/CardSave.h"
#include "collect/WmiReading.h"
#include "common/Container.h"
#include "platform/files/SafeFileName.h"
#include "platform/text/TextUtil.h"
#include "register/TransferImport.h"
#include "support/OwnMounts.h"

namespace kvq::card {
namespace {

namespace fs = std::filesystem;
using test::RecordedBox;

constexpr const char* kNewId = "c4045378154";  // CREATEID of the fixed clock

// Linear search for a row by field name; on a miss it records a test failure and returns 0, so the
// test goes on against the first row.
size_t rowOf(const std::vector<CardRow>& rows, const std::string& field) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].field == field) {
            return i;
        }
    }
    ADD_FAILURE() << "no card row " << field;
    return 0;
}

// A form answer picking a list entry, counted from 1: with (не указан), Бухгалтерия, Склад,
// pick(2) chooses Бухгалтерия, code 0001.
FormResult pick(int index) {
    return std::vector<FormValue>{FormChoice{index, {}}};
}
FormResult textAnswer(const std::string& s) {
    return std::vector<FormValue>{s};
}

// Visible SOFT rows of a computer: {name, licence, comment}.
std::vector<std::vector<std::string>> softOf(Context& ctx, const std::string& id) {
    std::vector<std::vector<std::string>> rows;
    // Collects only rows whose ID_COMP matches, in scan order, with each value trimmed.
    ctx.db.table("SOFT").scan(
        [&](dbf::Table& t) {
            rows.push_back({t.getTrimmed("NAME_"), t.getTrimmed("ID_LIC"), t.getTrimmed("COMNT_")});
        },
        [&](const dbf::Table& t) { return t.getTrimmed("ID_COMP") == id; });
    return rows;
}

// Reads this computer into a card of the given mode (portable or new) as the reading window does.
Card readCard(test::CardSetup& s, CardMode mode) {
    // prepareCard runs first, then WMIINFO reads this machine under ctx.COMPNAME, then
    // afterReading and fillGrids; the card is returned by value.
    auto card = prepareCard(s.ctx, mode);
    EXPECT_TRUE(card);
    collect::WMIINFO(s.ctx, *card, s.ctx.COMPNAME);
    afterReading(*card);
    fillGrids(s.ctx, *card);
    return *card;
}

// A stored computer placed on a plan, with two programs that came with an import.
struct StoredComputer : test::CardSetup {
    uint32_t record = 0;
    StoredComputer() {
        open();
        addRef("SCAB", "0001", "Бухгалтерия");
        addRef("SCAB", "0002", "Склад");
        addRef("SLIC", "0001", "Коммерческая");
        auto& comp = ctx.db.table("COMP");
        // Both computers share cabinet 0001, OS licence code 0077 and placement PICT3, so a change
        // to the first can be told from the untouched second.
        for (const char* id : {"c4000000001", "c4000000002"}) {
            comp.appendBlank();
            comp.set("ID_", std::string(id));
            comp.set("COMP_NAME", "name of " + std::string(id));
            comp.set("D_READ", std::string("01.01.2024"));
            comp.set("CABIN_", std::string("0001"));
            comp.set("OS_LIC", std::string("0077"));  // no longer in SLIC
            comp.set("OS_NAME", std::string("  Old OS"));
            comp.set("PICT_", std::string("PICT3"));
            for (const char* f : {"PICT_ROW", "PICT_COL", "PICT_HW", "PICT_ROT", "PICT_HO"}) {
                comp.set(f, 48.0);
            }
            // PICT_HO ends at 1 while the other placement numbers stay 48, so the tests can see
            // which ones a cabinet change clears.
            comp.set("PICT_HO", 1.0);
            comp.set("COUNT_", 1.0);
        }
        auto& soft = ctx.db.table("SOFT");
        for (const char* name : {"Alpha", "Beta"}) {
            soft.appendBlank();
            soft.set("ID_COMP", std::string("c4000000001"));
            soft.set("NAME_", std::string(name));
            soft.set("ID_LIC", std::string("0001"));
            soft.set("COMNT_", "imported " + std::string(name));
            soft.set("COUNT_", 1.0);
        }
        // The first computer is made current; prepareCard in Stored mode opens the card on it.
        comp.go(1);
        record = 1;
    }
};

TEST(CardSave, ModeOneCreatesTheComputerWithItsPrograms) {
    test::CardSetup s;
    s.open();
    s.addRef("SCAB", "0001", "Бухгалтерия");
    Card card = readCard(s, CardMode::NewComputer);
    // A freshly read computer is marked to save both its record and its programs, and it has no
    // identifier until it is saved.
    EXPECT_TRUE(card.LSAVECOMP && card.LSAVESOFT);
    EXPECT_EQ(card.IDCOMP, "");
    ASSERT_EQ(card.ASOFT.size(), 2u);
    EXPECT_EQ(softGridRow(s.ctx, card.ASOFT[0]).licenceName, "(не определена)");  // code "0000"

    // The cabinet picked from its list; the inventory number typed with blanks around it.
    s.dialogs->answerForm(pick(2));
    ASSERT_TRUE(EDITDATA(s.ctx, card, Section::Uch, rowOf(card.ACOMPUCH, "CABIN_")));
    s.dialogs->answerForm(textAnswer("  INV-7 "));
    ASSERT_TRUE(EDITDATA(s.ctx, card, Section::Uch, rowOf(card.ACOMPUCH, "INV_N")));

    // Saving a new computer gives it the identifier made from the fixed clock, stamps the read
    // date and clears both save flags.
    EXPECT_EQ(SAVEKART(s.ctx, card, "new one"), SaveOutcome::Stored);
    EXPECT_EQ(s.dialogs->boxes.back(),
              (RecordedBox{"information", "Kestrova-VQ", "Данные сохранены в базе"}));
    auto& comp = s.ctx.db.table("COMP");
    EXPECT_EQ(comp.count(), 1u);
    comp.goTop();
    EXPECT_EQ(comp.getTrimmed("ID_"), kNewId);
    EXPECT_EQ(card.IDCOMP, kNewId);
    EXPECT_EQ(comp.getTrimmed("D_READ"), "14.02.2024");
    EXPECT_EQ(comp.getNumber("COUNT_"), 1);
    EXPECT_EQ(text::trim(comp.getString("M_")), "0");  // stored, not left blank
    // Only the front is checked: the leading blanks are gone, and the rest is the field's padding.
    EXPECT_EQ(comp.getString("MANUFACT").substr(0, 15), "Acme Computers ");  // trimmed in front
    EXPECT_EQ(comp.getTrimmed("CABIN_"), "0001");
    // Unlike hardware values, the inventory number keeps the blanks typed around it.
    EXPECT_EQ(comp.getString("INV_N").substr(0, 8), "  INV-7 ");  // accounting text as typed
    EXPECT_EQ(comp.getTrimmed("COMP_NAME"), "WS-17");
    EXPECT_EQ(comp.getTrimmed("OS_DATE"), "01.05.2023");
    EXPECT_EQ(comp.getTrimmed("COMNT_"), "new one");
    EXPECT_EQ(softOf(s.ctx, kNewId), (std::vector<std::vector<std::string>>{
                                         {"Editor 2.1", "0000", ""}, {"Viewer 1.5", "0000", ""}}));
    EXPECT_FALSE(card.LSAVECOMP || card.LSAVESOFT);
}

TEST(CardSave, ScannedProgramsKeepTheirLicenceEmpty) {
    test::CardSetup s;
    s.open();
    Card card = readCard(s, CardMode::NewComputer);
    // The scan appends its programs without a licence.
    card.ASOFT.push_back({"Tool", "Tools Ltd", "", "03.04.2024", "/opt/tool"});
    // A program with no licence code shows an empty licence name and code, not the list's first
    // entry.
    const SoftGridRow shown = softGridRow(s.ctx, card.ASOFT.back());
    EXPECT_EQ(shown.name, "Tool");
    EXPECT_EQ(shown.licenceName, "");
    EXPECT_EQ(shown.licenceCode, "");
    // Programs of the reading keep their lookup: "0000" falls back to the list's first entry.
    EXPECT_EQ(softGridRow(s.ctx, card.ASOFT[0]).licenceName, "(не определена)");
    EXPECT_EQ(SAVEKART(s.ctx, card, ""), SaveOutcome::Stored);
    // Stored as it was, with licence and comment empty.
    EXPECT_EQ(softOf(s.ctx, kNewId).back(), (std::vector<std::string>{"Tool", "", ""}));
}

// Mode 2: what each kind of edit writes.
TEST(CardSave, ModeTwoWritesWhatChanged) {
    // Each case gives an edit and what it must leave: the cabinet, whether the placement survives,
    // the visible programs and the physical SOFT record count.
    struct Case {
        const char* what;
        std::function<void(StoredComputer&, Card&)> edit;
        std::string cabinet;
        bool placed;  // PICT_, PICT_HW and PICT_ROT kept
        std::vector<std::vector<std::string>> soft;
        uint32_t softRecords;  // physical records of SOFT afterwards
    };
    const std::vector<std::vector<std::string>> kept = {{"Alpha", "0001", "imported Alpha"},
                                                        {"Beta", "0001", "imported Beta"}};
    // pick(3) moves the computer to Склад, code 0002, which clears PICT_, PICT_HW and PICT_ROT but
    // keeps row, column and PICT_HO; picking the same cabinet keeps the placement. Removing Alpha
    // leaves only Beta visible while SOFT grows to three physical records. Moving the table's
    // pointer to the other computer before saving does not redirect the save.
    const std::vector<Case> cases = {
        {"nothing edited", [](StoredComputer&, Card&) {}, "0001", true, kept, 2},
        {"cabinet changed",
         [](StoredComputer& s, Card& card) {
             s.dialogs->answerForm(pick(3));  // (не указан), Бухгалтерия, Склад
             EDITDATA(s.ctx, card, Section::Uch, rowOf(card.ACOMPUCH, "CABIN_"));
         },
         "0002", false, kept, 2},
        {"cabinet picked again",
         [](StoredComputer& s, Card& card) {
             s.dialogs->answerForm(pick(2));
             EDITDATA(s.ctx, card, Section::Uch, rowOf(card.ACOMPUCH, "CABIN_"));
         },
         "0001", true, kept, 2},
        {"one program removed",
         [](StoredComputer& s, Card& card) {
             s.dialogs->answer(true);
             DELSOFT(s.ctx, card, 0);
         },
         "0001",
         true,
         {{"Beta", "0001", "imported Beta"}},
         3},
        {"pointer moved elsewhere",
         [](StoredComputer& s, Card& card) {
             s.dialogs->answerForm(textAnswer("S-9"));
             EDITDATA(s.ctx, card, Section::Uch, rowOf(card.ACOMPUCH, "S_BLOK"));
             s.ctx.db.table("COMP").go(2);
         },
         "0001", true, kept, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredComputer s;
        auto card = prepareCard(s.ctx, CardMode::Stored);
        ASSERT_TRUE(card);
        fillGrids(s.ctx, *card);
        EXPECT_EQ(card->IDCOMP, "c4000000001");
        EXPECT_EQ(softGridRow(s.ctx, card->ASOFT[0]).licenceName, "Коммерческая");
        c.edit(s, *card);
        ASSERT_EQ(SAVEKART(s.ctx, *card, "checked"), SaveOutcome::Stored);

        auto& comp = s.ctx.db.table("COMP");
        // recCount counts physical records, so no computer was appended or removed.
        EXPECT_EQ(comp.recCount(), 2u);
        comp.go(1);
        EXPECT_EQ(comp.getTrimmed("COMNT_"), "checked");
        EXPECT_EQ(comp.getTrimmed("D_READ"), "01.01.2024");
        EXPECT_EQ(comp.getTrimmed("CABIN_"), c.cabinet);
        EXPECT_EQ(comp.getTrimmed("OS_LIC"), "0077");  // a code not in the list stays
        EXPECT_EQ(comp.getTrimmed("PICT_"), c.placed ? "PICT3" : "");
        EXPECT_EQ(comp.getNumber("PICT_HW"), c.placed ? 48 : 0);
        EXPECT_EQ(comp.getNumber("PICT_ROT"), c.placed ? 48 : 0);
        EXPECT_EQ(comp.getNumber("PICT_ROW"), 48);
        EXPECT_EQ(comp.getNumber("PICT_COL"), 48);
        EXPECT_EQ(comp.getNumber("PICT_HO"), 1);
        EXPECT_EQ(softOf(s.ctx, "c4000000001"), c.soft);
        EXPECT_EQ(s.ctx.db.table("SOFT").recCount(), c.softRecords);
        comp.go(2);
        // The second computer still has no comment and no S_BLOK, even in the case that made it
        // current before the save.
        EXPECT_EQ(comp.getTrimmed("COMNT_"), "");  // the other computer untouched
        EXPECT_EQ(comp.getTrimmed("S_BLOK"), "");
    }
}

// The save writes under a journal beside DATA that it removes; without a journal it writes
// nothing at all.
TEST(CardSave, TheJournalGoesWithTheSaveAndNothingIsWrittenWithoutIt) {
    // Runs once with the journal writable and once with a folder in its place.
    for (const bool journalBlocked : {false, true}) {
        SCOPED_TRACE(journalBlocked ? "journal cannot be written" : "journal written");
        StoredComputer s;
        const fs::path journal = s.ctx.PATHAPP / "savekart.jnl";
        if (journalBlocked) {
            // A non-empty folder at the journal's path stops the journal from being written.
            fs::create_directories(journal / "inside");  // a folder in its place
        }
        // The table bytes before the save, compared afterwards when the save is refused.
        const std::string comp = test::readFile(s.ctx.PATHDATA / "comp.dbf");
        const std::string soft = test::readFile(s.ctx.PATHDATA / "soft.dbf");
        Card card = readCard(s, CardMode::NewComputer);

        const SaveOutcome outcome = SAVEKART(s.ctx, card, "new one");
        EXPECT_EQ(outcome, journalBlocked ? SaveOutcome::Refused : SaveOutcome::Stored);
        // A stored save leaves no journal; when the journal is blocked, the folder is still there,
        // so the path exists.
        EXPECT_EQ(fs::exists(journal), journalBlocked);
        EXPECT_EQ(s.dialogs->boxes.back().kind, journalBlocked ? "stop" : "information");
        // The fixture's two computers plus the new one.
        EXPECT_EQ(s.ctx.db.table("COMP").count(), journalBlocked ? 2u : 3u);
        EXPECT_EQ(softOf(s.ctx, kNewId).size(), journalBlocked ? 0u : 2u);
        if (journalBlocked) {
            EXPECT_EQ(test::readFile(s.ctx.PATHDATA / "comp.dbf"), comp);
            EXPECT_EQ(test::readFile(s.ctx.PATHDATA / "soft.dbf"), soft);
            // A refused save leaves both flags set and no identifier, so the card can be saved
            // again.
            EXPECT_TRUE(card.LSAVECOMP && card.LSAVESOFT && card.IDCOMP.empty());
        }
    }
}

// A table that another program replaced with a copy while it was open (as sync tools and
// editors do): written, the save would reach only the unlinked file. It is refused asking for a
// restart, nothing reaches the files at the paths, and the card keeps what was typed.
TEST(CardSave, ATableReplacedUnderneathIsRefusedAndNothingIsWritten) {
    for (const char* replaced : {"soft.dbf", "comp.dbf"}) {
        SCOPED_TRACE(replaced);
        StoredComputer s;
        Card card = readCard(s, CardMode::NewComputer);
        // The commit comes first so the files hold everything before one of them is swapped out.
        s.ctx.db.commit();
        const fs::path file = s.ctx.PATHDATA / replaced;
        // Copy and rename put a new file at the same path while the table stays open on the old
        // one.
        fs::copy_file(file, s.ctx.PATHDATA / "copy.tmp");
        fs::rename(s.ctx.PATHDATA / "copy.tmp", file);
        const std::string comp = test::readFile(s.ctx.PATHDATA / "comp.dbf");
        const std::string soft = test::readFile(s.ctx.PATHDATA / "soft.dbf");
        // Boxes from the reading are cleared, so only the save's box is compared.
        s.dialogs->boxes.clear();

        EXPECT_EQ(SAVEKART(s.ctx, card, "typed"), SaveOutcome::Refused);
        EXPECT_EQ(s.dialogs->boxes,
                  (std::vector<RecordedBox>{
                      {"stop", "Kestrova-VQ",
                       "Файл " + file.string() +
                           " заменила другая программа, пока он был открыт: данные карточки не "
                           "сохранены. Перезапустите программу."}}));
        EXPECT_EQ(test::readFile(s.ctx.PATHDATA / "comp.dbf"), comp);
        EXPECT_EQ(test::readFile(s.ctx.PATHDATA / "soft.dbf"), soft);
        EXPECT_FALSE(fs::exists(s.ctx.PATHAPP / "savekart.jnl"));
        // The card keeps both flags, no identifier and both programs.
        EXPECT_TRUE(card.LSAVECOMP && card.LSAVESOFT && card.IDCOMP.empty());
        EXPECT_EQ(card.ASOFT.size(), 2u);
    }
}

// A full disk: the save says so and names the file, the tables stay as they were, the card
// keeps what was typed, and once there is room the same card saves.
TEST(CardSave, AFullDiskIsToldAndTheCardCanBeSavedOnceThereIsRoom) {
    std::string why;
    // The lambda's text comes back as the result; why carries the reason when it cannot run, and
    // both are checked by the macro below.
    const auto result = test::inOwnMounts(
        [&]() -> std::string {
            StoredComputer s;
            // The tables are closed before a small disk is mounted over DATA, then reopened on it
            // by open().
            s.ctx.db.closeAll();
            std::string error;
            // 256u << 10 is 262144 bytes; a failed mount becomes a skip carrying its reason.
            if (!test::mountSmallDiskHolding(s.ctx.PATHDATA, 256u << 10, error)) {
                return "skip " + error;
            }
            s.open();
            Card card = readCard(s, CardMode::NewComputer);
            // The disk is filled with a file named filler, which is removed below to make room.
            test::fillDisk(s.ctx.PATHDATA);
            const std::string comp = test::readFile(s.ctx.PATHDATA / "comp.dbf");
            const std::string soft = test::readFile(s.ctx.PATHDATA / "soft.dbf");
            test::Checks note;
            note("refused", SAVEKART(s.ctx, card, "typed") == SaveOutcome::Refused);
            const std::string text = s.dialogs->boxes.back().text;
            // rfind at position 0 checks that the message begins by naming soft.dbf.
            note("says the disk is full", text.rfind("Недостаточно места на диске для файла " +
                                                         (s.ctx.PATHDATA / "soft.dbf").string() +
                                                         ": данные карточки не сохранены.",
                                                     0) == 0);
            note("says the tables stayed",
                 text.find("Таблицы остались без изменений.") != std::string::npos);
            note("comp.dbf unchanged", test::readFile(s.ctx.PATHDATA / "comp.dbf") == comp);
            note("soft.dbf unchanged", test::readFile(s.ctx.PATHDATA / "soft.dbf") == soft);
            note("no journal left", !fs::exists(s.ctx.PATHAPP / "savekart.jnl"));
            note("card keeps what was typed",
                 card.LSAVECOMP && card.LSAVESOFT && card.IDCOMP.empty() && card.ASOFT.size() == 2);
            // The failed save leaves COMP and SOFT open, so the retry below can use them.
            note("tables open", s.ctx.db.isOpen("COMP") && s.ctx.db.isOpen("SOFT"));
            fs::remove(s.ctx.PATHDATA / "filler");
            note("saved once there is room", SAVEKART(s.ctx, card, "typed") == SaveOutcome::Stored);
            note("with its programs", softOf(s.ctx, kNewId).size() == 2);
            s.ctx.db.closeAll();
            // note.text() lists every check by name; the outer test looks for "saved once there is
            // room=yes" in it.
            return note.text() + "box: " + text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    EXPECT_NE(result->find("saved once there is room=yes"), std::string::npos) << *result;
}

TEST(CardSave, ModeTwoOpensOnlyOnAComputer) {
    StoredComputer s;
    auto& comp = s.ctx.db.table("COMP");
    // A filter that matches no computer leaves no current record, so no card opens.
    comp.setFilter([](const dbf::Table& t) { return t.getTrimmed("CABIN_") == "0009"; });
    comp.goTop();
    EXPECT_FALSE(prepareCard(s.ctx, CardMode::Stored));
    comp.setFilter({});
    comp.go(2);
    comp.set("ID_", std::string());
    // No identifier: its rows could not be told apart.
    EXPECT_FALSE(prepareCard(s.ctx, CardMode::Stored));
    // Back on the first computer, which has an identifier, the card opens; none of the attempts
    // showed a box.
    comp.goTop();
    EXPECT_TRUE(prepareCard(s.ctx, CardMode::Stored));
    EXPECT_TRUE(s.dialogs->boxes.empty());
}

TEST(CardSave, StoredCodesStayUnlessAnotherEntryIsPicked) {
    StoredComputer s;
    auto card = prepareCard(s.ctx, CardMode::Stored);
    ASSERT_TRUE(card);
    // OS_LIC holds 0077, which SLIC lacks, so the card row keeps the code and has an empty name.
    const size_t lic = rowOf(card->ACOMPOS, "OS_LIC");
    EXPECT_EQ(card->ACOMPOS[lic].value, "");
    EXPECT_EQ(card->ACOMPOS[lic].code, "0077");

    // Confirmed as offered: the code stays.
    s.dialogs->answerForm(pick(1));
    ASSERT_TRUE(EDITDATA(s.ctx, *card, Section::OS, lic));
    // The list puts the row's own entry first and preselects it, so pick(1) keeps 0077.
    const auto& offered = std::get<FormChoice>(s.dialogs->formRequests.back().fields[0].value);
    EXPECT_EQ(offered.index, 1);
    EXPECT_EQ(offered.texts.size(), 3u);  // its own entry, then the two licence kinds
    EXPECT_EQ(card->ACOMPOS[lic].code, "0077");
    // Another entry picked: its code and name.
    s.dialogs->answerForm(pick(3));
    ASSERT_TRUE(EDITDATA(s.ctx, *card, Section::OS, lic));
    // pick(3) is the last entry, Коммерческая, code 0001.
    EXPECT_EQ(card->ACOMPOS[lic].code, "0001");
    EXPECT_EQ(card->ACOMPOS[lic].value, "Коммерческая");

    // A program whose licence kind is gone keeps its code through an edit.
    fillGrids(s.ctx, *card);
    card->ASOFT[0].licence = "0042";
    s.dialogs->answerForm(std::vector<FormValue>{std::string("Alpha 2"), std::string("P"),
                                                 FormChoice{1, {}}, dbf::Date{2024, 1, 2},
                                                 std::string("/opt/a")});
    // true edits row 0; with licence choice 1 the code 0042 stays, and the comment is not among
    // the form's fields, so it is kept too.
    ASSERT_TRUE(SOFTEDIT(s.ctx, *card, true, 0));
    EXPECT_EQ(card->ASOFT[0].licence, "0042");
    EXPECT_EQ(softGridRow(s.ctx, card->ASOFT[0]).licenceName,
              "(не определена)");  // the list's first entry shows
    EXPECT_EQ(card->ASOFT[0].comment, "imported Alpha");
    ASSERT_EQ(SAVEKART(s.ctx, *card, ""), SaveOutcome::Stored);
    // The save writes the new name together with the kept code and comment.
    EXPECT_EQ(softOf(s.ctx, "c4000000001")[0],
              (std::vector<std::string>{"Alpha 2", "0042", "imported Alpha"}));
}

TEST(CardSave, RowEditsAndTheirCancels) {
    StoredComputer s;
    auto card = prepareCard(s.ctx, CardMode::Stored);
    ASSERT_TRUE(card);
    fillGrids(s.ctx, *card);
    // Cancelled edits and commands without a row change nothing.
    s.dialogs->answerForm(std::nullopt);
    EXPECT_FALSE(EDITDATA(s.ctx, *card, Section::Data, 0));
    // Without a row index nothing is asked and nothing changes; row 5 lies past the two programs.
    EXPECT_FALSE(EDITDATA(s.ctx, *card, Section::Data, std::nullopt));
    EXPECT_FALSE(SOFTEDIT(s.ctx, *card, true, std::nullopt));
    EXPECT_FALSE(DELSOFT(s.ctx, *card, 5));
    // Declining the delete confirmation keeps the row.
    s.dialogs->answer(false);
    EXPECT_FALSE(DELSOFT(s.ctx, *card, 0));
    EXPECT_FALSE(card->LSAVECOMP || card->LSAVESOFT);
    EXPECT_EQ(card->ASOFT.size(), 2u);

    // A hardware value shows trimmed and is stored trimmed; a date row gets a date picker.
    s.dialogs->answerForm(textAnswer("  Board X  "));
    ASSERT_TRUE(EDITDATA(s.ctx, *card, Section::Data, rowOf(card->ACOMPDATA, "MBOARD")));
    EXPECT_EQ(shownValue(Section::Data, card->ACOMPDATA[rowOf(card->ACOMPDATA, "MBOARD")]),
              "Board X");
    s.dialogs->answerForm(std::vector<FormValue>{dbf::Date{2020, 3, 9}});
    ASSERT_TRUE(EDITDATA(s.ctx, *card, Section::Uch, rowOf(card->ACOMPUCH, "D_VVOD")));
    EXPECT_TRUE(std::holds_alternative<dbf::Date>(s.dialogs->formRequests.back().fields[0].value));

    // A program added by hand: today's date offered, the licence picked.
    s.dialogs->answerForm(std::vector<FormValue>{std::string("Gamma"), std::string("G"),
                                                 FormChoice{2, {}}, dbf::Date{2024, 2, 14},
                                                 std::string("/opt/g")});
    // false adds a new program: the form's fourth field offers the clock's date, and choice 2 is
    // Коммерческая, code 0001.
    ASSERT_TRUE(SOFTEDIT(s.ctx, *card, false, std::nullopt));
    EXPECT_EQ(std::get<dbf::Date>(s.dialogs->formRequests.back().fields[3].value),
              (dbf::Date{2024, 2, 14}));
    EXPECT_EQ(s.dialogs->formRequests.back().title, "Установленное программное обеспечение");
    EXPECT_EQ(
        softGridRow(s.ctx, card->ASOFT.back()),
        (SoftGridRow{"Gamma", "G", "Коммерческая", dbf::Date{2024, 2, 14}, "/opt/g", "0001", ""}));

    ASSERT_EQ(SAVEKART(s.ctx, *card, ""), SaveOutcome::Stored);
    auto& comp = s.ctx.db.table("COMP");
    comp.go(1);
    // The padding follows the trimmed text.
    EXPECT_EQ(comp.getString("MBOARD").substr(0, 8), "Board X ");
    EXPECT_EQ(comp.getTrimmed("D_VVOD"), "09.03.2020");
    EXPECT_EQ(comp.getString("OS_NAME").substr(0, 6), "Old OS");  // trimmed when read
    EXPECT_EQ(softOf(s.ctx, "c4000000001").size(), 3u);
}

// The portable save: the transfer file written and read back, the working copies erased.
TEST(CardSave, PortableSaveLeavesATransferFileTheWorkstationImports) {
    test::CardSetup portable(kvq::AppType::Portable);
    portable.open();
    Card card = readCard(portable, CardMode::Portable);
    // A portable save writes a transfer file and reports Exported.
    ASSERT_EQ(SAVEKART(portable.ctx, card, "from the road"), SaveOutcome::Exported);

    // The file is named after the computer and its new identifier.
    const fs::path file = portable.ctx.PATHPXW / ("WS-17_" + std::string(kNewId) + ".pxw");
    EXPECT_EQ(
        portable.dialogs->boxes.back(),
        (RecordedBox{"information", "Kestrova-VQ", "Данные сохранены в файле\n" + file.string()}));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(portable.ctx.PATHPXW), fs::directory_iterator()),
              1);
    // The transfer members are erased from DATA, comp.dbf stays, and no table alias is left open.
    for (const char* member : kTransferMembers) {
        EXPECT_FALSE(fs::exists(portable.ctx.PATHDATA / member)) << member;
    }
    EXPECT_TRUE(fs::exists(portable.ctx.PATHDATA / "comp.dbf"));
    EXPECT_TRUE(portable.ctx.db.aliases().empty());

    // The bytes: the descriptor's length, the comment entry of 11 bytes and the three members
    // in order, then the comment itself.
    const std::string bytes = test::readFile(file);
    // The first 8 bytes give the descriptor's length in decimal; the descriptor follows, and the
    // 11 comment bytes come right after it.
    const size_t length = std::stoul(bytes.substr(0, 8));
    const std::string descr = bytes.substr(8, length);
    EXPECT_EQ(descr.rfind("CMNT#11^compa.dbf#", 0), 0u) << descr;
    EXPECT_LT(descr.find("^softa.dbf#"), descr.find("^dopoa.dbf#"));
    EXPECT_EQ(descr.back(), '^');
    // The comment is the computer's identifier.
    EXPECT_EQ(bytes.substr(8 + length, 11), kNewId);

    // The workstation imports it: one computer with its programs and no device.
    test::CardSetup workstation(kvq::AppType::Workstation);
    workstation.open();
    ASSERT_EQ(reg::importTransfer(workstation.ctx, file), reg::ImportOutcome::Imported);
    auto& comp = workstation.ctx.db.table("COMP");
    EXPECT_EQ(comp.count(), 1u);
    comp.goTop();
    EXPECT_EQ(comp.getTrimmed("ID_"), kNewId);
    EXPECT_EQ(comp.getTrimmed("COMNT_"), "from the road");
    EXPECT_EQ(comp.getTrimmed("D_READ"), "14.02.2024");
    EXPECT_EQ(comp.getTrimmed("OS_NAME"), "Debian GNU/Linux 12 (64-bit)");
    EXPECT_EQ(softOf(workstation.ctx, kNewId).size(), 2u);
    // The reading brought no device rows.
    EXPECT_EQ(workstation.ctx.db.table("DOPO").count(), 0u);
}

TEST(CardSave, FailedTransferFileKeepsTheWorkingCopiesAndCanBeRetried) {
    test::CardSetup s(kvq::AppType::Portable);
    s.open();
    Card card = readCard(s, CardMode::Portable);
    // The PXW folder cannot be written: a file stands in its place.
    fs::remove_all(s.ctx.PATHPXW);
    std::ofstream(s.ctx.PATHPXW) << "not a folder";

    // The tables take the computer but the transfer file fails, reported as NotExported.
    EXPECT_EQ(SAVEKART(s.ctx, card, "first"), SaveOutcome::NotExported);
    ASSERT_FALSE(s.dialogs->boxes.empty());
    EXPECT_EQ(s.dialogs->boxes.back().kind, "stop");
    // The box says the data is still here and how to get it into the file.
    EXPECT_NE(s.dialogs->boxes.back().text.find("остались в папке " + s.ctx.PATHDATA.string()),
              std::string::npos);
    EXPECT_NE(s.dialogs->boxes.back().text.find("нажмите \"Сохранить\" еще раз"),
              std::string::npos);
    // No box may claim the data was saved.
    for (const auto& box : s.dialogs->boxes) {
        EXPECT_EQ(box.text.find("Данные сохранены"), std::string::npos) << box.text;
    }
    for (const char* member : kTransferMembers) {
        EXPECT_TRUE(fs::exists(s.ctx.PATHDATA / member)) << member;
    }
    // The working copies stay open with the one computer, and the card has its identifier, so a
    // retry saves the same computer.
    ASSERT_TRUE(s.ctx.db.isOpen("COMP"));
    EXPECT_EQ(s.ctx.db.table("COMP").count(), 1u);
    EXPECT_EQ(card.IDCOMP, kNewId);

    // Room again: the same computer, once, goes into the file.
    fs::remove(s.ctx.PATHPXW);
    fs::create_directories(s.ctx.PATHPXW);
    // The clock moves before the retry, yet the file name still carries kNewId: the retry keeps
    // the identifier the first save gave.
    s.clock->set(LocalTime{dbf::Date{2024, 2, 14}, 40000000});
    ASSERT_EQ(SAVEKART(s.ctx, card, "second"), SaveOutcome::Exported);
    const fs::path file = s.ctx.PATHPXW / ("WS-17_" + std::string(kNewId) + ".pxw");
    ASSERT_TRUE(fs::exists(file));
    // EXTRFILE given only the path returns the comment, here the identifier.
    EXPECT_EQ(common::EXTRFILE(file), std::optional<std::string>(kNewId));
    fs::create_directories(s.dir / "x");
    ASSERT_TRUE(common::EXTRFILE(file, std::vector<std::string>{"compa.dbf"}, true, s.dir / "x"));
    dbf::Workspace ws;
    auto& compa = ws.open(s.dir / "x/compa.dbf", "X");
    // One record only: the retry did not add the computer twice, and the record carries the second
    // comment.
    EXPECT_EQ(compa.count(), 1u);
    compa.goTop();
    EXPECT_EQ(compa.getTrimmed("COMNT_"), "second");
}

// The end of a portable run: empty working copies go; copies that hold a computer a transfer
// file could not take stay, as the save's box told the user.
TEST(CardSave, APortableRunEndsWithoutItsWorkingCopiesUnlessTheyHoldTheComputer) {
    struct Case {
        const char* what;
        bool failedExport;
    };
    // The cases differ only in whether a failed export left a computer in the working copies.
    for (const Case c : {Case{"nothing saved", false}, Case{"the transfer file failed", true}}) {
        SCOPED_TRACE(c.what);
        test::CardSetup s(kvq::AppType::Portable);
        s.open();
        if (c.failedExport) {
            Card card = readCard(s, CardMode::Portable);
            fs::remove_all(s.ctx.PATHPXW);
            std::ofstream(s.ctx.PATHPXW) << "not a folder";
            ASSERT_EQ(SAVEKART(s.ctx, card, "kept"), SaveOutcome::NotExported);
        }
        const std::string comp = test::readFile(s.ctx.PATHDATA / "comp.dbf");
        // endPortableRun closes all three tables; the working copies go unless the failed export
        // left the computer in them.
        endPortableRun(s.ctx);
        EXPECT_FALSE(s.ctx.db.isOpen("COMP") || s.ctx.db.isOpen("SOFT") || s.ctx.db.isOpen("DOPO"));
        for (const char* member : kTransferMembers) {
            EXPECT_EQ(fs::exists(s.ctx.PATHDATA / member), c.failedExport) << member;
        }
        // comp.dbf is neither changed nor removed.
        EXPECT_EQ(test::readFile(s.ctx.PATHDATA / "comp.dbf"), comp);
        if (c.failedExport) {
            dbf::Workspace ws;
            EXPECT_EQ(ws.open(s.ctx.PATHDATA / "compa.dbf", "X").count(), 1u);
        }
    }
}

TEST(CardSave, SafeFileNames) {
    // Separators and tabs become _, and ".." becomes a single _; empty, blank or single-dot names
    // give the fallback, while Cyrillic letters and inner dots stay.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"WS-17", "WS-17"},
        {"a/b\\c", "a_b_c"},
        {"../etc/x", "__etc_x"},
        {"..", "_"},
        {"", "fallback"},
        {"   ", "fallback"},
        {".", "fallback"},
        {"name.v2", "name.v2"},
        {"Бухгалтерия-1", "Бухгалтерия-1"},
        {"tab\there", "tab_here"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(files::safeFileName(in, "fallback"), out) << in;
    }
}

}  // namespace
}  // namespace kvq::card

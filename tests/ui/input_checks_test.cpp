// The checks of the record-input dialog, through the scripted dialogs that every core test uses.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "support/ScriptedDialogs.h"
#include "ui/InputChecks.h"

namespace kvq {
namespace {

using test::RecordedBox;
using test::ScriptedDialogs;

// Builds a two-row request in which only the second row has a check and a message; that check
// reads the entered values by their row names P1 and P2 and passes only when they are equal, so a
// mismatch is always refused at the second row.
InputRecordRequest passwordRequest() {
    InputRecordRequest r;
    r.title = "Установка пароля";
    r.okCaption = "Ok";
    r.factor = 1.3;
    InputCheck same = [](const InputNamedValues& v) -> std::optional<bool> {
        return v.at("P1") == v.at("P2");
    };
    r.rows = {
        {"Новый пароль", std::string{}, std::string("*"), {}, "P1", ""},
        {"Повторить пароль", std::string{}, std::string("*"), same, "P2", "Пароли не совпадают"}};
    return r;
}

TEST(InputChecks, RefusalShowsMessageOnlyForRowsThatHaveOne) {
    // Each case gives the row's check verdict and message, then the refused index and box count
    // expected.
    struct Case {
        const char* what;
        std::optional<bool> verdict;
        std::string message;
        std::optional<std::size_t> refused;
        size_t boxes;
    };
    // A false verdict refuses row 0, but a box appears only when the message is non-empty; an
    // empty optional passes just as true does.
    const Case cases[] = {
        {"false with message", false, "Плохо", 0, 1},
        {"false without message", false, "", 0, 0},
        {"no value passes", std::nullopt, "Плохо", std::nullopt, 0},
        {"true passes", true, "Плохо", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputRecordRequest r;
        // A single row whose check captures the case by reference and returns its verdict whatever
        // values it is given.
        r.rows = {{"A", std::string("x"), 10, [&](const InputNamedValues&) { return c.verdict; },
                   "A", c.message}};
        ScriptedDialogs d;
        // runInputChecks returns the index of the refused row, or no value when every check
        // passes.
        EXPECT_EQ(ui::runInputChecks(r, {InputValue{std::string("x")}}, d), c.refused);
        ASSERT_EQ(d.boxes.size(), c.boxes);
        if (c.boxes) {
            // The refusal is recorded as a msgmy box with the fixed input-error caption, trailing
            // space included, and the row's own message, with no buttons set and style 1.
            EXPECT_EQ(d.boxes[0], (RecordedBox{"msgmy", "Ошибка ввода ", c.message}));
            EXPECT_FALSE(d.msgMyRequests[0].buttons.has_value());
            EXPECT_EQ(d.msgMyRequests[0].style, 1);
        }
    }
}

TEST(InputChecks, ChecksReadValuesByNameAndStopAtFirstRefusal) {
    InputRecordRequest r = passwordRequest();
    int laterRuns = 0;
    // A third row whose check counts its runs shows whether checks after a refusal are reached.
    r.rows.push_back({"C", std::string{}, 5,
                      [&](const InputNamedValues&) -> std::optional<bool> {
                          ++laterRuns;
                          return true;
                      },
                      "C", ""});
    ScriptedDialogs d;
    const std::vector<InputValue> differ = {std::string("a"), std::string("b"), std::string()};
    // The values a and b differ, so the second row (index 1) refuses and the third row's check
    // never runs.
    EXPECT_EQ(ui::runInputChecks(r, differ, d), std::optional<std::size_t>(1));
    EXPECT_EQ(laterRuns, 0);
    const std::vector<InputValue> same = {std::string("a"), std::string("a"), std::string()};
    // With equal values every row passes, the first row's empty check included, and the third
    // check runs exactly once.
    EXPECT_EQ(ui::runInputChecks(r, same, d), std::nullopt);
    EXPECT_EQ(laterRuns, 1);
}

TEST(ScriptedDialogs, RefusedAnswerIsRetriedLikeAnOpenDialog) {
    ScriptedDialogs d;
    // The first queued answer has mismatched passwords, so it is refused and the next queued
    // answer is taken, as an open dialog would allow another try.
    d.answerInput(std::vector<InputValue>{std::string("a"), std::string("b")});
    d.answerInput(std::vector<InputValue>{std::string("c"), std::string("c")});
    const auto result = d.inputRecord(passwordRequest());
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0], InputValue(std::string("c")));
    EXPECT_EQ(d.boxes.size(), 2u);  // the dialog, then the refusal
    EXPECT_EQ(d.boxes[1].text, "Пароли не совпадают");
    // allAnswered holds only once both queued answers have been used.
    EXPECT_TRUE(d.allAnswered());

    // A queued empty answer stands for cancelling, and inputRecord then returns no record.
    d.answerInput(std::nullopt);
    EXPECT_FALSE(d.inputRecord(passwordRequest()));
}

// Every kind of box that needs an answer: with none queued it fails the test; dialogs with a
// standing answer (benchmarks, fuzz targets) take that one instead and cancel input windows.
TEST(ScriptedDialogs, BoxWithNoAnswerFailsTheTestOrTakesTheStandingAnswer) {
    // Two buttons make this message box one that needs an answer, unlike the single-Ok box at the
    // end.
    MessageBoxRequest twoButtons;
    twoButtons.title = "Kestrova-VQ";
    twoButtons.text = "Продолжить?";
    twoButtons.buttons = std::array<std::string, 2>{"Да", "Нет"};
    FileRequest file;
    file.title = "Файл";
    struct Case {
        const char* kind;
        // What the box returned, as "yes", "no", "1", "2", "none" or "some".
        std::function<std::string(test::AnsweringDialogs&)> ask;
    };
    const auto given = [](bool b) { return std::string(b ? "yes" : "no"); };
    const auto path = [](const std::optional<std::filesystem::path>& p) {
        return std::string(p ? "some" : "none");
    };
    const Case cases[] = {
        {"yesno", [&](auto& d) { return given(d.yesNo("Kestrova-VQ", "Удалить?")); }},
        {"okcancel", [&](auto& d) { return given(d.okCancel("Kestrova-VQ", "Удалить?")); }},
        {"msgmy", [&](auto& d) { return std::to_string(d.msgMy(twoButtons)); }},
        {"inputrec",
         [&](auto& d) { return std::string(d.inputRecord(passwordRequest()) ? "some" : "none"); }},
        {"inputform",
         [&](auto& d) {
             FormRequest r;
             r.title = "Период";
             return std::string(d.inputForm(r) ? "some" : "none");
         }},
        {"openfile", [&](auto& d) { return path(d.openFile(file)); }},
        {"savefile", [&](auto& d) { return path(d.saveFile(file)); }},
        {"folder", [&](auto& d) { return path(d.chooseFolder(file)); }},
    };
    // For each kind, the result an AnsweringDialogs gives when built with true and with false:
    // yes/no boxes follow the flag, msgMy returns button 1 or 2, and input and file windows are
    // cancelled either way.
    const std::map<std::string, std::pair<std::string, std::string>> standing = {
        {"yesno", {"yes", "no"}},        {"okcancel", {"yes", "no"}},
        {"msgmy", {"1", "2"}},           {"inputrec", {"none", "none"}},
        {"inputform", {"none", "none"}}, {"openfile", {"none", "none"}},
        {"savefile", {"none", "none"}},  {"folder", {"none", "none"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ScriptedDialogs scripted;
        // EXPECT_NONFATAL_FAILURE passes only if the call adds exactly one non-fatal failure whose
        // text contains this kind; the box is still recorded, as the next checks show.
        EXPECT_NONFATAL_FAILURE(c.ask(scripted), std::string("unexpected box (") + c.kind + ")");
        ASSERT_EQ(scripted.boxes.size(), 1u);
        EXPECT_EQ(scripted.boxes[0].kind, c.kind);
        // A fresh answering object for each flag, so each records just its own single box.
        for (bool answer : {true, false}) {
            test::AnsweringDialogs answering(answer);
            const auto& [yes, no] = standing.at(c.kind);
            EXPECT_EQ(c.ask(answering), answer ? yes : no);
            EXPECT_EQ(answering.boxes.size(), 1u);
        }
    }
    // A box with a single "Ok" needs no answer.
    ScriptedDialogs scripted;
    MessageBoxRequest ok;
    ok.text = "Готово";
    // With no buttons set and nothing queued, msgMy returns 2 without adding a failure, which here
    // would fail the test.
    EXPECT_EQ(scripted.msgMy(ok), 2);
}

}  // namespace
}  // namespace kvq

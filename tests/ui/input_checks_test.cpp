// The checks of the record-input dialog, through the scripted dialogs that every core test uses.
#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"
#include "ui/InputChecks.h"

namespace kvq {
namespace {

using test::RecordedBox;
using test::ScriptedDialogs;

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
    struct Case {
        const char* what;
        std::optional<bool> verdict;
        std::string message;
        std::optional<std::size_t> refused;
        size_t boxes;
    };
    const Case cases[] = {
        {"false with message", false, "Плохо", 0, 1},
        {"false without message", false, "", 0, 0},
        {"no value passes", std::nullopt, "Плохо", std::nullopt, 0},
        {"true passes", true, "Плохо", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputRecordRequest r;
        r.rows = {{"A", std::string("x"), 10, [&](const InputNamedValues&) { return c.verdict; },
                   "A", c.message}};
        ScriptedDialogs d;
        EXPECT_EQ(ui::runInputChecks(r, {InputValue{std::string("x")}}, d), c.refused);
        ASSERT_EQ(d.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(d.boxes[0], (RecordedBox{"msgmy", "Ошибка ввода ", c.message}));
            EXPECT_FALSE(d.msgMyRequests[0].buttons.has_value());
            EXPECT_EQ(d.msgMyRequests[0].style, 1);
        }
    }
}

TEST(InputChecks, ChecksReadValuesByNameAndStopAtFirstRefusal) {
    InputRecordRequest r = passwordRequest();
    int laterRuns = 0;
    r.rows.push_back({"C", std::string{}, 5,
                      [&](const InputNamedValues&) -> std::optional<bool> {
                          ++laterRuns;
                          return true;
                      },
                      "C", ""});
    ScriptedDialogs d;
    const std::vector<InputValue> differ = {std::string("a"), std::string("b"), std::string()};
    EXPECT_EQ(ui::runInputChecks(r, differ, d), std::optional<std::size_t>(1));
    EXPECT_EQ(laterRuns, 0);
    const std::vector<InputValue> same = {std::string("a"), std::string("a"), std::string()};
    EXPECT_EQ(ui::runInputChecks(r, same, d), std::nullopt);
    EXPECT_EQ(laterRuns, 1);
}

TEST(ScriptedDialogs, RefusedAnswerIsRetriedLikeAnOpenDialog) {
    ScriptedDialogs d;
    d.answerInput(std::vector<InputValue>{std::string("a"), std::string("b")});
    d.answerInput(std::vector<InputValue>{std::string("c"), std::string("c")});
    const auto result = d.inputRecord(passwordRequest());
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0], InputValue(std::string("c")));
    EXPECT_EQ(d.boxes.size(), 2u);  // the dialog, then the refusal
    EXPECT_EQ(d.boxes[1].text, "Пароли не совпадают");
    EXPECT_TRUE(d.allAnswered());

    d.answerInput(std::nullopt);
    EXPECT_FALSE(d.inputRecord(passwordRequest()));
}

}  // namespace
}  // namespace kvq

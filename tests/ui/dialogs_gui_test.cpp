// The record-input dialog and the message box as real windows.
#include <gtest/gtest.h>

#include <functional>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <fstream>

#include <utime.h>

#include "support/GuiCursor.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "support/ShownText.h"
#include "support/TempDir.h"
#include "ui/gui/BusyCursor.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::ui {
namespace {

using test::GuiDriver;
using test::ModalWindow;

// Builds the two-row password request shared by several tests. Both rows start as empty strings
// with format "*", which the tests expect to become masked boxes, and they are named P1 and P2 so
// a check can read both values by name. Only the second row carries the check and the refusal
// message.
InputRecordRequest passwordRequest(InputCheck check = {}) {
    InputRecordRequest r;
    r.title = "Установка пароля";
    r.okCaption = "Ok";
    r.cancelCaption = "Отмена";
    r.factor = 1.3;
    InputRow first;
    first.label = "Новый пароль";
    first.value = std::string();
    first.format = std::string("*");
    first.name = "P1";
    // The copy keeps the empty value and the "*" format; only the label, name, check and message
    // differ from the first row.
    InputRow second = first;
    second.label = "Повторить пароль";
    second.name = "P2";
    // With the default, empty check, OK accepts even differing values, as the first test shows
    // with "секрет" and "x".
    second.check = std::move(check);
    second.message = "Пароли не совпадают";
    r.rows = {first, second};
    return r;
}

TEST(WinInPut, PasswordDialogGeometryAndMaskedBoxes) {
    QtDialogs dialogs;
    GuiDriver driver;
    // The handler is registered before inputRecord is called, because that call blocks in the
    // dialog's modal loop until a handler clicks a button. finish() runs only afterwards.
    driver.onModal("WinInPut", [](ModalWindow& w) {
        // 429 is the 330-pixel base width that the factor-1 test expects, multiplied by the
        // request's factor of 1.3.
        EXPECT_EQ_SOON(w.window().width(), 429);
        // The window title is expected with three leading spaces before the request's title.
        EXPECT_EQ(w.window().windowTitle(), "   Установка пароля");
        auto* ok = w.get<QPushButton>("But1");
        auto* cancel = w.get<QPushButton>("But2");
        ASSERT_TRUE(ok && cancel);
        // The two 110-wide buttons stand 5 pixels apart: OK ends at 299, Cancel starts at 304 and
        // ends at 414, which leaves 15 pixels to the 429-pixel edge.
        EXPECT_EQ(ok->geometry(), QRect(189, 90, 110, 30));
        EXPECT_EQ(cancel->geometry(), QRect(304, 90, 110, 30));
        EXPECT_EQ(ok->text(), "Ok");
        EXPECT_EQ(cancel->text(), "Отмена");
        EXPECT_EQ_SOON(w.window().height(), 75 + 85);
        EXPECT_EQ(w.get<QLabel>("Label_1")->text(), "Новый пароль");
        EXPECT_EQ(w.get<QLabel>("Label_2")->text(), "Повторить пароль");
        for (const char* name : {"Control_01", "Control_02"}) {
            auto* box = w.get<QLineEdit>(name);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            // Every row box, masked or not, is expected to accept up to 255 characters.
            EXPECT_EQ(box->maxLength(), 255);
        }
        EXPECT_SOON(w.get<QLineEdit>("Control_01")->hasFocus());
        w.type("Control_01", "секрет");
        // displayText counts six QChars for the six Cyrillic letters but must differ from the
        // plain text, which proves the echo mode masks the input.
        EXPECT_EQ(w.get<QLineEdit>("Control_01")->displayText().size(), 6);
        EXPECT_NE(w.get<QLineEdit>("Control_01")->displayText(), "секрет");
        // The second value differs from the first, yet OK still closes the dialog, because this
        // request has no check.
        w.type("Control_02", "x");
        w.click("But1");
    });
    const auto result = dialogs.inputRecord(passwordRequest());
    driver.finish();
    ASSERT_TRUE(result);
    // Values come back in row order, one per row, with each row's value type kept (strings here).
    EXPECT_EQ(*result, (std::vector<InputValue>{std::string("секрет"), std::string("x")}));
}

// The table separates OK with empty boxes, which still yields values, from every other way of
// closing, which yields no result.
TEST(WinInPut, EmptyOkDiffersFromCancelAndOtherCloses) {
    struct Case {
        const char* what;
        std::function<void(ModalWindow&)> act;
        bool values;
    };
    const Case cases[] = {
        {"OK with empty boxes", [](ModalWindow& w) { w.click("But1"); }, true},
        {"cancel button", [](ModalWindow& w) { w.click("But2"); }, false},
        {"Esc", [](ModalWindow& w) { w.key("Control_01", Qt::Key_Escape); }, false},
        {"closed", [](ModalWindow& w) { w.window().close(); }, false},
    };
    // Each case gets its own dialogs and driver, so a handler left over from one case cannot
    // answer another case's window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal("WinInPut", c.act);
        const auto result = dialogs.inputRecord(passwordRequest());
        driver.finish();
        EXPECT_EQ(result.has_value(), c.values);
        if (result) {
            // An empty OK returns two empty strings rather than nothing, so a caller can tell it
            // apart from a cancel.
            EXPECT_EQ(*result, (std::vector<InputValue>{std::string(), std::string()}));
        }
    }
}

TEST(WinInPut, RefusedCheckShowsMessageAndKeepsDialogOpen) {
    QtDialogs dialogs;
    GuiDriver driver;
    // Counts the check's calls: the check runs on each OK press and never on opening the dialog.
    int checks = 0;
    auto same = [&](const InputNamedValues& v) -> std::optional<bool> {
        ++checks;
        // Returns whether the two named values match. The optional<bool> return lets a check give
        // no answer at all.
        return v.at("P1") == v.at("P2");
    };
    // Handlers are registered in the order the windows appear: the input dialog, then the refusal
    // message, then the same input dialog shown again after the message closes.
    driver.onModal("WinInPut", [](ModalWindow& w) {
        w.type("Control_01", "a");
        w.type("Control_02", "b");
        w.click("But1");
    });
    driver.onModal("WinMsg", [](ModalWindow& w) {
        // The refusal title carries a trailing space, and the message text is the refused row's
        // message.
        EXPECT_EQ(w.window().windowTitle(), "Ошибка ввода ");
        EXPECT_EQ(w.get<QLabel>("lblMess")->text(), "Пароли не совпадают");
        EXPECT_EQ(w.get<QLabel>("CapBox")->text(), "Ошибка ввода ");
        // The refusal box has a single button: no But2 exists.
        EXPECT_EQ(w.window().findChild<QWidget*>("But2"), nullptr);
        w.click("But1");
    });
    driver.onModal("WinInPut", [](ModalWindow& w) {
        // After the refusal, focus returns to the row whose check refused, Control_02.
        EXPECT_SOON(w.get<QLineEdit>("Control_02")->hasFocus());
        // The box is cleared first so that, after typing, it holds exactly "a" and matches P1.
        w.get<QLineEdit>("Control_02")->clear();
        w.type("Control_02", "a");
        w.click("But1");
    });
    const auto result = dialogs.inputRecord(passwordRequest(same));
    driver.finish();
    // Two calls: the first refuses "a" against "b", and the second accepts "a" against "a".
    EXPECT_EQ(checks, 2);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (std::vector<InputValue>{std::string("a"), std::string("a")}));
}

// The check always refuses. With its message emptied, no message box is expected, so no WinMsg
// handler is registered.
TEST(WinInPut, RefusedThenClosedGivesCancel) {
    QtDialogs dialogs;
    GuiDriver driver;
    auto refuse = [](const InputNamedValues&) -> std::optional<bool> { return false; };
    auto request = passwordRequest(refuse);
    request.rows[1].message.clear();  // refusal without a box
    driver.onModal("WinInPut", [](ModalWindow& w) {
        w.click("But1");
        // A silent refusal leaves the dialog open with focus on the refused row; only then does
        // Cancel end it with no result.
        EXPECT_SOON(w.window().isVisible());
        EXPECT_SOON(w.get<QLineEdit>("Control_02")->hasFocus());
        w.click("But2");
    });
    EXPECT_FALSE(dialogs.inputRecord(request));
    driver.finish();
}

// One row of every kind, factor 1: the control, its place and the value that OK returns.
TEST(WinInPut, ControlsByValueAndFormat) {
    InputRecordRequest r;
    r.title = "t";
    // Factor stays at its default. The expected geometry below is therefore unscaled, with a
    // 330-pixel window.
    r.style = 1;  // caption-less: first row at 45
    // Appends a row labelled "L" to r; the value's type and the format together pick the control.
    auto row = [&](InputValue v, InputFormat f) {
        InputRow x;
        x.label = "L";
        x.value = std::move(v);
        x.format = std::move(f);
        r.rows.push_back(std::move(x));
    };
    const std::vector<std::string> shortChoices = {"один", "два"};
    // The 30-character choice pushes its list below the label (Control_04), while the short
    // choices fit beside it (Control_03).
    const std::vector<std::string> longChoices = {std::string(30, 'x'), "y"};
    // Within this file the format works as a width for text rows (0, 20, 80, 150, 300 select
    // different controls) and as a mask or list for others. A numeric value with a list is
    // returned unchanged (2.0, 1.0).
    row(true, 0);                                     // 01 check box
    row(dbf::Date{2024, 2, 29}, 0);                   // 02 date box
    row(2.0, shortChoices);                           // 03 choice list beside
    row(1.0, longChoices);                            // 04 choice list below
    row(12.5, std::string("999.99"));                 // 05 numeric box
    row(std::string("a"), 0);                         // 06 text, narrowed label
    row(std::string("b"), 20);                        // 07 text beside
    row(std::string("c"), 80);                        // 08 text below
    row(std::string("d"), 150);                       // 09 multi-line 40 high
    row(std::string("e"), 300);                       // 10 multi-line 90 high
    row(std::string("10:30"), std::string("HH:mm"));  // 11 time picker
    row(std::monostate{}, 0);                         // 12 heading
    row(std::string("f"), InputAction{[] { return std::optional<std::string>("picked"); }});  // 13

    struct Expect {
        const char* control;
        const char* type;
        QRect geometry;
        QRect label;
    };
    // Rows start at 45, 75, 105, 135, 185, 215, 245, 275, 325, 395, 515, 545, 570.
    const Expect expect[] = {
        {"Control_01", "QCheckBox", {295, 50, 20, 20}, {20, 45, 250, 30}},
        {"Control_02", "QLineEdit", {210, 75, 80, 25}, {20, 75, 190, 30}},
        {"Control_03", "QComboBox", {130, 105, 180, 25}, {20, 105, 110, 30}},
        {"Control_04", "QComboBox", {20, 155, 290, 25}, {20, 135, 200, 20}},
        {"Control_05", "QLineEdit", {210, 185, 100, 25}, {20, 185, 190, 30}},
        {"Control_06", "QLineEdit", {210, 215, 100, 25}, {20, 215, 190, 30}},
        {"Control_07", "QLineEdit", {130, 245, 180, 25}, {20, 245, 110, 30}},
        {"Control_08", "QLineEdit", {20, 295, 290, 25}, {20, 275, 290, 20}},
        {"Control_09", "QPlainTextEdit", {20, 345, 290, 40}, {20, 325, 290, 20}},
        {"Control_10", "QPlainTextEdit", {20, 415, 290, 90}, {20, 395, 290, 20}},
        {"Control_11", "QTimeEdit", {210, 515, 100, 25}, {20, 515, 190, 30}},
        {"Control_12", "QLabel", {0, 0, 1, 1}, {10, 545, 310, 20}},
        {"Control_13", "QLineEdit", {20, 590, 265, 25}, {20, 570, 110, 30}},
    };
    QtDialogs dialogs;
    GuiDriver driver;
    driver.onModal("WinInPut", [&](ModalWindow& w) {
        // 330 wide, and 675 high: 620 plus 55, with the last control ending at 590 + 25 = 615.
        EXPECT_EQ_SOON(w.window().size(), QSize(330, 620 + 55));
        // Controls are named with two digits (Control_01) but labels without padding (Label_1),
        // hence i + 1 through arg.
        for (size_t i = 0; i < std::size(expect); ++i) {
            const auto& e = expect[i];
            SCOPED_TRACE(e.control);
            QWidget* c = w.find(e.control);
            ASSERT_TRUE(c);
            EXPECT_STREQ(c->metaObject()->className(), e.type);
            EXPECT_EQ(c->geometry(), e.geometry);
            EXPECT_EQ(w.find(QStringLiteral("Label_%1").arg(i + 1))->geometry(), e.label);
        }
        // The calendar button sits right of the date box: 210 + 80 = 290, and its 20 pixels end at
        // 310, the right edge most controls share.
        EXPECT_EQ(w.find("Control_02D")->geometry(), QRect(290, 75, 20, 25));
        // The heading row's control is a hidden 1×1 label, while the heading text itself spans 10
        // to 320.
        EXPECT_SOON(!w.find("Control_12")->isVisible());
        // lblW1 is a 2-pixel strip two pixels narrower than the 330-pixel window.
        EXPECT_EQ(w.get<QLabel>("lblW1")->geometry(), QRect(0, 0, 328, 2));
        EXPECT_EQ(w.get<QLabel>("CapBox")->text(), "t");
        // The calendar writes its date into the box and leaves the caret at the start.
        w.click("Control_02D");
        auto* calendar = w.window().findChild<QCalendarWidget*>("Control_02Calendar");
        ASSERT_TRUE(calendar);
        // Emitting clicked directly picks a date without aiming the mouse at a calendar cell.
        emit calendar->clicked(QDate(2025, 1, 2));
        auto* dateBox = w.get<QLineEdit>("Control_02");
        // The date is written as dd.MM.yyyy, and the caret is expected back at position 0 with
        // focus on the box.
        EXPECT_EQ(dateBox->text(), "02.01.2025");
        EXPECT_SOON(dateBox->hasFocus());
        EXPECT_EQ(dateBox->cursorPosition(), 0);
        // Clicking the action button runs the row's InputAction, and its returned "picked"
        // replaces the value "f".
        w.click("Control_13B");
        w.click("But1");
    });
    const auto result = dialogs.inputRecord(r);
    driver.finish();
    ASSERT_TRUE(result);
    // The date comes from the calendar, not from the request's 2024-02-29. The heading row yields
    // an empty string.
    const std::vector<InputValue> want = {true,
                                          dbf::Date{2025, 1, 2},
                                          2.0,
                                          1.0,
                                          12.5,
                                          std::string("a"),
                                          std::string("b"),
                                          std::string("c"),
                                          std::string("d"),
                                          std::string("e"),
                                          std::string("10:30"),
                                          std::string(),
                                          std::string("picked")};
    EXPECT_EQ(*result, want);
}

// Width stays 300 for short text. Height is 80 plus the label's 20 per line, plus 20 more with a
// title: 100, 120, 140, 160.
TEST(WinMsg, SizedToItsText) {
    struct Case {
        std::string title;
        std::string text;
        QSize size;
        int labelHeight;
    };
    // "one\n\ntwo" gives a 40-high label and a 120-high box, two line heights rather than three.
    const Case cases[] = {
        {"", "0123456789", {300, 100}, 20},          {"Заголовок", "0123456789", {300, 120}, 20},
        {"", "one\r\ntwo\r\nthree", {300, 140}, 60}, {"T", "one\r\ntwo\r\nthree", {300, 160}, 60},
        {"", "one\n\ntwo", {300, 120}, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal("WinMsg", [&](ModalWindow& w) {
            EXPECT_EQ_SOON(w.window().size(), c.size);
            EXPECT_EQ(w.find("lblMess")->geometry().height(), c.labelHeight);
            EXPECT_SOON(w.find("lblMess")->hasFocus());
            // The single 120-wide button is centred (90 + 60 = 150, half of 300) and stands 40
            // pixels above the bottom.
            EXPECT_EQ(w.find("But1")->geometry(), QRect(90, c.size.height() - 40, 120, 30));
            w.click("But1");
        });
        // With no captions and a last field of 1, the one button answers 2.
        EXPECT_EQ(dialogs.msgMy({c.title, c.text, std::nullopt, 1}), 2);
        driver.finish();
    }
}

// Eighty 'W's widen the box past 300. The buttons stay symmetric about its centre with a 10-pixel
// gap: But1 ends at width/2 − 5 and But2 starts at width/2 + 5.
TEST(WinMsg, LongLineWidensTheBoxAndButtonsAnswer) {
    const std::string line(80, 'W');
    struct Case {
        const char* button;
        int result;
    };
    for (const auto& c : {Case{"But1", 1}, Case{"But2", 2}}) {
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal("WinMsg", [&](ModalWindow& w) {
            ASSERT_SOON(w.window().width() > 300);
            const int width = w.window().width();
            EXPECT_EQ(w.find("But1")->x(), width / 2 - 125);
            EXPECT_EQ(w.find("But2")->x(), width / 2 + 5);
            EXPECT_EQ(w.get<QPushButton>("But2")->text(), "Нет");
            w.click(c.button);
        });
        // Custom captions with a last field of 0 give two buttons: But1 answers 1 and But2 answers
        // 2.
        MessageBoxRequest req{"", "x\n" + line, std::array<std::string, 2>{"Да", "Нет"}, 0};
        EXPECT_EQ(dialogs.msgMy(req), c.result);
        driver.finish();
    }
}

TEST(StandardBoxes, CaptionsAndAnswers) {
    QtDialogs dialogs;
    GuiDriver driver;
    // Each standard box is found by its window name and answered through a button named after its
    // role (Ok, Yes, Cancel).
    driver.onModal("StopBox", [](ModalWindow& w) {
        // An empty title on the stop box is expected to show "Stop", while the yes/no box keeps an
        // empty title and the OK/cancel box shows the title given.
        EXPECT_EQ(w.window().windowTitle(), "Stop");
        w.click("Ok");
    });
    driver.onModal("YesNoBox", [](ModalWindow& w) {
        EXPECT_EQ(w.window().windowTitle(), "");
        w.click("Yes");
    });
    driver.onModal("OkCancelBox", [](ModalWindow& w) {
        EXPECT_EQ(w.window().windowTitle(), "Kestrova-VQ");
        w.click("Cancel");
    });
    dialogs.stop("", "text");
    EXPECT_TRUE(dialogs.yesNo("", "question"));
    EXPECT_FALSE(dialogs.okCancel("Kestrova-VQ", "question"));
    driver.finish();
}

// A value put into a box's text (a name, a comment) is shown as it is written.
TEST(Boxes, ValuesAreShownAsTheyAreWritten) {
    // Tags, an entity, a lone '<' and quotes all appear, so any rich-text interpretation would
    // change what is shown and fail the comparison.
    const std::string value = "Коммент <b>жирный</b> &amp; < \"x\"";
    const QString shown = QString::fromStdString(value);
    struct Case {
        const char* window;
        const char* label;  // empty: the message box's own text
        const char* button;
        std::function<void(QtDialogs&)> open;
    };
    const Case cases[] = {
        {"StopBox", "", "Ok", [&](QtDialogs& d) { d.stop("", value); }},
        {"InformationBox", "", "Ok", [&](QtDialogs& d) { d.information("", value); }},
        {"ExclamationBox", "", "Ok", [&](QtDialogs& d) { d.exclamation("", value); }},
        {"YesNoBox", "", "No", [&](QtDialogs& d) { d.yesNo("", value); }},
        {"OkCancelBox", "", "Cancel", [&](QtDialogs& d) { d.okCancel("", value); }},
        {"WinMsg", "lblMess", "But1",
         [&](QtDialogs& d) {
             d.msgMy({"", value, std::nullopt, 1});
         }},
        {"InputForm", "Label_1", "But2",
         [&](QtDialogs& d) {
             FormRequest r;
             r.title = "t";
             r.fields = {{value, std::string()}};
             d.inputForm(r);
         }},
        {"WinInPut", "Label_1", "But2",
         [&](QtDialogs& d) {
             InputRecordRequest r;
             r.title = "t";
             InputRow row;
             row.label = value;
             row.value = std::string();
             row.format = 20;
             r.rows = {row};
             d.inputRecord(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal(c.window, [&](ModalWindow& w) {
            // An empty label string selects the message-box path. There the text is compared as
            // the box renders it in its own text format, so a rich format would turn the tags into
            // markup.
            if (*c.label == '\0') {
                auto* box = qobject_cast<QMessageBox*>(&w.window());
                ASSERT_TRUE(box);
                EXPECT_EQ(test::renderedText(box->text(), box->textFormat()), shown);
            } else if (auto* label = w.get<QLabel>(QString::fromLatin1(c.label))) {
                EXPECT_EQ(test::shownText(*label), shown);
            }
            w.click(c.button);
        });
        // open() blocks until the registered handler clicks the case's button, so finish() follows
        // it.
        c.open(dialogs);
        driver.finish();
    }
}

TEST(InputForm, ReturnsValuesOrNothing) {
    FormRequest r;
    r.title = "Справочник кабинетов";
    // A text, a date, a choice currently at 2 and a flag, each returned as a FormValue of the same
    // kind.
    r.fields = {{"Наименование", std::string("old")},
                {"Дата", dbf::Date{2025, 5, 1}},
                {"Список", FormChoice{2, {"a", "b", "c"}}},
                {"Флаг", false}};
    for (bool ok : {true, false}) {
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal("InputForm", [&](ModalWindow& w) {
            // End moves the caret past "old", so the typed '+' makes "old+".
            w.key("Control_01", Qt::Key_End);
            w.type("Control_01", "+");
            // Index 2 is the third item, and the result expects FormChoice 3: the choice's number
            // counts from 1.
            w.get<QComboBox>("Control_03")->setCurrentIndex(2);
            // Clicking the check box flips the flag from false to true.
            w.click("Control_04");
            w.click(ok ? "But1" : "But2");
        });
        const auto result = dialogs.inputForm(r);
        driver.finish();
        // Cancel (But2) must give no result at all, not the edited values.
        ASSERT_EQ(result.has_value(), ok);
        if (ok) {
            const std::vector<FormValue> want = {std::string("old+"), dbf::Date{2025, 5, 1},
                                                 FormChoice{3, {"a", "b", "c"}}, true};
            EXPECT_EQ(*result, want);
        }
    }
}

// The copy question of the computer list: its one long check box label whole on one line.
TEST(InputForm, LabelsAreNeverCut) {
    FormRequest r;
    r.title = "Копирование данных Инв №INV-1";
    r.fields = {{"Копировать установленное программное обеспечение", FormValue{true}}};
    r.okCaption = "Продолжить";
    QtDialogs dialogs;
    GuiDriver driver;
    driver.onModal("InputForm", [&](ModalWindow& w) {
        // Checks the whole window for cut-off text; the label check that follows adds that the
        // text is not wrapped.
        test::expectNothingCut(w.window());
        // Not squeezed into a narrow column: the whole text on one line.
        auto* label = w.get<QLabel>("Label_1");
        ASSERT_TRUE(label);
        // The label's content width must hold the text's full one-line advance.
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
        w.click("But2");
    });
    EXPECT_FALSE(dialogs.inputForm(r).has_value());
    driver.finish();
}

// Every way a user types a date gives the date typed or a refusal: digits overwrite from the
// cursor on, a dot steps over the dot ('\\b' is Backspace).
TEST(InputForm, TypedDatesAreTheDatesTyped) {
    // Each typed string is fed one character at a time, with '\b' sent as Backspace; want is empty
    // when OK must refuse.
    struct Case {
        const char* what;
        dbf::Date start;
        const char* typed;
        std::optional<dbf::Date> want;  // nothing: refused
    };
    // "the day alone over a date shown" keeps the month and year (07 over 01.05.2025 gives
    // 07.05.2025). Into an empty box the same day alone is refused.
    const Case cases[] = {
        {"empty date", dbf::Date{}, "15122026", dbf::Date{2026, 12, 15}},
        {"a date shown", dbf::Date{2025, 5, 1}, "15122026", dbf::Date{2026, 12, 15}},
        {"a day the month lacks until the month is typed", dbf::Date{2024, 2, 1}, "31122026",
         dbf::Date{2026, 12, 31}},
        {"the day alone over a date shown", dbf::Date{2025, 5, 1}, "07", dbf::Date{2025, 5, 7}},
        {"with dots into the empty box", dbf::Date{}, "10.02.2026", dbf::Date{2026, 2, 10}},
        {"with dots over a date shown", dbf::Date{2026, 1, 1}, "01.03.2026", dbf::Date{2026, 3, 1}},
        {"with dots over today", dbf::Date{2026, 12, 16}, "01.06.2026", dbf::Date{2026, 6, 1}},
        {"the first day of the first month, from empty", dbf::Date{}, "01.01.2026",
         dbf::Date{2026, 1, 1}},
        {"one digit before each dot", dbf::Date{}, "1.3.2026", dbf::Date{2026, 3, 1}},
        {"Backspace over the year", dbf::Date{}, "10.02.2025\b\b\b\b2027", dbf::Date{2027, 2, 10}},
        {"Backspace over a dot", dbf::Date{2026, 5, 5}, "12.0\b\b2.07.2026",
         dbf::Date{2026, 7, 12}},
        {"the day alone into the empty box", dbf::Date{}, "15", std::nullopt},
        {"a day the month lacks", dbf::Date{}, "31.02.2026", std::nullopt},
        {"a thirteenth month", dbf::Date{2026, 1, 1}, "10.13.2026", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormRequest r;
        r.title = "Дата";
        r.fields = {{"Дата", c.start}};
        QtDialogs dialogs;
        GuiDriver driver;
        driver.onModal("InputForm", [&](ModalWindow& w) {
            auto* box = w.get<QDateEdit>("Control_01");
            ASSERT_TRUE(box);
            // Focus, the day section and caret position 0 together make typing start at the first
            // digit of the day.
            box->setFocus();
            box->setCurrentSectionIndex(0);
            box->findChild<QLineEdit*>()->setCursorPosition(0);
            for (const char ch : std::string_view(c.typed)) {
                if (ch == '\b') {
                    QTest::keyClick(box, Qt::Key_Backspace);
                } else {
                    QTest::keyClicks(box, QString(QChar::fromLatin1(ch)));
                }
            }
            w.click("But1");
        });
        // A refusal is expected as a stop box naming the field. The form then opens again and is
        // cancelled, so these handlers must follow the first one.
        if (!c.want) {
            driver.onModal("StopBox", [](ModalWindow& m) {
                auto* box = qobject_cast<QMessageBox*>(&m.window());
                ASSERT_TRUE(box);
                EXPECT_EQ(box->text(),
                          "Неверная дата в поле «Дата». Введите дату в виде дд.мм.гггг.");
                m.click("Ok");
            });
            driver.onModal("InputForm", [](ModalWindow& w) { w.click("But2"); });
        }
        const auto result = dialogs.inputForm(r);
        driver.finish();
        if (c.want) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, std::vector<FormValue>{*c.want});
        } else {
            EXPECT_FALSE(result.has_value());
        }
    }
}

// Digits that make no date stay on the screen as typed, also once OK took the focus, and OK
// refuses them naming the field: never a valid-looking date the user did not type.
TEST(InputForm, ADayPastTheMonthsEndStaysAsTyped) {
    // The date is read twice: right after typing, and inside the stop box, once OK has taken the
    // focus. Both must show the typed digits with dots, not a corrected date.
    struct Case {
        const char* what;
        dbf::Date start;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"into the empty box", dbf::Date{}, "31022026", "31.02.2026"},
        {"with dots", dbf::Date{}, "31.02.2026", "31.02.2026"},
        {"the day over February", dbf::Date{2026, 2, 15}, "31", "31.02.2026"},
        {"one day past, then another", dbf::Date{2026, 2, 15}, "30\b\b31", "31.02.2026"},
        {"the 31st of April", dbf::Date{2026, 4, 1}, "31.04.2026", "31.04.2026"},
        {"the 29th of February of a common year", dbf::Date{2024, 2, 29}, "29022025", "29.02.2025"},
        {"a thirteenth month", dbf::Date{2026, 1, 1}, "10.13.2026", "10.13.2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormRequest r;
        r.title = "Сервис";
        r.fields = {{"Дата работы:", c.start}};
        QtDialogs dialogs;
        GuiDriver driver;
        QString shownTyped;
        QString shownAtRefusal;
        // Set by the first handler and read by the second, while the form still exists behind its
        // stop box.
        QLineEdit* edit = nullptr;
        driver.onModal("InputForm", [&](ModalWindow& w) {
            auto* box = w.get<QDateEdit>("Control_01");
            ASSERT_TRUE(box);
            edit = box->findChild<QLineEdit*>();
            box->setFocus();
            box->setCurrentSectionIndex(0);
            edit->setCursorPosition(0);
            for (const char ch : std::string_view(c.typed)) {
                if (ch == '\b') {
                    QTest::keyClick(box, Qt::Key_Backspace);
                } else {
                    QTest::keyClicks(box, QString(QChar::fromLatin1(ch)));
                }
            }
            shownTyped = edit->text();
            w.click("But1");
        });
        driver.onModal("StopBox", [&](ModalWindow& m) {
            auto* box = qobject_cast<QMessageBox*>(&m.window());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text(),
                      "Неверная дата в поле «Дата работы». Введите дату в виде дд.мм.гггг.");
            // Left empty if the first handler stopped before finding the line edit.
            shownAtRefusal = edit ? edit->text() : QString();
            m.click("Ok");
        });
        driver.onModal("InputForm", [](ModalWindow& w) { w.click("But2"); });
        EXPECT_FALSE(dialogs.inputForm(r).has_value());
        driver.finish();
        // Compared after finish(), once both handlers have run.
        EXPECT_EQ(shownTyped, QString::fromLatin1(c.shown));
        EXPECT_EQ(shownAtRefusal, QString::fromLatin1(c.shown));
    }
}

// The driver types any letters, not only ASCII ones, into the text boxes of both input windows.
TEST(ModalDriver, TypesCyrillicText) {
    // The same handler serves both windows, since both name their first box Control_01 and their
    // OK button But1.
    InputRecordRequest r;
    r.title = "t";
    InputRow row;
    row.label = "Фамилия";
    row.value = std::string();
    row.format = 20;
    r.rows = {row};
    FormRequest f;
    f.title = "t";
    f.fields = {{"Фамилия", std::string()}};
    QtDialogs dialogs;
    GuiDriver driver;
    auto type = [](ModalWindow& w) {
        w.type("Control_01", "Иванов");
        w.click("But1");
    };
    driver.onModal("WinInPut", type);
    const auto record = dialogs.inputRecord(r);
    // Registered only after inputRecord returned, which is possible because each dialog call
    // blocks until its window is answered.
    driver.onModal("InputForm", type);
    const auto form = dialogs.inputForm(f);
    driver.finish();
    ASSERT_TRUE(record && form);
    EXPECT_EQ((*record)[0], InputValue(std::string("Иванов")));
    EXPECT_EQ((*form)[0], FormValue(std::string("Иванов")));
}

// A masked box keeps its caret at the end, where the mask takes nothing; the driver types it from
// the first position, over what it holds.
TEST(ModalDriver, TypesIntoMaskedBoxes) {
    auto row = [](InputValue value, InputFormat format) {
        InputRow r;
        r.label = "L";
        r.value = std::move(value);
        r.format = std::move(format);
        return r;
    };
    InputRecordRequest r;
    r.title = "t";
    // Two date boxes, one empty and one holding a date, and two "999-99" masked boxes, one empty
    // and one holding "111-11".
    r.rows = {row(dbf::Date{}, 0), row(dbf::Date{2020, 1, 1}, 0),
              row(std::string(), std::string("999-99")),
              row(std::string("111-11"), std::string("999-99"))};
    QtDialogs dialogs;
    GuiDriver driver;
    driver.onModal("WinInPut", [](ModalWindow& w) {
        w.type("Control_01", "15.03.2024");
        // Digits alone fill the date, since the mask supplies the dots; they overwrite 01.01.2020
        // from the first position.
        w.type("Control_02", "28022021");  // the dots are the mask's own
        w.type("Control_03", "12345");
        // Overwriting "111-11" from its start, the mask skips the '-', so "987" leaves "987-11".
        w.type("Control_04", "987");
        // Five digits into the empty mask give "123-45".
        EXPECT_EQ(w.get<QLineEdit>("Control_03")->text(), "123-45");
        w.click("But1");
    });
    const auto result = dialogs.inputRecord(r);
    driver.finish();
    ASSERT_TRUE(result);
    const std::vector<InputValue> want = {dbf::Date{2024, 3, 15}, dbf::Date{2021, 2, 28},
                                          std::string("123-45"), std::string("987-11")};
    EXPECT_EQ(*result, want);
}

// A box shown during a long operation has the normal cursor; the busy one comes back after it.
TEST(BusyCursor, GivesWayToEveryBoxAndEndsWithItsScope) {
    // seen records the override cursor each box shows. The five handlers answer the boxes in the
    // order they are opened below.
    QtDialogs dialogs;
    GuiDriver driver;
    std::vector<Qt::CursorShape> seen;
    auto note = [&](ModalWindow& w, const char* button) {
        seen.push_back(test::overrideCursorShape());
        w.click(QString::fromLatin1(button));
    };
    driver.onModal("StopBox", [&](ModalWindow& w) { note(w, "Ok"); });
    driver.onModal("YesNoBox", [&](ModalWindow& w) { note(w, "Yes"); });
    driver.onModal("WinMsg", [&](ModalWindow& w) { note(w, "But1"); });
    driver.onModal("WinInPut", [&](ModalWindow& w) { note(w, "But2"); });
    driver.onModal("StopBox", [&](ModalWindow& w) { note(w, "Ok"); });
    {
        BusyCursor busy;
        // Inside the scope the override is the wait cursor, both before and after each box.
        EXPECT_EQ(test::overrideCursorShape(), Qt::WaitCursor);
        dialogs.stop("", "text");
        EXPECT_EQ(test::overrideCursorShape(), Qt::WaitCursor);
        dialogs.yesNo("", "question");
        dialogs.msgMy(MessageBoxRequest{"", "x", std::nullopt, 1});
        dialogs.inputRecord(passwordRequest());
        EXPECT_EQ(test::overrideCursorShape(), Qt::WaitCursor);
    }
    // After the scope the helper reports BitmapCursor, and the last stop box, opened without a
    // busy cursor, is expected to see that same shape.
    EXPECT_EQ(test::overrideCursorShape(), Qt::BitmapCursor);
    // Without a busy cursor a box leaves the cursor alone.
    dialogs.stop("", "text");
    driver.finish();
    // All four boxes shown under the busy cursor see the arrow, whatever box kind they are.
    const std::vector<Qt::CursorShape> want = {Qt::ArrowCursor, Qt::ArrowCursor, Qt::ArrowCursor,
                                               Qt::ArrowCursor, Qt::BitmapCursor};
    EXPECT_EQ(seen, want);
}

// The file dialog names kinds and dates in Russian, whatever the system's locale says.
// Every file dialog shows its columns whole: long names, the kinds and the dates, the captions.
TEST(FileDialog, EveryFileDialogShowsItsColumnsWhole) {
    // The long folder and file names make the name column's width testable; the .qvt file gives a
    // file with an extension.
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "Архивные копии бухгалтерии за прошлый год");
    std::ofstream(dir.path() / "Резервная копия рабочего места от 17 декабря 2026 года.qvt") << "x";
    struct Case {
        const char* name;
        std::function<std::optional<std::filesystem::path>(QtDialogs&, const FileRequest&)> run;
    };
    const Case cases[] = {
        {"OpenFileDialog", [](QtDialogs& d, const FileRequest& r) { return d.openFile(r); }},
        {"SaveFileDialog", [](QtDialogs& d, const FileRequest& r) { return d.saveFile(r); }},
        {"FolderDialog", [](QtDialogs& d, const FileRequest& r) { return d.chooseFolder(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        GuiDriver driver;
        // The three dialog kinds are told apart by their window names and share one check.
        driver.onModal(QString::fromLatin1(c.name), [&](ModalWindow& w) {
            auto* view = w.window().findChild<QTreeView*>("treeView");
            ASSERT_NE(view, nullptr);
            // The folder is read in the background; its columns are set once it is.
            EXPECT_TRUE(test::waitUntil([&] {
                QCoreApplication::processEvents();
                return view->model()->rowCount(view->rootIndex()) > 0 &&
                       view->header()->sectionSize(0) >
                           view->fontMetrics().horizontalAdvance("Архивные копии бухгалтерии");
            }));
            test::expectNothingCut(w.window());
            // Closing the window without choosing makes each dialog call return no path.
            w.window().close();
        });
        FileRequest request;
        request.title = "Файл";
        request.startFolder = dir.path();
        EXPECT_FALSE(c.run(dialogs, request));
        driver.finish();
    }
}

TEST(FileDialog, KindsAndDatesInRussian) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "Архив");
    std::ofstream(dir.path() / "copy.qvt") << "x";
    std::ofstream(dir.path() / "README") << "x";
    // Every entry gets the same access and modification time, 07.03.2025 09:05, taken as local
    // time, so all three rows expect the same date text.
    const auto when = QDateTime(QDate(2025, 3, 7), QTime(9, 5));
    for (const char* name : {"Архив", "copy.qvt", "README"}) {
        const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(utime((dir.path() / name).c_str(), &times), 0) << name;
    }
    QtDialogs dialogs;
    GuiDriver driver;
    driver.onModal("OpenFileDialog", [&](ModalWindow& w) {
        auto* view = w.window().findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        // Finds the named entry among the root's rows and returns its kind (column 2) and date
        // (column 3). It returns an empty list when no row matches, as before the listing arrives.
        auto row = [&](const QString& name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                const QModelIndex i = model->index(r, 0, root);
                if (i.data().toString() == name) {
                    return QStringList{i.siblingAtColumn(2).data().toString(),
                                       i.siblingAtColumn(3).data().toString()};
                }
            }
            return QStringList{};
        };
        // A folder, a file with an extension and a file without one each get a different kind
        // text.
        EXPECT_EQ_SOON(row("Архив"), (QStringList{"Папка", "07.03.2025 09:05"}));
        EXPECT_EQ(row("copy.qvt"), (QStringList{"Файл qvt", "07.03.2025 09:05"}));
        EXPECT_EQ(row("README"), (QStringList{"Файл", "07.03.2025 09:05"}));
        w.window().close();
    });
    FileRequest request;
    request.title = "Файл";
    request.startFolder = dir.path();
    EXPECT_FALSE(dialogs.openFile(request));
    driver.finish();
}

}  // namespace
}  // namespace kvq::ui

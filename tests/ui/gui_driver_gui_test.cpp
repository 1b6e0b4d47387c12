// The window tests' driver itself: a box nobody answers fails the test within its bounded wait
// and is closed, so the code that opened it returns instead of waiting for ever.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::ui {
namespace {

using test::GuiDriver;
using test::ModalWindow;

// The failures a piece of a test reported, kept from the test itself.
class Failures {
  public:
    Failures()
        : reporter_(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                    &results_) {}
    std::vector<std::string> messages() const {
        std::vector<std::string> all;
        for (int i = 0; i < results_.size(); ++i)
            all.push_back(results_.GetTestPartResult(i).message());
        return all;
    }

  private:
    ::testing::TestPartResultArray results_;
    ::testing::ScopedFakeTestPartResultReporter reporter_;
};

bool anyHas(const std::vector<std::string>& messages, const std::string& part) {
    for (const std::string& m : messages) {
        if (m.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// A save that runs twice: its box, then a second one that no step expects.
void saveTwice(QtDialogs& dialogs) {
    dialogs.information("Kestrova-VQ", "Данные сохранены в базе");
    dialogs.information("Kestrova-VQ", "Второй раз");
}

TEST(GuiDriver, SecondBoxNoStepWaitsForFailsAndIsClosed) {
    QtDialogs dialogs;
    std::vector<std::string> messages;
    {
        Failures failures;
        GuiDriver driver;
        driver.onModal("InformationBox", [](ModalWindow& w) { w.click("Ok"); });
        saveTwice(dialogs);  // returns: the second box was closed by the driver
        driver.finish();
        messages = failures.messages();
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(anyHas(messages,
                       "\"InformationBox\" (caption \"Kestrova-VQ\", text \"Второй раз\")"
                       " opened with no step waiting for it"));
    EXPECT_TRUE(anyHas(messages, "1 modal window(s) no step took"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(GuiDriver, BoxLeftOpenByItsStepFailsAndIsClosed) {
    QtDialogs dialogs;
    std::vector<std::string> messages;
    {
        Failures failures;
        GuiDriver driver(500);
        driver.onModal("InformationBox", [](ModalWindow&) {});  // answers nothing
        dialogs.information("Kestrova-VQ", "Данные сохранены в базе");
        driver.finish();
        messages = failures.messages();
    }
    EXPECT_TRUE(anyHas(messages, "text \"Данные сохранены в базе\") is still open after its step"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(GuiDriver, BoxBeforeTheStepsWindowFailsAtOnce) {
    QtDialogs dialogs;
    std::vector<std::string> messages;
    {
        Failures failures;
        GuiDriver driver(60000);  // the failure does not wait for this
        driver.onModal("YesNoBox", [](ModalWindow& w) { w.click("Yes"); });
        dialogs.information("Kestrova-VQ", "Не тот");
        driver.finish();
        messages = failures.messages();
    }
    EXPECT_TRUE(anyHas(messages,
                       "opened with no step waiting for it; the next step waits for "
                       "\"YesNoBox\"; closed"));
    EXPECT_TRUE(anyHas(messages, "step for \"YesNoBox\" never ran"));
}

// The test's own modal window, open before the driver, is not a box nobody answers: the event
// loop may run while the action that opens the step's box is still on its way.
TEST(GuiDriver, TheTestsOwnModalWindowIsNoUnexpectedBox) {
    QtDialogs dialogs;
    QWidget own;
    own.setObjectName("OwnWindow");
    own.setWindowModality(Qt::ApplicationModal);
    own.show();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeModalWidget() == &own; }));
    std::vector<std::string> messages;
    {
        Failures failures;
        GuiDriver driver;
        driver.onModal("InformationBox", [](ModalWindow& w) { w.click("Ok"); });
        test::waitUntil([] { return false; }, 300);  // polls while only the own window is up
        dialogs.information("Kestrova-VQ", "Данные сохранены в базе");
        driver.finish();
        messages = failures.messages();
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    own.close();
}

// A step acts only on the active window with the focus inside it, where a key would go.
TEST(GuiDriver, StepRunsOnceItsWindowHasTheFocus) {
    QtDialogs dialogs;
    QWidget main;
    main.show();
    GuiDriver driver;
    driver.onModal("InformationBox", [](ModalWindow& w) {
        EXPECT_EQ(QApplication::activeWindow(), &w.window());
        ASSERT_TRUE(w.focused());
        EXPECT_EQ(w.focused()->objectName(), "Ok");
        w.press(Qt::Key_Return);
    });
    dialogs.information("Kestrova-VQ", "Данные сохранены в базе");
    driver.finish();
}

// Under load a box is shown before it is the active window: the focus still rests on the button
// of the window behind it. The step waits until the box has the focus, so that a key sent where
// the focus is reaches the box, never the button behind it a second time.
TEST(GuiDriver, StepWaitsWhileTheFocusIsStillBehindTheBox) {
    QWidget card;
    card.setObjectName("WinKart");
    auto* save = new QPushButton("Сохранить", &card);
    save->setObjectName("ButSave");
    save->setAutoDefault(true);  // Enter presses it, as in a dialog
    int saves = 0;
    QObject::connect(save, &QPushButton::clicked, [&] { ++saves; });
    ASSERT_TRUE(test::activate(card));
    save->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == save; }));
    QMessageBox box(QMessageBox::Information, "Kestrova-VQ", "Данные сохранены в базе",
                    QMessageBox::Ok, &card);
    box.setObjectName("InformationBox");
    GuiDriver driver(15000);
    // The box up, the application is told the card is still the active window, as when the
    // window manager has not yet moved the focus; it moves it a moment after the step is queued.
    QTimer::singleShot(0, &box, [&] {
        const bool behind =
            test::waitUntil([&] { return QApplication::activeWindow() == &box; }) && [&] {
                QApplication::setActiveWindow(&card);
                return test::waitUntil([&] { return QApplication::focusWidget() == save; });
            }();
        if (!behind) {
            ADD_FAILURE() << "the focus did not stay behind the box";
            box.done(QDialog::Rejected);
            return;
        }
        driver.onModal("InformationBox", [&box](ModalWindow&) {
            // The key goes where a user's key would; with the gate broken that is the card.
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr || target->window() != &box) {
                ADD_FAILURE() << "the step ran while the focus was outside its box";
            }
            if (target != nullptr) {
                QTest::keyClick(target, Qt::Key_Return);
            }
        });
        QTimer::singleShot(300, &box, [&] { QApplication::setActiveWindow(&box); });
    });
    box.exec();
    driver.finish();
    EXPECT_EQ(saves, 0);
}

}  // namespace
}  // namespace kvq::ui

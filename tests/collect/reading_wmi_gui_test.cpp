/*
 * Checks the reading window that collect::READCOMP shows while it fills a card, using real Qt
 * widgets. ObservedLocator answers from fixture objects. Every ExecQuery first hands the queried
 * class to onQuery, so a test can inspect the window or press its buttons between two steps of the
 * reading. Card builds a Context and CardState with scripted dialogs, a registry holding one
 * program and a fixed network. The workstation tests call READCOMP directly. The portable tests
 * script the modal window through a GuiDriver that is set up before READCOMP and finished after
 * it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "collect/gui/WinWMI.h"
#include "platform/sysinfo/Fixture.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/ImageChecks.h"
#include "support/LayoutChecks.h"
#include "support/ScriptedDialogs.h"

using namespace kvq;

namespace {

// Fixture answers for every connection. Manufacturer is expected in hardware row 0 and the
// processor name in row 3.
constexpr const char* kObjects = R"(
[Win32_ComputerSystem]
Manufacturer = "Maker"
[Win32_Processor]
Name = "CPU A"
[Win32_OperatingSystem]
Caption = "OS"
OSArchitecture = "64-bit"
)";

// Answers from the fixture and lets the test act while a query runs (as the user would
// between two steps of the reading).
class ObservedLocator : public sysinfo::Locator {
  public:
    // Receives the class name taken from the query text before the query runs; an exception thrown
    // here leaves ExecQuery before the fixture is asked, which the failure test relies on.
    std::function<void(const std::string& cls)> onQuery;
    // Counts ConnectServer calls, so a test can tell that nothing connected before the press and
    // that only one reading connected.
    int connections = 0;

    std::unique_ptr<sysinfo::Service> ConnectServer(const std::string& computer) override {
        ++connections;
        // The wrapper holds a reference to its locator, so the locator must outlive every service
        // it returns.
        struct Service : sysinfo::Service {
            ObservedLocator& owner;
            std::unique_ptr<sysinfo::Service> inner;
            Service(ObservedLocator& o, std::unique_ptr<sysinfo::Service> s)
                : owner(o), inner(std::move(s)) {}
            // The callback runs before the inner query, so what it sees in the window is the state
            // just before that step's data is read.
            std::vector<sysinfo::Object> ExecQuery(std::string_view q) override {
                if (owner.onQuery) {
                    owner.onQuery(sysinfo::queryClass(q));
                }
                return inner->ExecQuery(q);
            }
        };
        return std::make_unique<Service>(*this, fixture_.ConnectServer(computer));
    }

  private:
    sysinfo::FixtureLocator fixture_ = sysinfo::FixtureLocator::fromText(kObjects);
};

struct Card {
    Context ctx;
    CardState state;
    ObservedLocator* locator = nullptr;

    // Row counts of 14 and 10 give the last system row index 9, where the resolved address is
    // expected.
    explicit Card(kvq::AppType appType) {
        ctx.APPTYPE = appType;
        ctx.COMPNAME = "PC17";
        ctx.dialogs = std::make_unique<test::ScriptedDialogs>();
        state.ACOMPDATA.assign(14, CardRow{});
        state.ACOMPOS.assign(10, CardRow{});
        auto l = std::make_unique<ObservedLocator>();
        // The raw pointer is taken before ownership moves into ctx.wmi; it stays valid as long as
        // the Card does.
        locator = l.get();
        ctx.wmi = std::move(l);
        // One uninstall key, so a finished reading lists exactly one program, "Prog 1.0".
        ctx.registry = std::make_unique<registry::Registry>(
            registry::fixtureRegistry("[HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninsta"
                                      "ll\\a]\n\"DisplayName\" = \"Prog 1.0\"\n"
                                      "\"InstallLocation\" = \"/\"\n"));
        auto n = std::make_unique<net::FixedNetwork>();
        n->name = "pc17";
        n->resolved = {{10, 0, 0, 5}};
        ctx.network = std::move(n);
        ctx.machineRoot = "/";
        // A leftover program entry: a finished reading replaces it, and the cancel test expects it
        // gone even when nothing was read.
        state.ASOFT.push_back({"From an earlier card", "", "", "", ""});
    }
};

QWidget* readingWindow() {
    return test::GuiDriver::activeModal("WinWMI");
}

// Returns null when the reading window isn't the active modal or has no such child, so callers
// check before use.
template <class T>
T* control(const char* name) {
    QWidget* w = readingWindow();
    return w ? w->findChild<T*>(name) : nullptr;
}

}  // namespace

TEST(WinWmi, WorkstationReadsAtOnceWithTheBarBeforeEachStep) {
    Card card(kvq::AppType::Workstation);
    std::vector<int> bar;  // the bar's value as each query runs
    QWidget* shown = nullptr;
    // Checks the layout only on the first query: size, caption, bar maximum 16, no continue
    // button, four frame labels and one image.
    card.locator->onQuery = [&](const std::string&) {
        auto* b = control<QProgressBar>("pgsWMI");
        bar.push_back(b ? b->value() : -1);
        if (!shown) {
            shown = readingWindow();
            ASSERT_TRUE(shown);
            EXPECT_EQ_SOON(shown->size(), QSize(300, 90));
            auto* l = shown->findChild<QLabel*>("lbl1");
            ASSERT_TRUE(l);
            EXPECT_EQ(l->text(), "Kestrova-VQ - Считывание данных...");
            EXPECT_EQ(b->maximum(), 16);
            EXPECT_FALSE(shown->findChild<QPushButton*>("ButSave"));
            for (const char* frame : {"lblB1", "lblB2", "lblB3", "lblB4"}) {
                EXPECT_TRUE(shown->findChild<QLabel*>(frame)) << frame;
            }
            EXPECT_EQ(test::expectImagesOf(*shown), 1);  // its picture
        }
    };
    EXPECT_TRUE(collect::READCOMP(card.ctx, card.state));
    // The bar is set before each of 16 queries, and two queries share step 15. Step 16 runs no
    // query, so it shows up only in the portable test's stepStarted list.
    EXPECT_EQ(bar, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}));
    EXPECT_EQ(card.state.ACOMPDATA[0].value, "Maker");
    EXPECT_EQ(card.state.ACOMPOS[9].value, "10.0.0.5");
    ASSERT_EQ(card.state.ASOFT.size(), 1u);
    EXPECT_EQ(card.state.ASOFT[0].name, "Prog 1.0");
    EXPECT_SOON(!readingWindow());
}

// A portable reading waits until ButSave is pressed. The second click inside the BaseBoard query
// must start nothing: one connection, and the processor text appended once.
TEST(WinWmi, PortableWaitsForContinueAndReadsOnce) {
    Card card(kvq::AppType::Portable);
    std::vector<int> steps;
    card.locator->onQuery = [&](const std::string& cls) {
        if (cls == "Win32_BaseBoard") {
            // A second press while the reading runs starts nothing.
            QTest::mouseClick(control<QPushButton>("ButSave"), Qt::LeftButton);
        }
    };
    test::GuiDriver driver;
    driver.onModal("WinWMI", [&](test::ModalWindow& w) {
        test::expectNothingCut(w.window());
        EXPECT_EQ_SOON(w.window().size(), QSize(400, 250));
        EXPECT_EQ(w.get<QLabel>("lbl2")->text(), "Компьютер - PC17");
        EXPECT_EQ(w.get<QLabel>("LblVer")->text(),
                  "Версия " + QString::fromStdString(card.ctx.CVER));
        EXPECT_EQ(w.get<QProgressBar>("pgsWMI")->value(), 0);
        EXPECT_EQ(card.locator->connections, 0);         // nothing read before the press
        EXPECT_EQ(test::expectImagesOf(w.window()), 2);  // the images of both buttons
        auto* bar = w.get<QProgressBar>("pgsWMI");
        // Records the bar at each stepStarted signal, which also fires for step 16, where no query
        // runs.
        QObject::connect(static_cast<collect::WinWMI*>(&w.window()), &collect::WinWMI::stepStarted,
                         [&steps, bar](int) { steps.push_back(bar->value()); });
        w.click("ButSave");
    });
    EXPECT_TRUE(collect::READCOMP(card.ctx, card.state));
    driver.finish();
    EXPECT_EQ(card.locator->connections, 1);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 16}));
    EXPECT_EQ(card.state.ACOMPDATA[3].value, " CPU A ");  // appended once
    EXPECT_EQ(card.state.ASOFT.size(), 1u);
}

TEST(WinWmi, PortableCancel) {
    struct Case {
        const char* what;
        const char* pressDuring;  // nullptr: before the reading
    };
    for (const auto& c :
         {Case{"before reading", nullptr}, Case{"during reading", "Win32_Processor"}}) {
        Card card(kvq::AppType::Portable);
        std::vector<std::string> queried;
        card.locator->onQuery = [&](const std::string& cls) {
            queried.push_back(cls);
            // Presses Close from inside the Processor query, while the reading is under way.
            if (c.pressDuring && cls == c.pressDuring) {
                QTest::mouseClick(control<QPushButton>("ButClose"), Qt::LeftButton);
            }
        };
        test::GuiDriver driver;
        driver.onModal("WinWMI", [&](test::ModalWindow& w) {
            w.click(c.pressDuring ? "ButSave" : "ButClose");
        });
        // READCOMP returns false whenever the window is closed, whether before or during the
        // reading.
        EXPECT_FALSE(collect::READCOMP(card.ctx, card.state)) << c.what;
        driver.finish();
        EXPECT_SOON(!readingWindow()) << c.what;
        EXPECT_TRUE(card.state.ASOFT.empty()) << c.what;
        if (c.pressDuring) {
            // The reading stops at the next step.
            EXPECT_EQ(queried.back(), c.pressDuring) << c.what;
        } else {
            EXPECT_TRUE(queried.empty());
            // Nothing was queried, yet the first row holds the single-space blank.
            EXPECT_EQ(card.state.ACOMPDATA[0].value, " ");
        }
    }
}

TEST(WinWmi, QueryFailureIsRethrownAfterTheWindowClosed) {
    Card card(kvq::AppType::Workstation);
    // A throw from the callback stands for a failing BIOS query. READCOMP still lets the window
    // close, then the error reaches the caller.
    card.locator->onQuery = [](const std::string& cls) {
        if (cls == "Win32_BIOS") {
            throw sysinfo::Error("Invalid class");
        }
    };
    EXPECT_THROW(collect::READCOMP(card.ctx, card.state), sysinfo::Error);
    EXPECT_SOON(!readingWindow());
}

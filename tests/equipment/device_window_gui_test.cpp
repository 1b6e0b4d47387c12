// The device window, its form and its filter, driven from the main window's menu as a user
// would; the tables are checked afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include "EquipmentFixture.h"
#include "SourcePaths.h"
#include "app/Actions.h"
#include "register/ComputerList.h"
#include "register/gui/MainWin.h"
#include "shared/Files.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "support/ShownText.h"

namespace kvq::equipment {
namespace {

// Each test builds two devices over the fixture's reference lists and opens the main window on
// them. It then reaches the device window through the main menu, with a handler for each modal
// window set on a GuiDriver before the action that opens it; the tables are read after the driver
// finishes.
class DeviceWindowTest : public ::testing::Test {
  protected:
    // Device 1 is a printer (LaserJet 1, P-1) in cabinet 0001, on computer c4000000002, with its
    // mark set. Device 2 is a monitor (Samsung 19, M-1) in cabinet 0002 with no computer. Names
    // sort the other way round from codes, so each order check tells name order from code order.
    void SetUp() override {
        ws.open();
        ws.addReferenceLists();
        ws.addComputers();
        ws.addDevice({"d4000000001", "0001", "0001", "P-1", "0001", "0001", "c4000000002",
                      dbf::Date{2023, 1, 2}, 1, "у окна"});
        ws.addDevice({"d4000000002", "0002", "0002", "M-1", "0002", "0002", "",
                      dbf::Date{2022, 6, 30}, 0, "второй"});
        ws.close();
        main = std::make_unique<reg::MainWin>(ws.ctx, makeMainActions());
        main->show();
        ASSERT_TRUE(main->ENTERAPP(""));
        // The current computer of the main list is the second one.
        main->selectRecord(2);
        ASSERT_EQ(ws.ctx.db.table("COMP").recno(), 2u);
    }
    void TearDown() override {
        // The main window works on ws.ctx, so it is destroyed before the workstation closes its
        // tables.
        main.reset();
        ws.close();
    }

    void openDeviceWindow() {
        // Found by object name with its caption checked, so a renamed item fails here rather than
        // by the device window never opening.
        QAction* item = main->findChild<QAction*>("Men41");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), "Дополнительное оборудование и оргтехника");
        item->trigger();
    }

    // Display text of column c for every row of the list's model, in the order the list shows
    // them.
    static QStringList column(QTableView* list, int c) {
        QStringList r;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            r << list->model()->index(i, c).data().toString();
        }
        return r;
    }
    static void clickRow(QTableView* list, int row, bool twice = false) {
        // The centre of the row's inventory cell; the double click follows a single click as a
        // user's would, and in these tests a double click sets the device's mark.
        const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice) {
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
    }
    // Actions are triggered directly, so these steps do not depend on where the toolbar places its
    // buttons.
    static void trigger(test::ModalWindow& w, const char* name) {
        QAction* a = w.window().findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    test::EquipmentWorkstation ws;
    std::unique_ptr<reg::MainWin> main;
};

TEST_F(DeviceWindowTest, ShowsTheDevicesAndAddsOneThroughTheForm) {
    test::GuiDriver driver(15000);
    driver.onModal("WinDev", [&](test::ModalWindow& w) {
        test::expectNothingCut(w.window());
        EXPECT_EQ_SOON(w.window().size(), QSize(1200, 680));
        // Equal minimum and maximum sizes: the window cannot be resized.
        EXPECT_EQ(w.window().minimumSize(), w.window().maximumSize());
        EXPECT_EQ(w.window().windowTitle(), "Kestrova-VQ");
        EXPECT_EQ(w.get<QLabel>("lblTit1")->text(),
                  QString(20, ' ') + "Дополнительное оборудование и оргтехника");
        EXPECT_EQ(w.get<QLabel>("lblDescr1")->text(), "  Примечание");
        auto* bar = w.get<QToolBar>("ToolBar_1");
        ASSERT_NE(bar, nullptr);
        // Each row holds the action's object name, its caption and its tooltip; an empty tooltip
        // means none may be shown at all.
        const char* buttons[][3] = {{"tBar1", "Добавить", "Добавить новое оборудование"},
                                    {"tbar2", "Открыть", "Редактировать данные оборудования"},
                                    {"tbar3", "Удалить", "Удалить оборудование из базы"},
                                    {"tbar4", "Фильтр", ""},
                                    {"tbar5", "Документ", "Документы раздела"}};
        for (const auto& [name, caption, tip] : buttons) {
            auto* a = w.window().findChild<QAction*>(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->text(), QString::fromUtf8(caption));
            if (*tip != '\0') {
                EXPECT_EQ(a->toolTip(), QString::fromUtf8(tip)) << name;
            } else {
                // No tooltip, not even the caption a tool button shows by default.
                QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), QPoint(5, 5));
                // The help event goes to the tool button itself, the widget that would answer it
                // with a tooltip.
                QApplication::sendEvent(bar->widgetForAction(a), &help);
                EXPECT_FALSE(QToolTip::isVisible()) << name;
            }
            EXPECT_EQ(bar->widgetForAction(a)->size(), QSize(100, 28)) << name;
        }
        const char* items[][2] = {{"MI1", "Реестр дополнительного оборудования "},
                                  {"MI2", "Реестр дополнительного оборудования по типам"},
                                  {"MI3", "Наклейки на дополнительное оборудование"}};
        for (const auto& [name, text] : items) {
            auto* a = w.window().findChild<QAction*>(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->text(), QString::fromUtf8(text));
        }

        auto* list = w.get<QTableView>("brwDev");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->height(), 555);
        const QHeaderView* header = list->horizontalHeader();
        // Seven columns: mark, inventory number, type with model, cabinet, person, installation
        // date and use.
        const int widths[] = {20, 100, 300, 200, 250, 120, 150};
        QStringList headers;
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(header->sectionSize(c), widths[c]) << c;
            headers << list->model()->headerData(c, Qt::Horizontal).toString();
        }
        EXPECT_EQ(headers, (QStringList{"", "Инв.№", "Тип наименование (модель)", "Кабинет",
                                        "Ответственный", "Дата установки", "Использование"}));
        // Column 2 joins type name and model name; column 6 tells a device on a computer (device
        // 1) from a standalone one (device 2).
        EXPECT_EQ(column(list, 2), (QStringList{"Принтер LaserJet 1", "Монитор Samsung 19"}));
        EXPECT_EQ(column(list, 6), (QStringList{"C компьютером", "Автономно"}));
        EXPECT_EQ(list->model()->index(0, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignCenter);
        // The opening cleared the mark of device 1; a double click sets it again.
        EXPECT_EQ(ws.countWhere("DOPO", "M_", "1"), 0u);
        // The footer shows the comment of the current device, device 1 when the window opens.
        EXPECT_EQ(w.get<QLabel>("lblDescr")->text(), "у окна");
        // A double click on row 1 makes the monitor current and marks it, so exactly one record
        // has M_ = 1 afterwards.
        clickRow(list, 1, true);
        EXPECT_EQ(w.get<QLabel>("lblDescr")->text(), "второй");
        EXPECT_EQ(ws.ctx.db.table("DOPO").recno(), 2u);
        EXPECT_EQ(ws.countWhere("DOPO", "M_", "1"), 1u);
        ws.ctx.db.table("DOPO").go(2);
        // The mark shows as an icon in column 0 of the marked row.
        EXPECT_FALSE(list->model()->index(1, 0).data(Qt::DecorationRole).isNull());

        // A header click orders by inventory number.
        QHeaderView* h = list->horizontalHeader();
        // The click lands 10 pixels into section 1, the inventory column; M-1 then comes before
        // P-1, the reverse of record order.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
        EXPECT_EQ(column(list, 1), (QStringList{"M-1", "P-1"}));

        // The form's handler must be set before tBar1 is triggered; the list is checked once the
        // trigger returns.
        driver.onModal("WinDEdit", [&](test::ModalWindow& f) {
            test::expectNothingCut(f.window());
            EXPECT_EQ(f.window().windowTitle(), "Дополнительное оборудование ");
            EXPECT_EQ_SOON(f.window().size(), QSize(500, 370));
            // A new device starts on the first type by name, Монитор (code 0002), and its only
            // model.
            EXPECT_EQ(f.get<QComboBox>("cboTO")->currentText(), "Монитор");
            EXPECT_EQ(f.get<QComboBox>("cboMO")->currentText(), "Samsung 19");
            EXPECT_EQ(f.get<QLineEdit>("txtDATE")->text(), "14.02.2024");
            EXPECT_EQ(f.get<QLabel>("lblCO")->text(), "В составе компьютера");
            EXPECT_EQ(f.find("txtIN")->geometry().topLeft(), QPoint(170, 140));
            EXPECT_EQ(f.find("ButOk")->geometry().topLeft(), QPoint(250, 300));
            EXPECT_EQ(f.find("ButCancel")->geometry().topLeft(), QPoint(360, 300));
            // Without an inventory number: refused, the form stays.
            f.click("ButOk");
            EXPECT_EQ(ws.dialogs->boxes.back(),
                      (test::RecordedBox{"stop", "Kestrova-VQ", "Отсутствует инвентарный номер"}));
            EXPECT_SOON(f.window().isVisible());
            // Another type: its models in model table order.
            auto* type = f.get<QComboBox>("cboTO");
            type->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it
            // is emitted by hand to load the printer's models.
            emit type->activated(1);
            auto* model = f.get<QComboBox>("cboMO");
            // The printer's models come in model table order, LaserJet 1 (0001) then Epson 2
            // (0003), not by name; index 1 is stored below as ID_M 0003.
            ASSERT_EQ(model->count(), 2);
            EXPECT_EQ(model->itemText(0), "LaserJet 1");
            EXPECT_EQ(model->itemText(1), "Epson 2");
            model->setCurrentIndex(1);
            // Index 1 of the computer box is saved as ID_COMP c4000000001.
            f.get<QComboBox>("cboCO")->setCurrentIndex(1);
            // An impossible date is refused as well.
            f.type("txtDATE", "31.02.2024");
            f.type("txtIN", "Нов-1");
            f.click("ButOk");
            EXPECT_EQ(ws.dialogs->boxes.back().text,
                      "Неверная дата установки. Введите дату в виде дд.мм.гггг.");
            f.type("txtDATE", "01.02.2024");
            f.click("ButOk");
        });
        trigger(w, "tBar1");
        // The header's order holds after the add: Нов-1 sorts after the Latin inventory numbers
        // and becomes current as row 2.
        EXPECT_EQ(column(list, 1), (QStringList{"M-1", "P-1", "Нов-1"}));
        EXPECT_EQ(list->currentIndex().row(), 2);
        w.window().close();
    });
    openDeviceWindow();
    driver.finish();

    auto& dopo = ws.ctx.db.table("DOPO");
    // The new device is appended as record 3 with the chosen type, model, computer and date, and
    // an 11-character ID_DEV like the fixture's.
    ASSERT_EQ(dopo.recCount(), 3u);
    dopo.go(3);
    EXPECT_EQ(dopo.getTrimmed("INV_N"), "Нов-1");
    EXPECT_EQ(dopo.getTrimmed("ID_T"), "0001");
    EXPECT_EQ(dopo.getTrimmed("ID_M"), "0003");
    EXPECT_EQ(dopo.getTrimmed("ID_COMP"), "c4000000001");
    EXPECT_EQ(dopo.getDate("DATE_"), (dbf::Date{2024, 2, 1}));
    EXPECT_EQ(dopo.getTrimmed("ID_DEV").size(), 11u);
    // Closed: COMP is current again on the computer it stood on.
    EXPECT_EQ(ws.ctx.db.current().alias(), "COMP");
    EXPECT_EQ(ws.ctx.db.table("COMP").recno(), 2u);
    EXPECT_FALSE(dopo.hasFilter());
}

// A comment is shown as it is written, in the main window's status bar and in the device
// window's footer.
TEST_F(DeviceWindowTest, CommentsAreShownAsTheyAreWritten) {
    // Markup, an entity, a bare angle bracket and quotes: each must be shown as written, not read
    // as rich text.
    const std::string comment = "Коммент <b>жирный</b> &amp; < \"x\"";
    ws.ctx.db.table("COMP").go(2);
    ws.ctx.db.table("COMP").set("COMNT_", comment);
    ws.ctx.db.table("DOPO").go(1);
    ws.ctx.db.table("DOPO").set("COMNT_", comment);
    // Refreshing and moving away and back makes the status bar show record 2's comment afresh.
    main->refreshList();
    main->selectRecord(1);
    main->selectRecord(2);
    auto* status = main->findChild<QLabel*>("StatusItem1");
    ASSERT_TRUE(status);
    // The status text is the list's own comment text for record 2, and the raw comment must appear
    // inside it.
    EXPECT_EQ(test::shownText(*status),
              QString::fromStdString(reg::ComputerList(ws.ctx).commentOf(2)));
    EXPECT_TRUE(test::shownText(*status).contains(QString::fromStdString(comment)));
    test::GuiDriver driver;
    driver.onModal("WinDev", [&](test::ModalWindow& w) {
        auto* footer = w.get<QLabel>("lblDescr");
        ASSERT_TRUE(footer);
        // The footer gets device 1's comment, the device current at opening.
        EXPECT_EQ(test::shownText(*footer), QString::fromStdString(comment));
        w.window().close();
    });
    openDeviceWindow();
    driver.finish();
}

TEST_F(DeviceWindowTest, DocumentMenuMakesRegistersAndLabels) {
    // The label sheet is made from lbldev.rtf in PATHBLANK, so the source copy of that blank is
    // put there first.
    std::filesystem::copy_file(std::filesystem::path(KVQ_SOURCE_DIR) / "resources/blank/lbldev.rtf",
                               ws.ctx.PATHBLANK / "lbldev.rtf");
    test::GuiDriver driver(15000);
    driver.onModal("WinDev", [&](test::ModalWindow& w) {
        auto* list = w.get<QTableView>("brwDev");
        ASSERT_NE(list, nullptr);
        // "Документ" pops its menu up under the button.
        auto* bar = w.get<QToolBar>("ToolBar_1");
        QWidget* button = bar->widgetForAction(w.window().findChild<QAction*>("tbar5"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto* menu = w.window().findChild<QMenu*>("DocMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_SOON(menu->isVisible());
        // Three items plus a separator, which is the third action.
        EXPECT_EQ(menu->actions().size(), 4);  // three items and a separator
        EXPECT_TRUE(menu->actions()[2]->isSeparator());
        // Hidden so the triggers below do not run with the menu open.
        menu->hide();

        // The registers leave the list in record order.
        QHeaderView* h = list->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
        EXPECT_EQ(column(list, 1), (QStringList{"M-1", "P-1"}));
        // Running MI1's register returns the list to record order: P-1, M-1.
        trigger(w, "MI1");
        EXPECT_EQ(column(list, 1), (QStringList{"P-1", "M-1"}));
        trigger(w, "MI2");
        // Labels want a mark.
        trigger(w, "MI3");
        // Opening the window cleared every mark, so the first label request yields only this box.
        EXPECT_EQ(ws.dialogs->boxes.back().text, "Нет отмеченных позиций");
        // In record order row 1 is M-1; marking it puts M-1 into the labels.
        clickRow(list, 1, true);
        trigger(w, "MI3");
        w.window().close();
    });
    openDeviceWindow();
    driver.finish();
    const auto rpt = ws.ctx.PATHRPT;
    // One document for each item that produced output, in the order the items were triggered.
    EXPECT_EQ(ws.desktop->opened,
              (std::vector<desktop::RecordingDesktop::Opened>{
                  {rpt / "Реестр дополнительного оборудования.html", 5},
                  {rpt / "Реестр дополнительного оборудования по типам.html", 5},
                  {rpt / "lbldev.rtf", 5}}));
    EXPECT_NE(test::readFile(rpt / "lbldev.rtf").find("M-1"), std::string::npos);
}

TEST_F(DeviceWindowTest, FilterEditAndDelete) {
    test::GuiDriver driver(15000);
    driver.onModal("WinDev", [&](test::ModalWindow& w) {
        auto* list = w.get<QTableView>("brwDev");
        ASSERT_NE(list, nullptr);
        // Filter by type "Монитор".
        driver.onModal("WinFilt", [&](test::ModalWindow& f) {
            test::expectNothingCut(f.window());
            EXPECT_EQ_SOON(f.window().size(), QSize(410, 220));
            // The filter starts on cabinets; optObT moves the enabled box to types, which starts
            // on Монитор, first by name.
            EXPECT_TRUE(f.get<QComboBox>("cboCab")->isEnabled());
            EXPECT_FALSE(f.get<QComboBox>("cboObT")->isEnabled());
            f.click("optObT");
            EXPECT_FALSE(f.get<QComboBox>("cboCab")->isEnabled());
            EXPECT_TRUE(f.get<QComboBox>("cboObT")->isEnabled());
            EXPECT_EQ(f.get<QComboBox>("cboObT")->currentText(), "Монитор");
            f.click("ButOk");
        });
        trigger(w, "tbar4");
        EXPECT_EQ(column(list, 1), (QStringList{"M-1"}));
        // After the filter window closes, focus must return to the list.
        EXPECT_EQ_SOON(w.window().focusWidget(), list);  // the focus returns to the list

        // Edit the monitor: another cabinet clears its plan place.
        auto& dopo = ws.ctx.db.table("DOPO");
        // The monitor gets a plan place and supplier and comment texts longer than their fields
        // before it is edited.
        dopo.go(2);
        dopo.set("PICT_", std::string("PICT3"));
        dopo.set("PICT_HW", 64.0);
        const std::string longText(150, 'x');
        dopo.set("POST_", "Поставщик " + longText);
        dopo.set("COMNT_", "Примечание " + longText);
        driver.onModal("WinDEdit", [&](test::ModalWindow& f) {
            // An existing device's form title ends with its ID_DEV.
            EXPECT_EQ(f.window().windowTitle(), "Дополнительное оборудование d4000000002");
            // Long texts open at their start.
            for (const char* name : {"txtPost", "txtIN", "txtComnt"}) {
                // Cursor at 0 keeps the start of each long text in view.
                EXPECT_EQ(f.get<QLineEdit>(name)->cursorPosition(), 0) << name;
            }
            EXPECT_EQ(f.get<QLineEdit>("txtIN")->text(), "M-1");
            EXPECT_EQ(f.get<QComboBox>("cboCab")->currentText(), "Бухгалтерия");
            f.get<QComboBox>("cboCab")->setCurrentIndex(2);  // "Склад"
            f.click("ButOk");
        });
        trigger(w, "tbar2");
        dopo.go(2);
        // Moving the device to Склад (0001) empties PICT_ and sets PICT_HW to 0.
        EXPECT_EQ(dopo.getTrimmed("CABIN_"), "0001");
        EXPECT_EQ(dopo.getTrimmed("PICT_"), "");
        EXPECT_EQ(dopo.getNumber("PICT_HW"), 0);

        // A filter that shows nothing: "Открыть" and "Удалить" do nothing.
        driver.onModal("WinFilt", [&](test::ModalWindow& f) {
            f.click("optObT");
            f.get<QComboBox>("cboObT")->setCurrentIndex(2);  // "Сканер": no device
            f.click("ButOk");
        });
        trigger(w, "tbar4");
        EXPECT_EQ(list->model()->rowCount(), 0);
        // The box count before and after shows that edit and delete on an empty list ask nothing.
        const size_t boxes = ws.dialogs->boxes.size();
        trigger(w, "tbar2");
        trigger(w, "tbar3");
        EXPECT_EQ(ws.dialogs->boxes.size(), boxes);

        // "Отмена" removes the filter; then the printer is deleted after the question.
        driver.onModal("WinFilt", [&](test::ModalWindow& f) { f.click("ButCancel"); });
        trigger(w, "tbar4");
        EXPECT_EQ(list->model()->rowCount(), 2);
        // Row 0 is the printer, the device the question names below.
        clickRow(list, 0);
        // The yes answer is queued before the delete, which takes its answer from it.
        ws.dialogs->answer(true);
        trigger(w, "tbar3");
        EXPECT_EQ(ws.dialogs->boxes.back(),
                  (test::RecordedBox{"yesno", "Kestrova-VQ",
                                     "Удалить Принтер LaserJet 1  Инв № P-1 из базы ?"}));
        EXPECT_EQ(column(list, 1), (QStringList{"M-1"}));
        w.window().close();
    });
    openDeviceWindow();
    driver.finish();
    // The printer record is gone from DOPO, and COMP still stands on computer 2.
    EXPECT_EQ(ws.countWhere("DOPO", "INV_N", "P-1"), 0u);
    EXPECT_EQ(ws.ctx.db.table("COMP").recno(), 2u);
}

}  // namespace
}  // namespace kvq::equipment

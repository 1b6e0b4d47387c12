// Grid helpers, the header strip, the bound browse, window frames and the Enter rule.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/TempDir.h"
#include "ui/gui/DbfTableModel.h"
#include "ui/gui/EnterMovesFocus.h"
#include "ui/gui/GridHelpers.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {
namespace {

// A grid with a mark column and a text column.
std::unique_ptr<QTableWidget> grid(const std::vector<std::pair<int, QString>>& rows) {
    // The mark goes into column 0 as an int in the display role, so the helpers read it as a
    // number; column 1 holds the text.
    auto g = std::make_unique<QTableWidget>(static_cast<int>(rows.size()), 2);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* mark = new QTableWidgetItem;
        mark->setData(Qt::DisplayRole, rows[r].first);
        g->setItem(r, 0, mark);
        g->setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }
    return g;
}

// Reads column 0 of every row as an int; this and texts assume each cell exists, as grid() always
// creates both.
std::vector<int> marks(const QTableWidget& g) {
    std::vector<int> m;
    for (int r = 0; r < g.rowCount(); ++r)
        m.push_back(g.item(r, 0)->data(Qt::DisplayRole).toInt());
    return m;
}

std::vector<QString> texts(const QTableWidget& g) {
    std::vector<QString> t;
    for (int r = 0; r < g.rowCount(); ++r)
        t.push_back(g.item(r, 1)->text());
    return t;
}

TEST(GridHelpers, SortByColumn) {
    // Row 3 is made current before sorting, so the check at the end shows the sort puts the
    // current row back on the first row.
    auto g = grid({{1, "Word"}, {0, "Excel"}, {1, "Access"}, {0, "Яндекс"}});
    g->setCurrentCell(3, 1);
    // Column numbers count from 1, so 2 sorts by the text column; the result holds each row as
    // variants, with the text as std::string, and by default the sorted order is written back into
    // the grid.
    const auto rows = GRIDSORT(*g, 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::get<std::string>(rows[0][1]), "Access");
    EXPECT_EQ(texts(*g), (std::vector<QString>{"Access", "Excel", "Word", "Яндекс"}));
    // The marks follow their texts: Access 1, Excel 0, Word 1, Яндекс 0.
    EXPECT_EQ(marks(*g), (std::vector<int>{1, 0, 1, 0}));  // rows move whole
    EXPECT_EQ(g->currentRow(), 0);

    // From Access, Excel, Word, Яндекс with marks 1, 0, 1, 0, the unmarked Excel and Яндекс come
    // first in their old order, then the marked Access and Word.
    GRIDSORT(*g, 1);  // unmarked before marked, ties in their order
    EXPECT_EQ(texts(*g), (std::vector<QString>{"Excel", "Яндекс", "Access", "Word"}));

    // The grid still shows Excel first from the previous sort, so Access heading the returned rows
    // shows the sort was done on the rows alone.
    const auto kept = GRIDSORT(*g, 2, false);
    EXPECT_EQ(std::get<std::string>(kept[0][1]), "Access");
    EXPECT_EQ(texts(*g)[0], "Excel");  // without refresh the grid stays

    // An empty grid gives no rows; a single row is returned and becomes the current row.
    auto empty = grid({});
    EXPECT_TRUE(GRIDSORT(*empty, 1).empty());
    auto one = grid({{0, "x"}});
    EXPECT_EQ(GRIDSORT(*one, 2).size(), 1u);
    EXPECT_EQ(one->currentRow(), 0);
}

TEST(GridHelpers, Marks) {
    struct Case {
        std::vector<int> before;
        int mode;
        int selected;
        std::vector<int> after;
        int selectedAfter;
    };
    // Mode 0 clears every mark if any row is marked and marks all rows otherwise, then moves to
    // row 0; mode 1 flips the current row's mark and steps to the next row, staying put on the
    // last one.
    const Case cases[] = {
        {{0, 0, 1, 0, 0}, 0, 3, {0, 0, 0, 0, 0}, 0},
        {{0, 0, 0, 0, 0}, 0, 3, {1, 1, 1, 1, 1}, 0},
        {{0, 1, 0}, 1, 1, {0, 0, 0}, 2},
        {{0, 0, 0}, 1, 0, {1, 0, 0}, 1},
        {{0, 0, 0}, 1, 2, {0, 0, 1}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, QString>> rows;
        for (int m : c.before)
            rows.push_back({m, "x"});
        auto g = grid(rows);
        g->setCurrentCell(c.selected, 1);
        // The call returns false in every case here; CTRLMETKA afterwards says whether any row is
        // marked.
        EXPECT_FALSE(METGRIDALL(*g, c.mode));
        EXPECT_EQ(marks(*g), c.after);
        EXPECT_EQ(g->currentRow(), c.selectedAfter);
        EXPECT_EQ(CTRLMETKA(*g), std::find(c.after.begin(), c.after.end(), 1) != c.after.end());
    }
}

TEST(GridHelpers, FindByBeginning) {
    auto g = grid({{0, "windows"}, {0, "Winamp"}, {0, "Office"}, {0, "Windows"}, {0, "axcde"}});
    g->setItem(2, 1, new QTableWidgetItem);
    g->item(2, 1)->setData(Qt::DisplayRole, 42);  // a number never matches
    g->setCurrentCell(4, 1);
    // An empty pattern gives nullopt, meaning no search was made, and the current row stays on 4.
    EXPECT_EQ(GRIDFIND(*g, 2, "", false), std::nullopt);
    EXPECT_EQ(g->currentRow(), 4);
    // With false the search starts at the top: row 0 "windows" fails on case, so row 1 "Winamp" is
    // the first hit.
    EXPECT_EQ(GRIDFIND(*g, 2, "Win", false), true);
    EXPECT_EQ(g->currentRow(), 1);
    // With true it goes on after the current row: row 2 holds a number, row 3 "Windows" matches.
    EXPECT_EQ(GRIDFIND(*g, 2, "Win", true), true);
    EXPECT_EQ(g->currentRow(), 3);
    // Only row 4 "axcde" lies past row 3, so nothing is found and the current row does not move.
    EXPECT_EQ(GRIDFIND(*g, 2, "Win", true), false);
    EXPECT_EQ(g->currentRow(), 3);
    EXPECT_EQ(GRIDFIND(*g, 2, "a?c", false), true);
    EXPECT_EQ(g->currentRow(), 4);
    // "4" would be the beginning of 42's text, yet the numeric cell is skipped, so the search
    // fails.
    EXPECT_EQ(GRIDFIND(*g, 2, "4", false), false);
}

TEST(GridHelpers, HeaderStripSortsAndMarks) {
    QWidget window;
    // Twelve columns at x 10, y 40, 700 wide; the data columns hold 3, 2, 1 down the rows, and
    // column 12 gets c, a, b so a sort on it can be seen.
    auto* g = new QTableWidget(3, 12, &window);
    g->setObjectName("Grid1");
    g->setGeometry(10, 40, 700, 200);
    for (int r = 0; r < 3; ++r) {
        auto* mark = new QTableWidgetItem;
        mark->setData(Qt::DisplayRole, 0);
        g->setItem(r, 0, mark);
        for (int c = 1; c < 12; ++c)
            g->setItem(r, c, new QTableWidgetItem(QString::number(3 - r)));
    }
    g->item(0, 11)->setText("c");
    g->item(1, 11)->setText("a");
    g->item(2, 11)->setText("b");
    std::vector<int> widths(12, 50);
    // Columns 1 and 11 have no caption; a click on their headers is tested below.
    std::vector<QString> captions = {"", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "12"};
    // With a strip height of 20 the header labels sit from y 20 up to the grid's top at 40, with a
    // one-pixel line at y 19 above them.
    SETHGRID(*g, widths, captions, 20, {Qt::black, Qt::white, Qt::gray}, true, true);
    window.show();
    ASSERT_TRUE(test::activate(window));

    // Each strip label is a child of the window named after the grid's object name plus a suffix.
    auto label = [&](const char* n) { return window.findChild<QLabel*>(QString("Grid1") + n); };
    ASSERT_TRUE(label("H12") && label("H1") && label("H11") && label("HEnd") && label("LEnd"));
    EXPECT_EQ(label("Line")->geometry(), QRect(10, 19, 700, 1));
    EXPECT_EQ(label("H1")->geometry(), QRect(10, 20, 52, 20));
    EXPECT_EQ(label("L1")->geometry(), QRect(62, 20, 1, 20));
    EXPECT_EQ(label("H2")->geometry(), QRect(63, 20, 50, 20));
    // The last separator ends the strip at x 709, the grid's left 10 plus its width 700 less one.
    EXPECT_EQ(label("LEnd")->geometry(), QRect(709, 20, 1, 20));

    // Clicking the header of column 12 sorts the rows by it: c, a, b becomes a, b, c.
    QTest::mouseClick(label("H12"), Qt::LeftButton);
    EXPECT_EQ(g->item(0, 11)->text(), "a");
    EXPECT_EQ(g->item(2, 11)->text(), "c");
    QTest::mouseClick(label("H11"), Qt::LeftButton);  // no caption: nothing
    EXPECT_EQ(g->item(0, 11)->text(), "a");
    // Clicking the mark column's header sets marks, which CTRLMETKA then reports.
    QTest::mouseClick(label("H1"), Qt::LeftButton);
    EXPECT_TRUE(CTRLMETKA(*g));
}

TEST(WindowFrame, FrameAndCaptionBar) {
    struct Case {
        bool caption;
        bool glyph;
        int barWidth;
    };
    // Without a caption there is no bar; with one the bar is 398 wide, and with the close glyph it
    // shrinks by the glyph's 30 pixels to 368, leaving the glyph at x 368.
    for (const auto& c : {Case{false, false, 0}, Case{true, false, 398}, Case{true, true, 368}}) {
        QWidget w;
        w.resize(400, 300);
        LBLBOX(w, "lblW", 0, 0, 298, 398, 2, {Qt::gray, Qt::gray}, c.caption ? "Title" : "",
               c.glyph);
        auto* top = w.findChild<QLabel*>("lblW1");
        auto* right = w.findChild<QLabel*>("lblW4");
        ASSERT_TRUE(top && right);
        EXPECT_EQ(top->geometry(), QRect(0, 0, 398, 2));
        EXPECT_EQ(w.findChild<QLabel*>("lblW2")->geometry(), QRect(0, 0, 2, 298));
        EXPECT_EQ(w.findChild<QLabel*>("lblW3")->geometry(), QRect(0, 298, 398, 2));
        // The right border runs the full 300 of the window, so it covers the corner below the
        // bottom border's 298.
        EXPECT_EQ(right->geometry(), QRect(398, 0, 2, 300));
        auto* bar = w.findChild<QLabel*>("CapBox");
        EXPECT_EQ(bar != nullptr, c.caption);
        if (bar) {
            EXPECT_EQ(bar->geometry(), QRect(0, 1, c.barWidth, 25));
        }
        auto* cls = w.findChild<QLabel*>("lblCls");
        EXPECT_EQ(cls != nullptr, c.glyph);
        if (cls) {
            EXPECT_EQ(cls->geometry(), QRect(368, -8, 30, 34));
        }
    }
}

TEST(WindowFrame, CloseGlyphClosesTheWindow) {
    QWidget w;
    w.resize(400, 300);
    LBLBOX(w, "lblW", 0, 0, 298, 398, 2, {Qt::gray, Qt::gray}, "Title", true);
    w.show();
    ASSERT_TRUE(test::activate(w));
    // EXPECT_SOON keeps polling, as the window may be hidden only after the event loop has run.
    QTest::mouseClick(w.findChild<QLabel*>("lblCls"), Qt::LeftButton);
    EXPECT_SOON(!w.isVisible());
}

TEST(WindowFrame, TimedMessageEndsAtKeyPress) {
    QWidget w;
    auto* mess = new QPushButton(&w);
    mess->setObjectName("ButMess");
    mess->hide();
    w.show();
    ASSERT_TRUE(test::activate(w));
    // Given the message button itself rather than a window holding it, the call fails and returns
    // false.
    EXPECT_FALSE(MESSATIMETB(*mess, "no such control", 1, true));
    // With true the call returns without waiting out the seconds, so the button's visibility is
    // polled afterwards.
    EXPECT_TRUE(MESSATIMETB(w, "Saved", 3, true));
    EXPECT_SOON(mess->isVisible());
    EXPECT_EQ(mess->text(), "Saved");
    // The button is sized to the message's text advance plus 60 pixels.
    EXPECT_EQ(mess->width(), QFontMetrics(mess->font()).horizontalAdvance("Saved") + 60);
    // Waiting: a key press ends it long before the half minute is up.
    QTimer keys;
    // The timer keeps pressing Space every 10 ms while the call below blocks, which only works
    // because the call runs the event loop while it waits.
    QObject::connect(&keys, &QTimer::timeout, [&] { QTest::keyClick(&w, Qt::Key_Space); });
    keys.start(10);
    EXPECT_TRUE(MESSATIMETB(w, "Saved", 30, false));
    keys.stop();
    EXPECT_SOON(!mess->isVisible());
}

TEST(WindowFrame, MenuColourTable) {
    MenuColours current{};
    // Entries taken from the current table show up as 7 in the result.
    current.fill(7);
    const auto t = menuColourTable(current, 0xF0F0F0, 0xE0E0E0, 0xBEBEBE);
    EXPECT_EQ(t[0], 0xF0F0F0u);
    EXPECT_EQ(t[1], 0xE0E0E0u);
    EXPECT_EQ(t[5], 0xBEBEBEu);
    EXPECT_EQ(t[16], 0xE0E0E0u);  // image column starts with c2
    EXPECT_EQ(t[17], 0xF0F0F0u);
    // The packed values put red in the low byte, as the triples in these comments show.
    EXPECT_EQ(t[18], 0xA3A9A8u);  // (168,169,163)
    EXPECT_EQ(t[23], 0x6A240Au);  // (10,36,106)
    EXPECT_EQ(t[24], 7u);
    EXPECT_EQ(t[27], 7u);
    const QString sheet = menuStyleSheet(t);
    // Entry 5, the third colour given, becomes the selected item's background.
    EXPECT_TRUE(sheet.contains("QMenu::item:selected { background: #bebebe;"))
        << sheet.toStdString();
}

// The menus drawn with the program's colours keep margins around their items: the items stand
// off the menu's edge and their texts off the items' edges.
TEST(WindowFrame, MenusHaveMarginsAroundTheirItems) {
    // The menu themes change the application's style sheet, so it is saved here and put back at
    // the end for the tests that follow.
    const QString before = qApp->styleSheet();
    SETMENUTHEMES({0xF0F0F0, 0xE0E0E0, 0xBEBEBE});
    QMenu menu;
    menu.setFont(lookFont(11));
    menu.addAction(QStringLiteral("Справочник кабинетов"));
    menu.addAction(QStringLiteral("Основные списки"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выход"));
    menu.popup(QPoint(100, 100));
    ASSERT_SOON(menu.isVisible());
    const QFontMetrics fm(menu.font());
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            continue;
        }
        SCOPED_TRACE(a->text().toStdString());
        const QRect item = menu.actionGeometry(a);
        // Each item lies at least 3 pixels inside the menu's edges, is at least 6 pixels taller
        // than a text line and leaves at least 36 pixels beside its text.
        EXPECT_GE(item.left(), 3);
        EXPECT_GE(item.top(), 3);
        EXPECT_LE(item.right(), menu.width() - 1 - 3);
        EXPECT_GE(item.height(), fm.height() + 6);
        EXPECT_GE(item.width(), fm.horizontalAdvance(a->text()) + 12 + 24);
    }
    menu.hide();
    qApp->setStyleSheet(before);
}

TEST(EnterMovesFocus, EnterActsAsTabInInputControls) {
    // The filter is installed on the application, so it acts on every window, this dialog
    // included.
    installEnterMovesFocus(*qApp);
    QDialog d;
    auto* first = new QLineEdit(&d);
    auto* second = new QLineEdit(&d);
    auto* button = new QPushButton("b", &d);
    second->move(0, 30);
    button->move(0, 60);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(test::activate(d));
    first->setFocus();
    ASSERT_SOON(first->hasFocus());
    // Return moves the focus from the first edit to the second, as Tab would; keypad Enter, sent
    // with KeypadModifier, does the same from the second edit to the button.
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_SOON(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_SOON(button->hasFocus());
    // Enter did not reach the dialog's default handling, so the dialog is still open.
    EXPECT_SOON(d.isVisible());  // the dialog was not accepted by Enter
}

// An open pop-up takes its Enter itself: a menu chooses its item, a drop-down list and a
// completer take the row; none of them moves on as Tab would.
TEST(EnterMovesFocus, PopUpsTakeTheirEnter) {
    installEnterMovesFocus(*qApp);
    QDialog d;
    auto* edit = new QLineEdit(&d);
    auto* combo = new QComboBox(&d);
    combo->addItems({"Склад", "Бухгалтерия", "Касса"});
    combo->move(0, 30);
    auto* completed = new QLineEdit(&d);
    completed->move(0, 60);
    auto* completer = new QCompleter(QStringList{"Andreev", "Antonov"}, completed);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completed->setCompleter(completer);
    QMenu menu(&d);
    QAction* first = menu.addAction("Добавить");
    QAction* second = menu.addAction("Изменить");
    menu.addAction("Удалить");
    QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { chosen = a; });
    ASSERT_TRUE(test::activate(d));
    // Keys as the window system brings them, to the window that has the keyboard.
    auto press = [](Qt::Key key) {
        QWidget* popup = QApplication::activePopupWidget();
        // A failed ASSERT here leaves only the lambda, so the failure is recorded and the case
        // goes on.
        ASSERT_TRUE(popup);
        QTest::keyClick(popup->windowHandle(), key);
    };

    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a context menu",
         [&] {
             edit->setFocus();
             menu.popup(d.mapToGlobal(QPoint(10, 10)));
             ASSERT_SOON(menu.isVisible());
             // With the first action active, Down makes the second active, so Return must trigger
             // the second.
             menu.setActiveAction(first);
             press(Qt::Key_Down);
         },
         [&] {
             EXPECT_SOON(!menu.isVisible());
             EXPECT_EQ(chosen, second);
         }},
        {"a drop-down list",
         [&] {
             combo->setFocus();
             combo->showPopup();
             ASSERT_SOON(combo->view()->isVisible());
             // Down moves the list from "Склад" to index 1, "Бухгалтерия"; Return must take that
             // row and leave the focus on the combo box.
             press(Qt::Key_Down);
         },
         [&] {
             EXPECT_SOON(!combo->view()->isVisible());
             EXPECT_EQ(combo->currentIndex(), 1);
             EXPECT_SOON(combo->hasFocus());
         }},
        {"a completer",
         [&] {
             completed->setFocus();
             ASSERT_SOON(completed->hasFocus());
             // "An" matches both names; the first Down highlights "Andreev", the second "Antonov".
             QTest::keyClicks(completed, "An");
             ASSERT_SOON(completer->popup()->isVisible());
             press(Qt::Key_Down);
             press(Qt::Key_Down);
         },
         [&] {
             EXPECT_SOON(!completer->popup()->isVisible());
             EXPECT_EQ(completed->text(), "Antonov");
             EXPECT_SOON(completed->hasFocus());
         }},
    };
    // Each case opens its pop-up, then Return goes to the pop-up's window, then the case checks
    // who took it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        press(Qt::Key_Return);
        c.check();
    }
}

TEST(DbfBrowse, SelectionMovesRecordPointerAndFindWalks) {
    test::TempDir dir;
    dbf::Workspace ws;
    const auto path = dir / "soft.dbf";
    dbf::Workspace::create(path, {{"NAME_", dbf::FieldType::Character, 20, 0}});
    dbf::Table& t = ws.open(path, "SOFT");
    for (const char* n : {"Office", "Windows 10", "winrar", "Windows 11", "Gone"}) {
        t.appendBlank();
        t.set("NAME_", std::string(n));
    }
    // Record 5, "Gone", is deleted, leaving four visible rows.
    t.go(5);
    t.deleteRecord();

    DbfTableModel model(ws, "SOFT", {{"Name", "NAME_", {}}});
    ASSERT_EQ(model.rowCount(), 4);  // the deleted record is not shown
    QTableView view;
    bindBrowse(view, model);
    uint32_t seenInHandler = 0;
    // Connected after bindBrowse, this handler runs after the binding's own, since Qt calls slots
    // in the order they were connected.
    QObject::connect(view.selectionModel(), &QItemSelectionModel::currentRowChanged,
                     [&](const QModelIndex&) { seenInHandler = t.recno(); });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Row 2 is the third visible record, "winrar", record 3.
    view.selectRow(2);
    EXPECT_EQ(t.recno(), 3u);
    EXPECT_EQ(seenInHandler, 3u);  // the pointer moved before the window's own handler ran

    // Pointer and selection are put back on record 1, "Office", before searching.
    t.go(1);
    selectRecord(view, 1);
    // From the top, "Office" fails and "Windows 10", record 2 on row 1, is the first hit.
    EXPECT_EQ(BROWSEFIND(view, t, "NAME_", "Win", false), true);
    EXPECT_EQ(t.recno(), 2u);
    EXPECT_EQ(view.currentIndex().row(), 1);
    // Going on, "winrar" fails on case and "Windows 11", record 4, matches.
    EXPECT_EQ(BROWSEFIND(view, t, "NAME_", "Win", true), true);
    EXPECT_EQ(t.recno(), 4u);
    // Only the deleted record lies past record 4, so the search fails and both pointer and
    // selection stay on record 4, row 3.
    EXPECT_EQ(BROWSEFIND(view, t, "NAME_", "Win", true), false);
    EXPECT_EQ(t.recno(), 4u);  // back where it was
    EXPECT_EQ(view.currentIndex().row(), 3);
    // "Gone" exists only in the deleted record, so the search from the top finds nothing.
    EXPECT_EQ(BROWSEFIND(view, t, "NAME_", "Gone", false), false);
    EXPECT_EQ(t.recno(), 4u);
    EXPECT_EQ(BROWSEFIND(view, t, "NAME_", "", false), std::nullopt);
}

// Cells come from their records when the view asks for them, never all at a refresh, and reading
// one leaves the table's pointer where it was.
TEST(DbfBrowse, CellsAreReadOnDemandAndLeaveThePointer) {
    test::TempDir dir;
    dbf::Workspace ws;
    const auto path = dir / "soft.dbf";
    dbf::Workspace::create(path, {{"NAME_", dbf::FieldType::Character, 20, 0}});
    dbf::Table& t = ws.open(path, "SOFT");
    for (const char* n : {"Office", "Редактор", "Gone", "Viewer"}) {
        t.appendBlank();
        t.set("NAME_", std::string(n));
    }
    t.go(3);
    t.deleteRecord();
    int made = 0;
    // The second column is computed by a function that counts its calls, so the test can see when
    // cells are built.
    DbfTableModel model(
        ws, "SOFT",
        {{"Name", "NAME_", {}}, {"Upper", "NAME_", [&made](dbf::Table& r) {
                                     ++made;
                                     return QString::fromStdString(r.getTrimmed("NAME_")).toUpper();
                                 }}});
    model.refresh();
    ASSERT_EQ(model.rowCount(), 3);
    // No computed cell was built by the refresh.
    EXPECT_EQ(made, 0);

    struct Case {
        const char* what;
        uint32_t standing;  // 0: at eof
    };
    for (const Case c : {Case{"on a record", 1}, Case{"at eof", 0}}) {
        SCOPED_TRACE(c.what);
        // Going to one past the record count leaves the table at eof.
        t.go(c.standing == 0 ? t.recCount() + 1 : c.standing);
        EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("Редактор"));
        // Row 2 is record 4, "Viewer", since deleted record 3 is not shown; its computed column
        // upper-cases the name.
        EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("VIEWER"));
        EXPECT_EQ(t.eof(), c.standing == 0);
        if (c.standing != 0) {
            EXPECT_EQ(t.recno(), c.standing);
        }
    }
    // One computed read per case makes two.
    EXPECT_EQ(made, 2);

    t.go(4);  // a change shows at the next read, before any refresh
    t.set("NAME_", std::string("Player"));
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), QStringLiteral("Player"));
    ws.close("SOFT");
    // Once its table is closed the model answers with an invalid value.
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

}  // namespace
}  // namespace kvq::ui

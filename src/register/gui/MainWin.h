#pragma once
// MainWin: the main window of the workstation with its menu, tool bar, caption strip, the
// computer list BrwSP and the status bar.
#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "register/ComputerList.h"
#include "register/MainActions.h"

class QLabel;
class QTableView;
class QToolBar;

namespace kvq::ui {
class MarkedListModel;
}

namespace kvq::reg {

class MainWin : public QMainWindow {
    Q_OBJECT
  public:
    MainWin(Context& ctx, MainActions actions, QWidget* parent = nullptr);
    ~MainWin() override;

    // Start handler: password, optional restore, tables, list. False when the program is to
    // end (the window is then closed without touching any table).
    bool ENTERAPP(const std::string& argument);
    // The exit: layout stored, tables closed, window closed, event loop left.
    void CLOSEBRWSP();

    void ACTBROWSE();
    // Re-reads the rows in place and selects the current record of COMP.
    void refreshList();
    // Selects a record (the list's value); a record that is not shown selects nothing.
    void selectRecord(uint32_t recno);
    void setStatusFilter(const std::string& text);

    // Element k: the creation index (from 1) of the column shown at display position k + 1.
    std::vector<int> columnOrderArray() const;

    // Closing the window leaves the application's event loop (set by RSTR, which runs it).
    void setEndsApplication(bool ends) { endsApplication_ = ends; }

    QTableView* list() const { return brw_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // lblCount read as a number, changed by delta and written back.
    void addToCount(int delta);
    // refreshList, selectRecord and addToCount, for the windows that the menu's actions open.
    ListCallbacks listCallbacks();
    void setStatusComment(const std::string& text);

    // Operations of the menu and tool bar.
    void CABOTLFILT();
    void COPYCOMP();
    void DELSP();
    void COMPTOBASE();
    void LABELCOMP();
    void SETCOLUMNBRW();
    void HCLICKBRW(int column);  // 1-based creation index
    void openHelp();

    void buildMenu();
    // A pop-up of the menu bar, in the menu font.
    QMenu* addPopup(const QString& title, const char* name);
    // The pop-ups, one function each, in their order on the bar.
    void buildDataMenu();
    void buildOperationsMenu();
    void buildDocumentsMenu();
    void buildExtraMenu();
    void buildServiceMenu();
    void buildInfoMenu();
    void buildExitMenu();
    void buildToolBar(QWidget* client);
    void layoutList();
    void currentRowChanged(int row);
    // Selects the row of COMP's current record without reading the rows again.
    void followTable();
    // Runs an action of another subsystem and shows the list as it left the tables.
    template <class F, class... A>
    void run(const F& action, A&&... args);
    QAction* addItem(QMenu* menu, const QString& text, const char* name);

    Context& ctx_;
    MainActions actions_;
    ComputerList computers_;
    QWidget* client_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLabel* lblTit1_ = nullptr;
    QLabel* lblCount_ = nullptr;
    QTableView* brw_ = nullptr;
    ui::MarkedListModel* model_ = nullptr;
    QLabel* status1_ = nullptr;
    QLabel* status2_ = nullptr;
    QLabel* status3_ = nullptr;
    bool tablesOpen_ = false;
    bool closing_ = false;
    bool endsApplication_ = false;
};

// RSTR: the main-window values, INI, the window and its event loop. Returns when the program
// ends, with the exit code.
int RSTR(Context& ctx, const std::string& firstArgument, MainActions actions);

}  // namespace kvq::reg

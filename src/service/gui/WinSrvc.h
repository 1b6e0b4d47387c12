#pragma once
// WinSrvc: the modal service window of one kind of object: its tool bar, the list of works and
// the description of the selected one.
#include <QDialog>
#include <filesystem>
#include <string>

#include "core/Context.h"
#include "service/ServiceSession.h"

class QLabel;
class QMenu;
class QTableView;

namespace kvq::ui {
class DbfTableModel;
}

namespace kvq::service {

class WinSrvc : public QDialog {
    Q_OBJECT
  public:
    explicit WinSrvc(ServiceSession& session, QWidget* parent = nullptr);

    QTableView* browse() const { return brw1_; }
    QMenu* documentMenu() const { return docMenu_; }

  private:
    void buildToolBar();
    void buildDocumentMenu();
    // The browse read again, the current record selected, its description shown.
    void refresh();
    void showDescription();
    void add();
    void edit();
    void remove();
    void document(std::filesystem::path (*make)(ServiceSession&));

    ServiceSession& session_;
    QTableView* brw1_ = nullptr;
    ui::DbfTableModel* model_ = nullptr;
    QLabel* lblDescr_ = nullptr;
    QMenu* docMenu_ = nullptr;
};

// SERVISECD: the service window of the computers or of the devices; returns when it closes,
// with the selected table and the record of COMP as they were.
void SERVISECD(Context& ctx, ServiceKind kind);

}  // namespace kvq::service

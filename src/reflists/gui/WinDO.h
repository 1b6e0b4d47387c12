#pragma once
// The equipment types and models window WinDO.
#include <QDialog>
#include <QTableWidget>

#include "core/Context.h"
#include "reflists/TypesLogic.h"
#include "reflists/gui/TableBrowse.h"

namespace kvq::reflists {

class WinDO : public QDialog {
    Q_OBJECT
  public:
    explicit WinDO(Context& ctx, QWidget* parent = nullptr);

    // The active list: 1 types, 2 models.
    int NGRID = 1;
    TableBrowse* types() const { return grid1_; }
    QTableWidget* models() const { return grid2_; }

    // Reloads the models list for the current type.
    void DOPTCHANGE();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setActive(int number);
    void typeAction(int item);
    void modelAction(int item);
    // The models list into Grid2, keeping its selection.
    void showModels();
    // Grid2's selected row into the models list.
    void takeModelSelection();

    Context& ctx_;
    TableBrowse* grid1_ = nullptr;
    QTableWidget* grid2_ = nullptr;
    ModelsList models_;
};

// Builds and shows the window; returns when it closes.
void SPRDOPOB(Context& ctx);

}  // namespace kvq::reflists

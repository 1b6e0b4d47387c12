#pragma once
// FrmSpis: the dialog of the register with chosen columns. The user moves columns from the
// dictionary's list to the output list, may group by one of them, and writes the register as
// often as he likes; closing the dialog refreshes the computer list.
#include <QDialog>
#include <filesystem>
#include <functional>
#include <string>

#include "core/Context.h"
#include "reports/ChosenColumns.h"

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace kvq::reports {

class FrmSpis : public QDialog {
    Q_OBJECT
  public:
    FrmSpis(Context& ctx, std::filesystem::path page, std::function<void()> refreshList,
            QWidget* parent = nullptr);

    // Double click in Grid1: choose the selected column.
    void GRID1CL();
    // Double click in Grid2: remove the selected column.
    void GRID2CL();
    // "Создать": writes the register; the dialog stays open.
    void create();

  private:
    void fillGrid(QTableWidget& grid, const std::vector<AvailableColumn>& rows);

    Context& ctx_;
    std::filesystem::path page_;
    std::function<void()> refreshList_;
    ColumnChoice choice_;
    QTableWidget* grid1_;
    QTableWidget* grid2_;
    QCheckBox* chkGr_;
    QComboBox* cboGr_;
};

// REPCOMPH: opens the dialog for the page PATHRPT/<reportName>.html; the list is refreshed
// through refreshList after each register and when the dialog closes.
void REPCOMPH(Context& ctx, const std::string& reportName,
              const std::function<void()>& refreshList);

}  // namespace kvq::reports

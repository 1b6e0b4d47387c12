#pragma once
// WinScan: the user picks a drive, the scan lists the programs found on it, the marked rows go
// to the card's software list.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "collect/ExeScan.h"
#include "core/CardState.h"
#include "core/Context.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kvq::collect {

class WinScan : public QDialog {
    Q_OBJECT

  public:
    // "Занести" appends the marked rows to `programs` (the card's ASOFT).
    WinScan(Context& ctx, std::vector<SoftRow>& programs, ScanSetup setup,
            const std::vector<std::string>& driveItems, QWidget* parent = nullptr);

    // The rows as the grid holds them now (its order, its marks).
    std::vector<ScanRow> rows() const;
    const ScanState& state() const { return state_; }

    // The actions of "Сканировать" and "Занести".
    void readExe();
    void exeToKart();

  signals:
    // Rows appended to the programs: the last `count` of them.
    void softRowsAdded(int count);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    void reload(const std::vector<ScanRow>& rows);

    Context& ctx_;
    std::vector<SoftRow>& programs_;
    ScanSetup setup_;
    ScanState state_;
    QComboBox* cboDrive_ = nullptr;
    QPushButton* butScan_ = nullptr;
    QPushButton* butSave_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* lbl1_ = nullptr;
};

// Builds the drive items from the card's hardware rows, shows WinScan modally and returns when it
// is closed. onAdded runs after every "Занести" that added rows to the card's ASOFT, with their
// number.
void READPORTABLE(Context& ctx, CardState& card, const DriveList& drives, QWidget* parent = nullptr,
                  std::function<void(int)> onAdded = {});

}  // namespace kvq::collect

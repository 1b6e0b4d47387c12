#pragma once
// frmBK: the backups of a folder; create, delete and restore them.
#include <QDialog>
#include <filesystem>
#include <vector>

#include "backup/BackupList.h"
#include "core/Context.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace kvq::backup {

class FrmBK : public QDialog {
    Q_OBJECT
  public:
    explicit FrmBK(Context& ctx, QWidget* parent = nullptr);

    // Refills the list from the folder; mode 1 first lets the user choose the
    // folder, which then becomes the window's backup folder.
    void READSPISARHIV(std::filesystem::path& folder, int mode);
    void DELARHIV();
    // True after a restore; the window then closes.
    bool UNBACKIT();
    void CREATEARHIVNEW();

    bool restored() const { return restored_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    // The selected row, or nothing.
    const BackupRow* selected() const;
    void addRow(const BackupRow& row);
    // The tables could not be opened again: the window closes and the caller ends
    // the program.
    void tablesLost();

    Context& ctx_;
    std::filesystem::path folder_;  // PATHBACKT
    std::vector<BackupRow> rows_;
    QLineEdit* txtPath_;
    QToolButton* pathButton_;
    QTableWidget* grid_;
    QLineEdit* txtNameArh_;
    bool restored_ = false;
};

// BROWSEARHIV: the window over PATHBACK; true when a restore took place.
bool BROWSEARHIV(Context& ctx);

}  // namespace kvq::backup

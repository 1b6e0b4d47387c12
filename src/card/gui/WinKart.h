#pragma once
// WinKart: the modal card of one computer with its five pages, the comment and the buttons.
#include <QDialog>
#include <QPoint>
#include <functional>

#include "card/Card.h"
#include "card/CardSave.h"
#include "core/Context.h"

class QLineEdit;
class QMenu;
class QTableWidget;

namespace kvq::card {

// What the card tells the computer list it was opened from after a save stored the computer.
struct ListUpdates {
    std::function<void()> refreshList;
    // The card of this computer (CardMode::NewComputer) stored a new record.
    std::function<void()> computerAdded;
};

class WinKart : public QDialog {
    Q_OBJECT

  public:
    WinKart(Context& ctx, Card& card, ListUpdates list, QWidget* parent = nullptr);

    // The buttons' and menu's actions.
    void editData(const QString& gridName);
    void softEdit(bool edit);
    void delSoft();
    void scan();
    void document();
    void save();

    SaveOutcome lastSave() const { return lastSave_; }

    QMenu* softMenu() const { return softMenu_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;  // Escape does not throw the card away

  private:
    QTableWidget* sectionGrid(QWidget* page, const char* name, Section section);
    QTableWidget* softGrid(QWidget* page);
    QTableWidget* dopGrid(QWidget* page);
    void showSection(QTableWidget* grid, Section section);
    void showSoft(int selectRow);
    std::optional<size_t> selected(QTableWidget* grid) const;

    Context& ctx_;
    Card& card_;
    ListUpdates list_;
    QTableWidget* gridData_ = nullptr;
    QTableWidget* gridOS_ = nullptr;
    QTableWidget* gridUch_ = nullptr;
    QTableWidget* gridSoft_ = nullptr;
    QTableWidget* gridDop_ = nullptr;
    QLineEdit* txtComent_ = nullptr;
    QMenu* softMenu_ = nullptr;
    QPoint menuAt_{350, 400};
    SaveOutcome lastSave_ = SaveOutcome::Refused;
};

// KARTC: the card in the given mode. Returns when the card is closed; for a stored computer
// without a current one nothing opens. `list` is told of a stored computer (empty in the
// portable mode).
void KARTC(Context& ctx, CardMode mode, const ListUpdates& list);

}  // namespace kvq::card

#pragma once
// WinCab: the plan window of one cabinet, without caption bar: the menu glyph MEN with the plan
// menu, the title lblCab and one picture control per plan entry. It keeps the plan entries
// (ACAB), the pictures they show (ABITMAP) and the move target (MOVENAME).
#include <QDialog>
#include <QImage>
#include <QString>
#include <vector>

#include "core/Context.h"
#include "plans/Picker.h"
#include "plans/PlanEntries.h"

class QMenu;

namespace kvq::ui {
class ClickLabel;
}

namespace kvq::plans {

class PlanPicture;

class WinCab : public QDialog {
    Q_OBJECT
  public:
    // The cabinet is the current record of SCAB.
    WinCab(Context& ctx, PickerState& picker, QWidget* parent = nullptr);
    ~WinCab() override;

    const std::vector<PlanEntry>& entries() const { return acab_; }
    // The bitmap entry i shows; null while it has none.
    const QImage& shownImage(size_t i) const { return abitmap_[i]; }
    const Cabinet& cabinet() const { return cabinet_; }
    // Puts a pictogram (1..30) for the entry at the next default position.
    void SETPICT(const std::string& id, int pictogram);
    // The picture the report saves: the window without menu glyph and title, with the labels.
    QImage snapshot();

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void done(int r) override;

  private:
    // The picture menu's operations, given the name of the chosen item.
    void ROTATEIMAGE(const QString& item);
    void REFLECTIMAGE(const QString& item, Mirror how);
    void RESIZEIMG(const QString& item, Resize how);
    void DELIMGPLAN(const QString& item);
    // The equipment list, then the pictogram chooser.
    void ADDIMGPLAN();
    // Move mode: the picture named by MOVENAME follows a cursor at a client point.
    void MOVEIMG(QPoint cursor);
    // The snapshot with its labels, and the page beside it.
    void CABPLANTOFILE();

    int entryOf(const QString& item) const;  // -1 when no entry has the item's identifier
    void TRANSFORMIMG(size_t i);
    void RESIZECAB();
    bool overControl(QPoint p) const;

    Context& ctx_;
    PickerState& picker_;
    Cabinet cabinet_;
    std::vector<PlanEntry> acab_;
    std::vector<QImage> abitmap_;
    std::vector<PlanPicture*> pictures_;
    QString moveName_;
    ui::ClickLabel* men_ = nullptr;
    QMenu* menu_ = nullptr;
    QWidget* lblCab_ = nullptr;
    bool resizing_ = false;
    bool saved_ = false;
    // The size the plan showed once it had opened (the stored one held within the limits and
    // grown to hold its pictures): a close at this size changed nothing.
    Size opened_{};
    bool shown_ = false;
};

// COMPCAB: opens the plan of the current cabinet of SCAB; returns when it has closed.
void COMPCAB(Context& ctx, PickerState& picker, QWidget* parent = nullptr);

}  // namespace kvq::plans

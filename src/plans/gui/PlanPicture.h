#pragma once
// The picture control of one plan entry, named by the entry's identifier: shows the entry's
// bitmap, a left click on it ends move mode, and its context menu is the picture menu whose
// items are named "M1_".."M7_" followed by the identifier.
#include <QLabel>
#include <QString>
#include <functional>

class QMenu;

namespace kvq::plans {

class PlanPicture : public QLabel {
    Q_OBJECT
  public:
    PlanPicture(const QString& id, QWidget* parent);

    std::function<void()> onLeftClick;
    // The name of the chosen item of the picture menu.
    std::function<void(const QString& item)> onItem;

    QMenu* menu() const { return menu_; }

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    QMenu* menu_;
};

}  // namespace kvq::plans

#pragma once
// The lists window WinSpis: responsible persons, licence kinds and kinds of service work side
// by side.
#include <QDialog>
#include <array>

#include "core/Context.h"
#include "reflists/gui/TableBrowse.h"
#include "reflists/gui/WindowParts.h"

namespace kvq::reflists {

class WinSpis : public QDialog {
    Q_OBJECT
  public:
    explicit WinSpis(Context& ctx, QWidget* parent = nullptr);

    // The active list, 1 to 3: the one that last received the focus or a right click.
    int NGRID = 1;
    TableBrowse* grid(int number) const { return grids_[number - 1]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setActive(int number);
    void add(int number);
    void edit(int number);
    void remove(int number);

    Context& ctx_;
    std::array<TableBrowse*, 3> grids_{};
};

// Builds and shows the window; returns when it closes.
void SPRSPIS(Context& ctx);

}  // namespace kvq::reflists

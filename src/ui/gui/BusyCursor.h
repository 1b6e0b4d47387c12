#pragma once
// The busy cursor while a long operation runs (a backup, a register, packing, an import); a box
// the operation shows on the way gets the normal cursor back while it is open.
#include <QtGlobal>

namespace kvq::ui {

class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The normal cursor over a box or dialog, when a busy cursor is on; nothing otherwise.
class NormalCursorWhileAsking {
  public:
    NormalCursorWhileAsking();
    ~NormalCursorWhileAsking();
    NormalCursorWhileAsking(const NormalCursorWhileAsking&) = delete;
    NormalCursorWhileAsking& operator=(const NormalCursorWhileAsking&) = delete;

  private:
    bool pushed_ = false;
};

}  // namespace kvq::ui

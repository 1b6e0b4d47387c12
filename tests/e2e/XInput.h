#pragma once
// Input through the X server, as a user gives it: pointer clicks at screen positions, keys, and
// the close box of a window (WM_DELETE_WINDOW, which a window manager would send).
#include <functional>
#include <string>
#include <vector>

#include "Accessible.h"

typedef struct _XDisplay Display;

namespace kvq::e2e {

class XInput {
  public:
    XInput();  // the display of $DISPLAY
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    void move(int x, int y);
    void click(int x, int y, int button = 1);
    void doubleClick(int x, int y);
    void click(const Accessible& a) { click(a.extents().centreX(), a.extents().centreY()); }
    void doubleClick(const Accessible& a) {
        doubleClick(a.extents().centreX(), a.extents().centreY());
    }
    void rightClick(const Accessible& a) { click(a.extents().centreX(), a.extents().centreY(), 3); }
    // The open pop-up menu (the topmost mapped window that no window manager would frame), if
    // any. Pop-up menus are not in the accessibility tree, so their items are clicked by place.
    bool popup(ScreenRect& r);
    // The pixels of one column of the screen, top to bottom.
    std::vector<unsigned long> column(int x, int y, int height);
    // A key by its X name ("Return", "Escape", "Down").
    void key(const std::string& keysymName);
    // Asks the top-level window of this size around this rectangle's centre to close, as its
    // close box does; false when no mapped window is there.
    bool closeWindowAt(const ScreenRect& r);

  private:
    // The topmost mapped top-level window whose place and size (and whether no window manager
    // would frame it) `wanted` takes; 0 when none.
    unsigned long topmost(const std::function<bool(const ScreenRect&, bool unframed)>& wanted);
    void button(int number, bool press);
    Display* display_ = nullptr;
};

}  // namespace kvq::e2e

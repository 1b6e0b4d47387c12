/*
 * Fakes pointer and keyboard input on the default X display through XTEST, reads screen pixels,
 * and finds top-level windows by stacking order. Pop-up menus are recognised as viewable
 * override-redirect children of the root window, and a window is closed by sending it the
 * WM_DELETE_WINDOW request a window manager sends for its close box. The error handler set in the
 * constructor is process-wide: errors about windows or drawables that vanished are ignored, any
 * other ends the process. Most input calls end with XSync so the server has handled them before
 * the caller polls for their effect.
 */
#include "XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kvq::e2e {

namespace {

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A window of the program can go between the query that found it and the next request about it;
// that request then fails by its status instead of ending the test. Any other error still does.
int windowMayHaveGone(Display* display, XErrorEvent* e) {
    // Returning 0 ignores the error; the failing request then reports failure through its own
    // status.
    if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) {
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, e->request_code);
    std::abort();
}

}  // namespace

XInput::XInput() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
        throw std::runtime_error("no X display");
    }
    // Installed for every display this process opens, not only display_.
    XSetErrorHandler(windowMayHaveGone);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        throw std::runtime_error("the X server has no XTEST");
    }
}

XInput::~XInput() {
    XCloseDisplay(display_);
}

void XInput::button(int number, bool press) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(number), press ? True : False,
                         CurrentTime);
    XFlush(display_);
}

void XInput::click(int x, int y, int number) {
    // Screen -1 is the pointer's current screen; the pause lets the program see the pointer over
    // the target before the button goes down.
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
    pause(50);
    button(number, true);
    button(number, false);
    XSync(display_, False);
}

void XInput::doubleClick(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
    pause(50);
    for (int i = 0; i < 2; ++i) {
        button(1, true);
        button(1, false);
        pause(40);  // well inside any double-click interval
    }
    XSync(display_, False);
}

void XInput::key(const std::string& keysymName) {
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    // Names are keysym names such as "Return"; an unknown name or a keysym with no key on this
    // keyboard gives code 0.
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display_, sym) : 0;
    if (code == 0) {
        throw std::runtime_error("no key " + keysymName);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
}

unsigned long XInput::topmost(const std::function<bool(const ScreenRect&, bool unframed)>& wanted) {
    const Window root = DefaultRootWindow(display_);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    // XQueryTree lists the root's children from bottom to top of the stacking order.
    if (!XQueryTree(display_, root, &rootReturn, &parent, &children, &n)) {
        return 0;
    }
    Window found = 0;
    // The last children are on top.
    for (unsigned int i = n; i-- > 0 && found == 0;) {
        XWindowAttributes a;
        // Coordinates are relative to the root, as the windows are its children, and so are screen
        // coordinates.
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            wanted(ScreenRect{a.x, a.y, a.width, a.height}, a.override_redirect != 0)) {
            found = children[i];
        }
    }
    XFree(children);
    return found;
}

// r is written only when an unframed window matches; otherwise it keeps its value.
bool XInput::popup(ScreenRect& r) {
    return topmost([&](const ScreenRect& a, bool unframed) {
               if (unframed) {
                   r = a;
               }
               return unframed;
           }) != 0;
}

std::vector<unsigned long> XInput::column(int x, int y, int height) {
    std::vector<unsigned long> out;
    // A strip one pixel wide; a region outside the screen fails with BadMatch, which the handler
    // ignores, and yields an empty vector.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1,
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return out;
    }
    for (int i = 0; i < height; ++i) {
        out.push_back(XGetPixel(image, 0, i));
    }
    XDestroyImage(image);
    return out;
}

void XInput::move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

bool XInput::closeWindowAt(const ScreenRect& r) {
    // Its size, and its place give or take what a frameless window may differ by.
    const Window found = topmost([&](const ScreenRect& a, bool) {
        // The width and height must be equal and r's centre inside the window.
        return a.width == r.width && a.height == r.height && r.centreX() > a.x &&
               r.centreX() < a.x + a.width && r.centreY() > a.y && r.centreY() < a.y + a.height;
    });
    if (found == 0) {
        return false;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = found;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    // WM_DELETE_WINDOW inside WM_PROTOCOLS asks the client to close the window as if its close box
    // were used.
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, found, False, NoEventMask, &e);
    XSync(display_, False);
    return true;
}

}  // namespace kvq::e2e

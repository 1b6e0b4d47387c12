#pragma once
// The program's widgets as its accessibility tree shows them over AT-SPI: found by role and
// name, pressed, given text, measured on the screen. Every call asks the program afresh (no
// cache), so that what a road sees is what the program shows now.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

typedef struct _AtspiAccessible AtspiAccessible;

namespace kvq::e2e {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
};

class Accessible {
  public:
    Accessible() = default;
    explicit Accessible(AtspiAccessible* owned);  // takes the reference
    Accessible(const Accessible& other);
    Accessible& operator=(const Accessible& other);
    ~Accessible();

    explicit operator bool() const { return object_ != nullptr; }

    std::string name() const;
    std::string role() const;  // AT-SPI's role name, e.g. "push button"
    int childCount() const;
    Accessible child(int index) const;
    std::vector<Accessible> children() const;

    // The first descendant in tree order with this role and name (an empty name: any; a name
    // ending in "*": one that starts so). The
    // rows of tables and lists are searched only for a role of theirs ("table cell", "list
    // item"), so that a search for a button does not walk a register.
    Accessible find(std::string_view role, std::string_view name = {}) const;
    std::vector<Accessible> findAll(std::string_view role, std::string_view name = {}) const;

    bool enabled() const;
    bool showing() const;
    bool checked() const;
    ScreenRect extents() const;
    std::string text() const;  // of a text box or a combo box, else ""
    void setText(const std::string& text) const;

    // Starts the first action (a button's press, a menu item's trigger) without waiting for
    // its end: the action may open a modal window whose loop holds the reply back.
    void press() const;

    // The subtree as indented lines, rows of tables cut short (for failure messages).
    std::string dump(int depth = 8) const;

  private:
    friend Accessible applicationOf(pid_t pid);

    // Handles what the bus delivered meanwhile (called between polls).
    void pumpAccessibilityEvents();
    void search(std::string_view role, std::string_view name, bool all,
                std::vector<Accessible>& out) const;
    AtspiAccessible* object_ = nullptr;
};

// Connects to the accessibility bus of this session (DBUS_SESSION_BUS_ADDRESS) once.
void connectAccessibility();

// The application of the process pid, or nothing when it has not appeared yet.
Accessible applicationOf(pid_t pid);

// Handles what the bus delivered meanwhile (called between polls).
void pumpAccessibilityEvents();

}  // namespace kvq::e2e

#pragma once
// One run of the real program from a copy of its folder: started as a child process under the X
// server and the accessibility bus of the test, with a stand-in `xdg-open` first on PATH that
// records what the program would open. Waits are bounded; a step that does not come throws
// with what the program shows at that moment.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Accessible.h"
#include "XInput.h"

namespace kvq::e2e {

// Generous: the machine may be loaded, the program built with sanitizers.
inline constexpr int kStepSeconds = 60;

class ProgramRun {
  public:
    // folder: the program folder to run (its "kestrova"); work: a folder for the stand-in
    // opener, its record and the program's output.
    ProgramRun(std::filesystem::path folder, std::filesystem::path work);
    ~ProgramRun();  // a program still running is killed
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    void start(const std::vector<std::string>& args = {});
    // Waits for the program to end by itself; its exit status.
    int waitForExit(int seconds = kStepSeconds);
    bool running();

    Accessible app() const { return app_; }
    XInput& input() { return input_; }

    // The first top-level window, newest first, that holds an element of this role and name.
    Accessible window(const std::string& role, const std::string& name, int seconds = kStepSeconds);
    // Waits until no window holds such an element.
    void gone(const std::string& role, const std::string& name, int seconds = kStepSeconds);
    // Waits for an element below root.
    Accessible element(const Accessible& root, const std::string& role, const std::string& name,
                       int seconds = kStepSeconds);
    // Waits until the condition holds; what says what was awaited.
    void until(const std::function<bool()>& condition, const std::string& what,
               int seconds = kStepSeconds);
    // Waits for the message box whose text starts so and presses its button.
    void answer(const std::string& textStart, const std::string& button);
    // Asks the window to close as its close box does, and waits until it has gone.
    void close(const Accessible& window);
    // Opens the context menu of the widget with a right click and clicks its first or its last
    // item.
    void contextMenu(const Accessible& widget, bool last = false);
    // Clicks the first or the last item of the pop-up menu that a press opened.
    void popupItem(bool last);
    // Clicks an item of the open pop-up menu by its place: groups holds the number of items
    // between its separators, which are found on the screen; item counts over the whole menu.
    void popupItem(const std::vector<int>& groups, int item);
    // Picks an entry of a combo box: opens its list and clicks the entry.
    void choose(const Accessible& combo, const std::string& entry);
    // Presses the menu item (a bar item's popup item) of the main window.
    void menu(const std::string& item);

    // What the program asked to open, in order.
    std::vector<std::filesystem::path> opened() const;
    // Waits until the program has asked to open `count` files in all.
    std::vector<std::filesystem::path> openedAtLeast(size_t count, int seconds = kStepSeconds);

    // Every window of the program as a tree, and its output so far (for failure messages).
    std::string describe() const;

  private:
    std::filesystem::path folder_;
    std::filesystem::path work_;
    pid_t pid_ = -1;
    int status_ = 0;
    Accessible app_;
    XInput input_;
};

}  // namespace kvq::e2e

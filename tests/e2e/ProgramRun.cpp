/*
 * Runs the program from folder_ as a forked child and drives it with bounded polling. Every wait
 * goes through until(), which dispatches accessibility events, tests a condition, sleeps 100 ms
 * and, once the deadline passes, throws with describe(): the program's window trees and its
 * output. The constructor must come before start(): it sets up the accessibility connection, whose
 * runtime folder the child inherits through the environment, and writes the xdg-open script that
 * start() puts first on PATH. Windows and elements are found through Accessible searches; clicks,
 * keys and pixels go through input_. running() reaps the child and keeps its status in status_ for
 * waitForExit() and start()'s failure message.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "shared/Files.h"

extern char** environ;

namespace kvq::e2e {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Runs of background shorter than this are taken as the gap inside a separator drawn as several
// lines, not as a group of items.
constexpr int kThinnestItem = 8;  // pixels

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

ProgramRun::ProgramRun(fs::path folder, fs::path work)
    : folder_(std::move(folder)), work_(std::move(work)) {
    // Before the program starts: it takes the session's runtime folder from the environment.
    connectAccessibility();
    // Each line the script appends is the first argument of one xdg-open call, later read by
    // opened().
    fs::create_directories(work_ / "bin");
    const fs::path opener = work_ / "bin" / "xdg-open";
    test::writeFile(
        opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (work_ / "opened.txt").string() + "'\n");
    // Owner read, write and execute, so the child can run the script through PATH.
    fs::permissions(opener, fs::perms::owner_all);
}

ProgramRun::~ProgramRun() {
    // running() also reaps a child that already ended, so only a live process is killed and then
    // waited for.
    if (pid_ > 0 && running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ProgramRun::start(const std::vector<std::string>& args) {
    const std::string exe = (folder_ / "kestrova").string();
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    const char* path = ::getenv("PATH");
    // Every variable but PATH is copied, including the XDG_RUNTIME_DIR that connectAccessibility()
    // set in this process.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "PATH=", 5) != 0) {
            env.emplace_back(*e);
        }
    }
    // The script folder comes first; with no PATH in this process a default is used.
    env.push_back("PATH=" + (work_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    env.push_back("QT_QPA_PLATFORM=xcb");
    // The pointers point into the strings of argv and env, which stay alive until execve in the
    // child.
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& s : v) {
            p.push_back(s.data());
        }
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> av = pointers(argv);
    std::vector<char*> ev = pointers(env);
    const std::string log = (work_ / "output.txt").string();
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // The program's stdout and stderr are appended to output.txt; if the file cannot be
        // opened, they stay those of the test.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execve(av[0], av.data(), ev.data());
        ::_exit(127);
    }
    const pid_t pid = pid_;
    // Ends as soon as the application shows on the bus, or when the child has ended and can never
    // show.
    until([this, pid] { return static_cast<bool>(app_ = applicationOf(pid)) || !running(); },
          "the program on the accessibility bus");
    if (!app_) {
        throw std::runtime_error("the program ended at its start (status " +
                                 std::to_string(status_) + ")\n" + describe());
    }
}

bool ProgramRun::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    // WNOHANG: 0 means still running, the pid means it ended and is now reaped.
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        // An exit code as is; a signal as 128 plus its number, e.g. SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // A reaped pid must not be waited for again; with -1, later calls return false at once.
        pid_ = -1;
        return false;
    }
    return r == 0;
}

int ProgramRun::waitForExit(int seconds) {
    until([this] { return !running(); }, "the end of the program", seconds);
    return status_;
}

void ProgramRun::until(const std::function<bool()>& condition, const std::string& what,
                       int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (true) {
        // Events are dispatched before each test so the condition sees what the program has sent
        // meanwhile.
        pumpAccessibilityEvents();
        if (condition()) {
            return;
        }
        // The condition is tested at least once, even with zero seconds.
        if (Clock::now() > end) {
            throw std::runtime_error("not within " + std::to_string(seconds) + " s: " + what +
                                     "\n" + describe());
        }
        pause(100);
    }
}

Accessible ProgramRun::window(const std::string& role, const std::string& name, int seconds) {
    Accessible found;
    until(
        [&] {
            const std::vector<Accessible> windows = app_.children();
            // Windows are tried from the last child to the first, so a window listed later wins
            // over an earlier one holding the same element.
            for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
                if (w->find(role, name)) {
                    found = *w;
                    return true;
                }
            }
            return false;
        },
        "a window with " + role + " '" + name + "'", seconds);
    return found;
}

void ProgramRun::gone(const std::string& role, const std::string& name, int seconds) {
    until(
        [&] {
            // Holds when no window has the element, including when the application has no windows
            // left.
            for (const Accessible& w : app_.children()) {
                if (w.find(role, name)) {
                    return false;
                }
            }
            return true;
        },
        "no window with " + role + " '" + name + "'", seconds);
}

Accessible ProgramRun::element(const Accessible& root, const std::string& role,
                               const std::string& name, int seconds) {
    Accessible found;
    until([&] { return static_cast<bool>(found = root.find(role, name)); },
          role + " '" + name + "' in " + root.role() + " '" + root.name() + "'", seconds);
    return found;
}

void ProgramRun::answer(const std::string& textStart, const std::string& button) {
    // The trailing "*" makes nameMatches() accept any label that starts with textStart.
    const Accessible box = window("label", textStart + "*");
    element(box, "push button", button).press();
}

void ProgramRun::close(const Accessible& w) {
    const ScreenRect place = w.extents();
    // The place is read once, before the first try; the X window is then looked for until it
    // matches that size and place.
    until([&] { return input_.closeWindowAt(place); }, "the window's place on the screen");
    until([&] { return !w.showing(); }, "the window closed");
}

void ProgramRun::popupItem(bool last) {
    ScreenRect menu;
    until([&] { return input_.popup(menu); }, "a pop-up menu");
    // The first item lies at the top, the last at the bottom: a few pixels inside the frame.
    input_.click(menu.centreX(), last ? menu.y + menu.height - 12 : menu.y + 12);
    // The menu counts as closed once no unframed window is the topmost match.
    until([&] { return !input_.popup(menu); }, "the pop-up menu closed");
}

namespace {

// The spans between the separators of a pop-up menu, from one column of its pixels near its
// right edge, where no item text reaches: the background is the commonest colour there; the
// frame and the separators differ from it.
std::vector<std::pair<int, int>> menuGroups(const std::vector<unsigned long>& px) {
    // In a column of 100 pixels with frame rows at 0 and 99 and a separator at 40 and 41, the
    // background is the colour of the other 96 rows; top becomes 1, bottom 99, and the spans are
    // [1, 40) and [42, 99): row 41 starts a run too short to count.
    std::map<unsigned long, int> counts;
    for (unsigned long p : px) {
        ++counts[p];
    }
    unsigned long background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts) {
        // Strict comparison over the ascending map keeps the lowest colour value when counts tie.
        if (n > most) {
            most = n;
            background = colour;
        }
    }
    const int height = static_cast<int>(px.size());
    int top = 0;
    while (top < height && px[static_cast<size_t>(top)] != background) {
        ++top;
    }
    int bottom = height;
    while (bottom > top && px[static_cast<size_t>(bottom - 1)] != background) {
        --bottom;
    }
    std::vector<std::pair<int, int>> spans;
    int start = top;
    for (int y = top; y < bottom; ++y) {
        if (px[static_cast<size_t>(y)] != background) {
            // A separator may be drawn as more than one line; no item is that thin.
            if (y - start >= kThinnestItem) {
                spans.emplace_back(start, y);
            }
            start = y + 1;
        }
    }
    if (bottom - start >= kThinnestItem) {
        spans.emplace_back(start, bottom);
    }
    return spans;
}

}  // namespace

void ProgramRun::popupItem(const std::vector<int>& groups, int item) {
    ScreenRect menu;
    until([&] { return input_.popup(menu); }, "a pop-up menu");
    // Away from the menu, so that no item is lit while its pixels are read.
    input_.move(menu.x + menu.width + 40, menu.y + menu.height + 40);
    // Read until the menu is drawn whole: a loaded machine may show it before painting it.
    std::vector<std::pair<int, int>> spans;
    until(
        [&] {
            // Six pixels inside the right edge; the spans come back relative to menu.y, as the
            // column starts there.
            spans = menuGroups(input_.column(menu.x + menu.width - 6, menu.y, menu.height));
            return spans.size() == groups.size();
        },
        "a pop-up menu of " + std::to_string(groups.size()) + " groups of items drawn");
    for (size_t g = 0; g < groups.size(); ++g) {
        if (item < groups[g]) {
            // Items of a group are taken as equal in height. With groups {3, 2} and item 4, the
            // first group is passed (item becomes 1) and, for a span [42, 99), height is 28 and
            // the click lands at menu.y + 42 + 28 + 14.
            const int height = (spans[g].second - spans[g].first) / groups[g];
            input_.click(menu.centreX(), menu.y + spans[g].first + height * item + height / 2);
            until([&] { return !input_.popup(menu); }, "the pop-up menu closed");
            return;
        }
        item -= groups[g];
    }
    // item was at least the total count of items in groups.
    throw std::runtime_error("no such item in the pop-up menu");
}

void ProgramRun::contextMenu(const Accessible& widget, bool last) {
    input_.rightClick(widget);
    popupItem(last);
}

void ProgramRun::choose(const Accessible& combo, const std::string& entry) {
    // The combo box's name is taken as its current entry, so choosing the current one does
    // nothing.
    if (combo.name() == entry) {
        return;
    }
    input_.click(combo);
    const Accessible item = element(combo, "list item", entry);
    until(
        [&] {
            ScreenRect list;
            const ScreenRect at = item.extents();
            // The item's centre must lie inside the open list's window, so the click does not land
            // before the list is placed.
            return item.showing() && input_.popup(list) && at.height > 0 && at.centreY() > list.y &&
                   at.centreY() < list.y + list.height;
        },
        "the combo box list open");
    input_.click(item);
    until([&] { return combo.name() == entry; }, "'" + entry + "' chosen");
}

void ProgramRun::menu(const std::string& item) {
    const Accessible main = window("menu bar", "");
    // The item is looked for inside the menu bar, not anywhere in the main window.
    element(main.find("menu bar"), "menu item", item).press();
}

std::vector<fs::path> ProgramRun::opened() const {
    std::vector<fs::path> out;
    std::istringstream lines(test::readFile(work_ / "opened.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            out.emplace_back(line);
        }
    }
    return out;
}

std::vector<fs::path> ProgramRun::openedAtLeast(size_t count, int seconds) {
    // The file is read again on each poll and once more for the result.
    until([&] { return opened().size() >= count; },
          std::to_string(count) + " files asked to be opened", seconds);
    return opened();
}

std::string ProgramRun::describe() const {
    std::string out = "Windows of the program:\n";
    for (const Accessible& w : app_.children()) {
        out += w.dump(10);
    }
    out += "Output of the program:\n" + test::readFile(work_ / "output.txt");
    return out;
}

}  // namespace kvq::e2e

/*
 * Wraps AT-SPI accessible objects in a reference-counted value type and lets tests walk, search,
 * read and act on a program's accessibility tree. Each Accessible owns one GObject reference:
 * construction from a raw pointer adopts it, copies add one and destruction drops one. Queries go
 * through AT-SPI calls whose errors are collected and discarded by ErrorSink, so a failing call
 * yields an empty string, zero or an empty Accessible. connectAccessibility must run once before
 * any query; applicationOf calls it itself and then picks the program's application off the
 * desktop by process id.
 */
#include "Accessible.h"

#include <atspi/atspi.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "support/TempDir.h"

namespace kvq::e2e {

namespace fs = std::filesystem;

namespace {

// Collects the GError of one AT-SPI call and frees it when the sink leaves scope; the error itself
// is never read, so callers fall back to the call's empty result.
struct ErrorSink {
    GError* error = nullptr;
    ~ErrorSink() {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
    // Overloaded so that writing &e at a call site passes the GError** the AT-SPI functions
    // expect.
    GError** operator&() { return &error; }
};

// Turns a string owned by GLib into a std::string and frees the original; a null result becomes
// "".
std::string take(gchar* s) {
    std::string out = s != nullptr ? s : "";
    g_free(s);
    return out;
}

// An empty pattern matches any name; a pattern "Save*" matches "Save" and "Save as" but not
// "Unsaved"; otherwise the names must be equal.
bool nameMatches(const std::string& actual, std::string_view wanted) {
    if (wanted.empty()) {
        return true;
    }
    if (wanted.back() == '*') {
        return actual.starts_with(wanted.substr(0, wanted.size() - 1));
    }
    return actual == wanted;
}

// Roles of containers whose children are rows; search() does not descend into these unless it
// looks for a row role.
bool isRows(const std::string& role) {
    return role == "table" || role == "list" || role == "tree table" || role == "tree";
}

bool isRowRole(std::string_view role) {
    return role == "table cell" || role == "list item" || role == "table row header" ||
           role == "table column header";
}

bool hasState(AtspiAccessible* a, AtspiStateType state) {
    if (a == nullptr) {
        return false;
    }
    AtspiStateSet* set = atspi_accessible_get_state_set(a);
    if (set == nullptr) {
        return false;
    }
    const bool has = atspi_state_set_contains(set, state);
    g_object_unref(set);
    return has;
}

}  // namespace

Accessible::Accessible(AtspiAccessible* owned) : object_(owned) {}

Accessible::Accessible(const Accessible& other) : object_(other.object_) {
    if (object_ != nullptr) {
        g_object_ref(object_);
    }
}

// Copy-and-swap: the temporary takes the old pointer and releases its reference when it goes out
// of scope.
Accessible& Accessible::operator=(const Accessible& other) {
    if (this != &other) {
        Accessible copy(other);
        std::swap(object_, copy.object_);
    }
    return *this;
}

Accessible::~Accessible() {
    if (object_ != nullptr) {
        g_object_unref(object_);
    }
}

std::string Accessible::name() const {
    ErrorSink e;
    return object_ ? take(atspi_accessible_get_name(object_, &e)) : "";
}

std::string Accessible::role() const {
    ErrorSink e;
    return object_ ? take(atspi_accessible_get_role_name(object_, &e)) : "";
}

int Accessible::childCount() const {
    ErrorSink e;
    // AT-SPI reports -1 on failure; clamping to 0 lets children() loop zero times.
    return object_ ? std::max(0, atspi_accessible_get_child_count(object_, &e)) : 0;
}

Accessible Accessible::child(int index) const {
    ErrorSink e;
    return Accessible(object_ ? atspi_accessible_get_child_at_index(object_, index, &e) : nullptr);
}

std::vector<Accessible> Accessible::children() const {
    std::vector<Accessible> out;
    const int n = childCount();
    for (int i = 0; i < n; ++i) {
        // Children that AT-SPI fails to return come back empty and are skipped, so the result may
        // hold fewer than childCount() entries.
        if (Accessible c = child(i)) {
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Depth-first, in tree order: each child is tested before its own subtree, so with all false the
// first match in pre-order wins. A matching child is still descended into, so findAll can also
// return matches nested inside it. Searching for "push button" skips the cells of a "table" child;
// searching for "table cell" walks them.
void Accessible::search(std::string_view role, std::string_view name, bool all,
                        std::vector<Accessible>& out) const {
    for (const Accessible& c : children()) {
        const std::string r = c.role();
        if (r == role && nameMatches(c.name(), name)) {
            out.push_back(c);
            if (!all) {
                return;
            }
        }
        if (!isRows(r) || isRowRole(role)) {
            c.search(role, name, all, out);
            // A match found deeper ends the whole search when only the first is wanted.
            if (!all && !out.empty()) {
                return;
            }
        }
    }
}

Accessible Accessible::find(std::string_view role, std::string_view name) const {
    std::vector<Accessible> out;
    search(role, name, false, out);
    return out.empty() ? Accessible() : out.front();
}

std::vector<Accessible> Accessible::findAll(std::string_view role, std::string_view name) const {
    std::vector<Accessible> out;
    search(role, name, true, out);
    return out;
}

bool Accessible::enabled() const {
    return hasState(object_, ATSPI_STATE_ENABLED);
}
bool Accessible::showing() const {
    return hasState(object_, ATSPI_STATE_SHOWING);
}
bool Accessible::checked() const {
    return hasState(object_, ATSPI_STATE_CHECKED);
}

// Screen coordinates; an object without a component interface, or a failed call, gives an all-zero
// rectangle.
ScreenRect Accessible::extents() const {
    ScreenRect r;
    AtspiComponent* c = object_ ? atspi_accessible_get_component_iface(object_) : nullptr;
    if (c == nullptr) {
        return r;
    }
    ErrorSink e;
    if (AtspiRect* rect = atspi_component_get_extents(c, ATSPI_COORD_TYPE_SCREEN, &e)) {
        r = {rect->x, rect->y, rect->width, rect->height};
        g_free(rect);
    }
    g_object_unref(c);
    return r;
}

std::string Accessible::text() const {
    AtspiText* t = object_ ? atspi_accessible_get_text_iface(object_) : nullptr;
    if (t == nullptr) {
        return {};
    }
    ErrorSink e;
    // End offset -1 asks for the text up to its end.
    std::string out = take(atspi_text_get_text(t, 0, -1, &e));
    g_object_unref(t);
    return out;
}

void Accessible::setText(const std::string& text) const {
    AtspiEditableText* t = object_ ? atspi_accessible_get_editable_text_iface(object_) : nullptr;
    if (t == nullptr) {
        // Objects without an editable-text interface, e.g. a label, cannot take text.
        throw std::runtime_error("not an editable text: " + role() + " '" + name() + "'");
    }
    ErrorSink e;
    const bool done = atspi_editable_text_set_text_contents(t, text.c_str(), &e);
    g_object_unref(t);
    if (!done) {
        throw std::runtime_error("the text was refused: " + text);
    }
}

void Accessible::press() const {
    if (object_ == nullptr) {
        throw std::runtime_error("press on nothing");
    }
    // Reads the object's application connection, bus name and object path directly, so the
    // DoAction call can be sent without waiting for a reply.
    auto* o = reinterpret_cast<AtspiObject*>(object_);
    DBusConnection* bus = o->app != nullptr ? o->app->bus : nullptr;
    if (bus == nullptr) {
        throw std::runtime_error("no bus for " + name());
    }
    DBusMessage* m = dbus_message_new_method_call(o->app->bus_name, o->path,
                                                  "org.a11y.atspi.Action", "DoAction");
    // Action index 0 is the object's first action.
    dbus_int32_t index = 0;
    dbus_message_append_args(m, DBUS_TYPE_INT32, &index, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(m, TRUE);
    dbus_connection_send(bus, m, nullptr);
    // Flushing pushes the message out now, since nothing else waits on this connection afterwards.
    dbus_connection_flush(bus);
    dbus_message_unref(m);
}

std::string Accessible::dump(int depth) const {
    std::string out;
    struct Walk {
        std::string& out;
        void operator()(const Accessible& a, int level, int depth) const {
            out += std::string(static_cast<size_t>(level) * 2, ' ') + a.role() + " '" + a.name() +
                   "'\n";
            if (level >= depth) {
                return;
            }
            const int n = a.childCount();
            // Children of row containers are cut at 12: a table of 30 rows at level 1 prints 12
            // rows at level 2 and then one "..." line indented four spaces.
            const int shown = isRows(a.role()) ? std::min(n, 12) : n;
            for (int i = 0; i < shown; ++i) {
                (*this)(a.child(i), level + 1, depth);
            }
            if (shown < n) {
                out += std::string(static_cast<size_t>(level + 1) * 2, ' ') + "...\n";
            }
        }
    };
    Walk{out}(*this, 0, depth);
    return out;
}

namespace {

// The session bus starts the accessibility bus on demand; this tells it to put its socket in a
// runtime folder of this run's own, apart from any other run on the same display.
void useRuntimeFolder(const std::string& folder) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection is closed at the end without touching the connection shared with
    // AT-SPI.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus == nullptr) {
        const std::string message = error.message != nullptr ? error.message : "";
        dbus_error_free(&error);
        throw std::runtime_error("no session bus: " + message);
    }
    DBusMessage* m =
        dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "UpdateActivationEnvironment");
    DBusMessageIter args, dict, entry;
    dbus_message_iter_init_append(m, &args);
    // The method takes a{ss}; one entry is sent, XDG_RUNTIME_DIR set to the folder.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &dict);
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char* key = "XDG_RUNTIME_DIR";
    const char* value = folder.c_str();
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &value);
    dbus_message_iter_close_container(&dict, &entry);
    dbus_message_iter_close_container(&args, &dict);
    // Blocks for at most 10000 ms; the error is checked only after the message and connection are
    // released, so no path leaks them.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, m, 10000, &error);
    dbus_message_unref(m);
    if (reply != nullptr) {
        dbus_message_unref(reply);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    if (dbus_error_is_set(&error)) {
        const std::string message = error.message != nullptr ? error.message : "";
        dbus_error_free(&error);
        throw std::runtime_error("the session bus kept its environment: " + message);
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // and the program's, started from here
}

}  // namespace

void connectAccessibility() {
    // Function-local statics make the setup run once per process; the folder lives until the
    // process ends, as the accessibility bus socket must.
    static test::TempDir runtime;
    // If the lambda throws, the static is not initialised and the next call tries the whole setup
    // again.
    static const bool connected = [] {
        // Access for the owner only (0700), set before the folder is handed to the session bus.
        fs::permissions(runtime.path(), fs::perms::owner_all);
        useRuntimeFolder(runtime.path().string());
        if (atspi_init() < 0) {
            throw std::runtime_error("no accessibility bus");
        }
        return true;
    }();
    (void)connected;
}

Accessible applicationOf(pid_t pid) {
    connectAccessibility();
    // Caching is switched off on the desktop so that each call lists the applications registered
    // now, including one that just appeared.
    Accessible desktop(atspi_get_desktop(0));
    atspi_accessible_set_cache_mask(desktop.object_, ATSPI_CACHE_NONE);
    for (const Accessible& app : desktop.children()) {
        ErrorSink e;
        if (static_cast<pid_t>(atspi_accessible_get_process_id(app.object_, &e)) == pid) {
            atspi_accessible_set_cache_mask(app.object_, ATSPI_CACHE_NONE);
            // Dropping anything already cached for the application makes later queries ask the
            // program itself.
            atspi_accessible_clear_cache(app.object_);
            return app;
        }
    }
    // An empty Accessible: the program has not registered yet, or the pid is another process's.
    return {};
}

void pumpAccessibilityEvents() {
    // Dispatches pending events of the default main context without blocking, until an iteration
    // finds nothing to do.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

}  // namespace kvq::e2e

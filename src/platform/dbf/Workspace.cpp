/*
 * Holds the tables a process has open, each under a case-insensitive alias, in the order of
 * opening, together with the index of the current one and the settings they all point at. open()
 * loads a table, makes it current and tells the listener; close() and closeAll() first write what
 * each table holds, keeping any failure in lastError instead of throwing. commit() and flush() go
 * through every table and rethrow the first DbfError only after all were tried. networkError and
 * lastError stay as set until the caller resets or overwrites them.
 */
#include "platform/dbf/Workspace.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "platform/dbf/File.h"
#include "platform/dbf/Format.h"
#include "platform/text/TextUtil.h"

namespace kvq::dbf {

struct Workspace::Impl {
    EngineSettings settings;                     // first: the tables point at it and go before it
    std::vector<std::unique_ptr<Table>> tables;  // in the order of opening
    // Index into tables, -1 when no table is current.
    int current = -1;
    bool networkError = false;
    std::string lastError;
    std::function<void()> openedOrClosed;

    void notify() const {
        if (openedOrClosed) {
            openedOrClosed();
        }
    }

    // Used where closing must not throw: the failure is kept only as text in lastError.
    void commitQuietly(Table& t) {
        try {
            t.commit();
        } catch (const DbfError& e) {
            lastError = e.what();
        }
    }

    // Runs step on every table; throws the first failure after trying every one.
    void eachTable(const std::function<void(Table&)>& step);

    // Aliases are compared in ASCII upper case, so "orders" finds a table opened as "ORDERS".
    int find(std::string_view alias) const {
        const std::string a = text::upperAscii(alias);
        for (size_t i = 0; i < tables.size(); ++i) {
            if (text::upperAscii(tables[i]->alias()) == a) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

Workspace::Workspace() : impl_(std::make_unique<Impl>()) {}
Workspace::Workspace(std::function<Date()> today) : Workspace() {
    // Without a clock, today() falls back to the system date.
    impl_->settings.today = std::move(today);
}
Workspace::~Workspace() = default;

Date Workspace::today() const {
    if (impl_->settings.today) {
        return impl_->settings.today();
    }
    const format::HeaderDate d = format::today();
    return Date{d.year, d.month, d.day};
}

void Workspace::create(const std::filesystem::path& path, const Structure& structure,
                       std::optional<Date> lastUpdate) {
    const std::string name = path.string();
    const Structure checked = format::checkStructure(structure, name);
    const format::HeaderDate date = lastUpdate ? format::headerDate(*lastUpdate) : format::today();
    std::string bytes = format::makeHeader(checked, format::kCodePage1251, 0, date);
    bytes += format::kFileEnd;
    file::replace(path, bytes, true, name);
}

Table& Workspace::open(const std::filesystem::path& path, std::string alias, Access access) {
    Impl& d = *impl_;
    // E.g. "data/orders.dbf" opens under the alias ORDERS.
    if (alias.empty()) {
        alias = text::upperAscii(path.stem().string());
    }
    try {
        if (d.find(alias) >= 0) {
            throw DbfError(path.string() + ": the alias " + alias + " is already in use");
        }
        d.tables.push_back(Table::load(path, alias, access, &d.settings));
    } catch (const TableBusyError& e) {
        d.networkError = true;
        d.lastError = e.what();
        throw;
    } catch (const DbfError& e) {
        d.lastError = e.what();
        throw;
    }
    d.current = static_cast<int>(d.tables.size()) - 1;
    d.notify();
    return *d.tables.back();
}

// lastError was already set by open(), so nothing is lost by dropping the exception; exceptions of
// other kinds still pass through.
Table* Workspace::tryOpen(const std::filesystem::path& path, std::string alias, Access access) {
    try {
        return &open(path, std::move(alias), access);
    } catch (const DbfError&) {
        return nullptr;
    }
}

bool Workspace::isOpen(std::string_view alias) const {
    return impl_->find(alias) >= 0;
}

Table& Workspace::table(std::string_view alias) {
    const int i = impl_->find(alias);
    if (i < 0) {
        throw DbfError("no table is open under the alias " + std::string(alias));
    }
    return *impl_->tables[static_cast<size_t>(i)];
}

Table& Workspace::select(std::string_view alias) {
    Table& t = table(alias);
    // Runs find again: table() has already thrown when the alias is not open, so the index is
    // never -1 here.
    impl_->current = impl_->find(alias);
    return t;
}

Table& Workspace::current() {
    if (impl_->current < 0) {
        throw DbfError("no table is current");
    }
    return *impl_->tables[static_cast<size_t>(impl_->current)];
}

bool Workspace::hasCurrent() const {
    return impl_->current >= 0;
}

void Workspace::close(std::string_view alias) {
    Impl& d = *impl_;
    const int i = d.find(alias);
    if (i < 0) {
        return;
    }
    // Written before it is erased, so whatever commit could not write is reported but the table
    // still closes.
    d.commitQuietly(*d.tables[static_cast<size_t>(i)]);
    d.tables.erase(d.tables.begin() + i);
    // Keeps current on the same table: with A, B, C open and C current at 2, closing B makes C
    // current at 1; closing the current table leaves none current.
    if (d.current == i) {
        d.current = -1;
    } else if (d.current > i) {
        --d.current;
    }
    d.notify();
}

void Workspace::closeAll() {
    for (const auto& t : impl_->tables) {
        impl_->commitQuietly(*t);
    }
    // The listener is told once, and not at all when nothing was open.
    const bool any = !impl_->tables.empty();
    impl_->tables.clear();
    impl_->current = -1;
    if (any) {
        impl_->notify();
    }
}

void Workspace::setOpenOrCloseListener(std::function<void()> listener) {
    impl_->openedOrClosed = std::move(listener);
}

void Workspace::Impl::eachTable(const std::function<void(Table&)>& step) {
    std::exception_ptr first;  // of its own kind, not cut down to a DbfError
    for (const auto& t : tables) {
        try {
            // Only DbfError is collected; any other exception leaves at once, skipping the
            // remaining tables.
            step(*t);
        } catch (const DbfError& e) {
            lastError = e.what();
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

void Workspace::commit() {
    impl_->eachTable([](Table& t) { t.commit(); });
}

void Workspace::flush() {
    impl_->eachTable([](Table& t) { t.flush(); });
}

std::vector<std::string> Workspace::aliases() const {
    std::vector<std::string> out;
    for (const auto& t : impl_->tables) {
        out.push_back(t->alias());
    }
    return out;
}

bool Workspace::hideDeleted() const {
    return impl_->settings.hideDeleted;
}
void Workspace::setHideDeleted(bool hide) {
    impl_->settings.hideDeleted = hide;
}
bool Workspace::networkError() const {
    return impl_->networkError;
}
void Workspace::clearNetworkError() {
    impl_->networkError = false;
}
const std::string& Workspace::lastError() const {
    return impl_->lastError;
}

}  // namespace kvq::dbf

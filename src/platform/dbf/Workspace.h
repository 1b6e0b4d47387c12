#pragma once
// Work areas: the open tables of the process by alias, the current one, and the settings they
// share (the switch that hides deleted records).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq::dbf {

class Workspace {
  public:
    Workspace();
    // today gives the date of last update written into the headers of its tables.
    explicit Workspace(std::function<Date()> today);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Creates a new empty table (code page byte of Windows-1251), written whole or not at all;
    // an existing file is replaced. Without lastUpdate the header gets the system's date.
    // Throws DbfError for a bad structure.
    static void create(const std::filesystem::path& path, const Structure& structure,
                       std::optional<Date> lastUpdate = std::nullopt);

    // Today by this workspace's clock (the system's date when it has none).
    Date today() const;

    // Opens a table under an alias (default: the file name in upper case without extension)
    // and makes it current. Throws DbfError when the file is missing or damaged; when another
    // process holds it, sets networkError() and throws as well.
    Table& open(const std::filesystem::path& path, std::string alias = {},
                Access access = Access::Exclusive);
    // Like open, but returns nothing instead of throwing (the message is in lastError()).
    Table* tryOpen(const std::filesystem::path& path, std::string alias = {},
                   Access access = Access::Exclusive);

    bool isOpen(std::string_view alias) const;
    Table& table(std::string_view alias);   // throws DbfError when not open
    Table& select(std::string_view alias);  // makes it current
    Table& current();                       // throws DbfError when none is open
    bool hasCurrent() const;
    // Closing writes what the table still holds in memory; a failure to do so is kept in
    // lastError() (closing never throws).
    void close(std::string_view alias);
    void closeAll();
    // Writes the records every open table still holds in memory (see Table::commit). Throws
    // DbfError for the first table that cannot be written, after trying every one.
    void commit();
    // Flushes every open table changed since its last flush (see Table::flush). Throws DbfError
    // for the first table that cannot be flushed, after trying every one.
    void flush();
    // Aliases in the order of opening (the work areas).
    std::vector<std::string> aliases() const;

    // The process-wide switch: true hides records marked as deleted.
    bool hideDeleted() const;
    void setHideDeleted(bool hide);

    // Set when an opening failed because another process holds the file; reset by the caller.
    bool networkError() const;
    void clearNetworkError();
    const std::string& lastError() const;

    // Called after every table opened or closed (for what must follow the open tables).
    void setOpenOrCloseListener(std::function<void()> listener);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Shows deleted records while it lives and restores the switch as it was, on every path.
class ShowDeletedScope {
  public:
    explicit ShowDeletedScope(Workspace& ws) : ws_(ws), saved_(ws.hideDeleted()) {
        ws_.setHideDeleted(false);
    }
    ~ShowDeletedScope() { ws_.setHideDeleted(saved_); }
    ShowDeletedScope(const ShowDeletedScope&) = delete;
    ShowDeletedScope& operator=(const ShowDeletedScope&) = delete;

  private:
    Workspace& ws_;
    bool saved_;
};

}  // namespace kvq::dbf

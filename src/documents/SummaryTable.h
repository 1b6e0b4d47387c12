#pragma once
// A summary made by the table engine's totalling, read by a register and gone when it is done.
// The file gets a name of its own in the process's scratch folder, so nothing another user left
// in a shared folder (a planted link, a file held open) is written through or replaced.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq {
struct Context;
}

namespace kvq::documents {

class SummaryTable {
  public:
    // Totals the visible records of source in its current order into a new table, opens it
    // (writable) under alias in ctx.db and returns it. nullptr when it cannot be made or opened:
    // nothing is shown and nothing is left behind, the caller shows its own stop box.
    static std::unique_ptr<SummaryTable> make(
        Context& ctx, dbf::Table& source, const std::string& alias,
        const std::function<std::string(const dbf::Table&)>& key,
        const std::vector<std::string>& sumFields);

    ~SummaryTable();
    SummaryTable(const SummaryTable&) = delete;
    SummaryTable& operator=(const SummaryTable&) = delete;

    dbf::Table& table() { return *table_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    SummaryTable(Context& ctx, std::filesystem::path path) : ctx_(ctx), path_(std::move(path)) {}

    Context& ctx_;
    std::filesystem::path path_;
    std::string alias_;
    dbf::Table* table_ = nullptr;  // owned by ctx_.db while open
};

}  // namespace kvq::documents

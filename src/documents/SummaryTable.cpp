#include "documents/SummaryTable.h"

#include <cctype>
#include <exception>
#include <system_error>

#include "core/Context.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/TempNames.h"

namespace kvq::documents {

namespace {

// The alias as a harmless file-name prefix: letters and digits only.
std::string prefixOf(const std::string& alias) {
    std::string s;
    for (char c : alias) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s.empty() ? "sum" : s;
}

}  // namespace

std::unique_ptr<SummaryTable> SummaryTable::make(
    Context& ctx, dbf::Table& source, const std::string& alias,
    const std::function<std::string(const dbf::Table&)>& key,
    const std::vector<std::string>& sumFields) {
    if (ctx.PATHTMP.empty())
        return nullptr;
    // The unique empty file reserves the name; the totalling replaces it.
    std::filesystem::path file =
        files::makeUniqueFile(ctx.PATHTMP / files::temporaryPattern(prefixOf(alias)));
    if (file.empty())
        return nullptr;
    std::unique_ptr<SummaryTable> summary(new SummaryTable(ctx, std::move(file)));
    try {
        source.total(summary->path_, key, sumFields);
        summary->table_ = &ctx.db.open(summary->path_, alias, dbf::Access::Exclusive);
        summary->alias_ = summary->table_->alias();
    } catch (const std::exception&) {
        return nullptr;
    }
    return summary;
}

SummaryTable::~SummaryTable() {
    // Close only our own table: the alias may have been closed and taken by another since.
    if (table_ && ctx_.db.isOpen(alias_) && ctx_.db.table(alias_).path() == path_)
        ctx_.db.close(alias_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace kvq::documents

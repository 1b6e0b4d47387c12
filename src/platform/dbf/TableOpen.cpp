// Opening a table: the header and its fields checked, the shape of the file after the counted
// records judged (cut short, more records, an append cut short) and, when it is opened
// exclusively, mended; and the close.
#include "platform/dbf/Table.h"

#include "platform/dbf/TableImpl.h"

namespace kvq::dbf {
namespace {

// Whole records closed by the end byte after the counted ones: the shape of a count written too
// low rather than of an append cut short (that leaves its records without the end byte after
// them, or the room taken ahead). Such a table is damaged: neither cut nor written over.
bool looksLikeMoreRecords(const file::Fd& fd, uint64_t end, uint64_t size,
                          const format::Layout& layout, const std::string& name) {
    if ((size - end - 1) % layout.recordLength != 0) {
        return false;
    }
    char last = 0;
    file::readAt(fd, &last, 1, size - 1, name);
    return last == format::kFileEnd;
}

// The end byte right after the counted records, and nothing after it.
bool closedByEndByte(const file::Fd& fd, uint64_t end, uint64_t size, const std::string& name) {
    if (size != end + 1) {
        return false;
    }
    char last = 0;
    file::readAt(fd, &last, 1, end, name);
    return last == format::kFileEnd;
}

}  // namespace

// ---- Opening -------------------------------------------------------------------------------

Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Table::~Table() {
    if (impl_) {
        try {
            impl_->settle();
        } catch (const DbfError&) {
            // Nowhere to report it from here; Workspace::close and commit report it first. The
            // next exclusive opening cuts the room off.
        }
    }
    if (impl_ && impl_->rangeLocked) {
        file::rangeUnlock(impl_->fd);
    }
}

std::unique_ptr<Table> Table::load(const std::filesystem::path& path, std::string alias,
                                   Access access, const EngineSettings* settings) {
    auto impl = std::make_unique<Impl>();
    impl->alias = std::move(alias);
    impl->path = path;
    impl->name = path.string();
    impl->access = access;
    impl->settings = settings;
    const std::string& name = impl->name;
    const bool exclusive = access == Access::Exclusive;

    // The lock is taken on what the path names after locking, not on a file replaced meanwhile.
    for (int attempt = 0;; ++attempt) {
        file::Fd fd = file::open(path, exclusive);
        if (!file::tryFlock(fd, exclusive, name)) {
            throw TableBusyError(name + ": the table is in use by another program");
        }
        if (file::samePath(fd, path) || attempt == 5) {
            impl->fd = std::move(fd);
            break;
        }
    }

    uint64_t size = file::size(impl->fd, name);
    if (size < format::kHeaderSize) {
        throw DbfError(name + ": the file is too short to be a dBase table (" +
                       std::to_string(size) + " bytes)");
    }
    std::string fixed(format::kHeaderSize, '\0');
    file::readAt(impl->fd, fixed.data(), fixed.size(), 0, name);
    const uint32_t headerLength = format::headerLength(fixed);
    if (headerLength > size) {
        throw DbfError(name + ": the header length " + std::to_string(headerLength) +
                       " runs past the end of the file");
    }
    std::string header(std::max<size_t>(headerLength, format::kHeaderSize), '\0');
    file::readAt(impl->fd, header.data(), header.size(), 0, name);
    impl->layout = format::parseHeader(header, name);
    impl->header = std::move(header);

    const uint64_t whole = (size - impl->layout.headerLength) / impl->layout.recordLength;
    impl->count = impl->layout.recordCount;
    const uint64_t end =
        impl->layout.headerLength + static_cast<uint64_t>(impl->count) * impl->layout.recordLength;
    if (impl->layout.recordCount > whole) {
        impl->damage = Damage::CutShort;
        impl->count = static_cast<uint32_t>(whole);
    } else if (size > end + 1 && looksLikeMoreRecords(impl->fd, end, size, impl->layout, name)) {
        impl->damage = Damage::RecordsAfterCount;
    } else if (exclusive && !closedByEndByte(impl->fd, end, size, name)) {
        // Bytes after the counted records (a write of appended records that ended before the
        // count was written), or no end byte after them (a copy that lost it): cut off and the
        // end byte written, so that the file is a sound table again.
        impl->wrote();
        file::resize(impl->fd, end, name);
        file::writeAt(impl->fd, std::string_view(&format::kFileEnd, 1), end, name);
        size = end + 1;
    }
    impl->fileSize = size;
    impl->map.cover(impl->fd, size, !impl->readOnly(), name);
    for (size_t i = 0; i < impl->layout.fields.size(); ++i) {
        impl->byName.emplace(impl->layout.fields[i].name, static_cast<int>(i));
    }
    std::unique_ptr<Table> t(new Table(std::move(impl)));
    t->goTop();
    return t;
}

}  // namespace kvq::dbf

/*
 * Extracts the VS_VERSIONINFO resource from a PE image and answers path lookups in it. FileSource
 * and MemorySource give bounds-checked reads; PeImage reads the headers and section table and maps
 * relative virtual addresses to file offsets; findVersion walks type, name and language
 * directories to one data entry and copies at most kMaxVersionResource bytes. VersionInfo keeps
 * that copy and parses blocks again on each lookup, one path component at a time. versionValues
 * and FILEVERSINFO pick a string table from the first translation and look each name up in it.
 */
#include "platform/files/VersionResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system/System.h"
#include "platform/text/Cp1251.h"

namespace kvq::files {
namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectory = 2;  // index among the data directories
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::size_t kSectionHeaderSize = 40;

// Little-endian, as every PE and resource field is stored; the caller must have 2 or 4 readable
// bytes at p.
std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A plain file opened for reading; closed when it goes.
class FileSource : public ByteSource {
  public:
    // On any failure fd_ stays -1 and ok() is false; the size is taken once from fstat, and only a
    // regular file gets past it.
    explicit FileSource(const std::filesystem::path& path) {
        // O_NOFOLLOW: a link is not followed; O_NONBLOCK: a pipe put in place of the file
        // cannot hang the open.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd_ < 0) {
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileSource() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool ok() const { return fd_ >= 0; }
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        // Written with subtraction so offset plus length never overflows: offset is first bounded
        // by size_, then the length by what remains.
        if (fd_ < 0 || offset > size_ || out.size() > size_ - offset) {
            return false;
        }
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + done));
            // An interrupted pread is retried; zero bytes means the file now ends before the range
            // it had at open.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;  // error, or the file shrank under us
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Maps the image range starting at virtualAddress to rawSize bytes found at rawOffset in the file.
struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

// The parts of a PE image needed to reach its resources.
class PeImage {
  public:
    explicit PeImage(const ByteSource& src) : src_(src) {}

    // Fills resourceRva_ and sections_; false when the MZ or PE signature is missing, the optional
    // header magic is unknown, no resource directory is given, or the section table does not fit
    // in the file.
    bool open() {
        std::array<std::uint8_t, 64> dos{};
        if (!src_.read(0, dos) || dos[0] != 'M' || dos[1] != 'Z') {
            return false;
        }
        // The 32-bit value at 0x3C gives where the PE signature lies; an offset past the end makes
        // the read fail.
        const std::uint64_t pe = u32(&dos[0x3C]);
        std::array<std::uint8_t, 24> head{};  // signature + file header
        if (!src_.read(pe, head) || std::memcmp(head.data(), "PE\0\0", 4) != 0) {
            return false;
        }
        // The file header follows the 4-byte signature: the section count is at its byte 2, the
        // optional header size at its byte 16.
        const std::uint16_t sectionCount = u16(&head[6]);
        const std::uint16_t optionalSize = u16(&head[20]);
        const std::uint64_t optional = pe + head.size();

        std::array<std::uint8_t, 2> magicBytes{};
        if (optionalSize < 2 || !src_.read(optional, magicBytes)) {
            return false;
        }
        const std::uint16_t magic = u16(magicBytes.data());
        std::uint32_t countAt = 0;
        std::uint32_t dirsAt = 0;
        // The two optional header layouts put the directory count and the directory array 16 bytes
        // apart.
        if (magic == kPe32Magic) {
            countAt = 92;
            dirsAt = 96;
        } else if (magic == kPe32PlusMagic) {
            countAt = 108;
            dirsAt = 112;
        } else {
            return false;
        }
        // Example for PE32: the resource entry sits at 96 + 2 x 8 = 112, so the optional header
        // needs at least 120 bytes, and a count of two or fewer directories means there is none.
        const std::uint32_t entryAt = dirsAt + kResourceDirectory * 8;
        if (entryAt + 8 > optionalSize) {
            return false;
        }
        std::array<std::uint8_t, 4> count{};
        std::array<std::uint8_t, 8> entry{};
        if (!src_.read(optional + countAt, count) || u32(count.data()) <= kResourceDirectory ||
            !src_.read(optional + entryAt, entry)) {
            return false;
        }
        // Only the directory's RVA is kept; each later read is bounded by the section holding it,
        // not by a directory size.
        resourceRva_ = u32(entry.data());
        if (resourceRva_ == 0) {
            return false;
        }

        // The section table: at most 65535 headers of 40 bytes, and only when the file holds
        // all of them.
        const std::uint64_t tableAt = optional + optionalSize;
        // Widened before multiplying; at most 65535 x 40 = 2,621,400 bytes, allocated only after
        // the file is known to hold them.
        const std::uint64_t tableSize = std::uint64_t{sectionCount} * kSectionHeaderSize;
        if (sectionCount == 0 || tableAt > src_.size() || tableSize > src_.size() - tableAt) {
            return false;
        }
        std::vector<std::uint8_t> table(tableSize);
        if (!src_.read(tableAt, table)) {
            return false;
        }
        sections_.reserve(sectionCount);
        for (std::size_t i = 0; i < sectionCount; ++i) {
            const std::uint8_t* s = table.data() + i * kSectionHeaderSize;
            // Offsets within a section header: virtual size 8, virtual address 12, raw size 16,
            // raw offset 20.
            sections_.push_back({u32(s + 12), u32(s + 8), u32(s + 16), u32(s + 20)});
        }
        return true;
    }

    // The file offset of len bytes at a relative virtual address; the whole range must lie in
    // the raw data of one section and inside the file.
    std::optional<std::uint64_t> fileOffset(std::uint64_t rva, std::uint64_t len) const {
        for (const Section& s : sections_) {
            // A virtual size of zero falls back to the raw size. Example: a section at RVA 0x1000,
            // virtual size 0x200, raw size 0x400 at offset 0x600 maps RVA 0x1010 with length 16 to
            // 0x610.
            const std::uint64_t span = s.virtualSize != 0 ? s.virtualSize : s.rawSize;
            // The first section whose extent holds rva decides; a range overrunning its raw data
            // fails instead of trying a later section.
            if (rva < s.virtualAddress || rva - s.virtualAddress >= span) {
                continue;
            }
            const std::uint64_t delta = rva - s.virtualAddress;
            if (delta > s.rawSize || len > s.rawSize - delta) {
                return std::nullopt;  // not backed by the file
            }
            const std::uint64_t at = std::uint64_t{s.rawOffset} + delta;
            // A section's raw data may claim bytes past the end of the file; this bounds the
            // result by the real size.
            if (at > src_.size() || len > src_.size() - at) {
                return std::nullopt;
            }
            return at;
        }
        return std::nullopt;
    }

    bool readRva(std::uint64_t rva, std::span<std::uint8_t> out) const {
        const auto at = fileOffset(rva, out.size());
        return at && src_.read(*at, out);
    }

    // Checked before anything is allocated for the range.
    bool fitsResource(std::uint64_t offset, std::uint64_t len) const {
        return fileOffset(std::uint64_t{resourceRva_} + offset, len).has_value();
    }
    bool fitsRva(std::uint64_t rva, std::uint64_t len) const {
        return fileOffset(rva, len).has_value();
    }

    // Reads within the resource directory, at an offset from its start.
    bool readResource(std::uint64_t offset, std::span<std::uint8_t> out) const {
        return readRva(std::uint64_t{resourceRva_} + offset, out);
    }

  private:
    const ByteSource& src_;
    std::uint32_t resourceRva_ = 0;
    std::vector<Section> sections_;
};

// The high bit of each 32-bit word of an entry is split off: on the name it marks a named entry,
// on the data a subdirectory.
struct DirEntry {
    bool named;
    std::uint32_t id;  // the id, or the offset of the name when named
    bool subdirectory;
    std::uint32_t offset;  // from the start of the resource directory
};

// The entries of one resource directory (at most 2 x 65535 of 8 bytes).
std::optional<std::vector<DirEntry>> readDirectory(const PeImage& pe, std::uint32_t offset) {
    std::array<std::uint8_t, 16> head{};
    if (!pe.readResource(offset, head)) {
        return std::nullopt;
    }
    // The named count at byte 12 and the id count at byte 14 are summed; the range is checked
    // before the vector is sized, so a large count in a small file allocates nothing.
    const std::size_t count = std::size_t{u16(&head[12])} + u16(&head[14]);
    if (!pe.fitsResource(std::uint64_t{offset} + 16, count * 8)) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(count * 8);
    if (!pe.readResource(std::uint64_t{offset} + 16, bytes)) {
        return std::nullopt;
    }
    std::vector<DirEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t name = u32(&bytes[i * 8]);
        const std::uint32_t data = u32(&bytes[i * 8 + 4]);
        entries.push_back(
            {(name & kHighBit) != 0, name & ~kHighBit, (data & kHighBit) != 0, data & ~kHighBit});
    }
    return entries;
}

// Every failure returns an empty vector, so a broken image and one without a version resource look
// the same to callers.
std::vector<std::uint8_t> findVersion(const ByteSource& src) {
    PeImage pe(src);
    if (!pe.open()) {
        return {};
    }
    // Three levels: type, then name, then language. A tree that goes deeper, or that loops
    // back on itself, ends at the third level without a data entry.
    const auto types = readDirectory(pe, 0);
    if (!types) {
        return {};
    }
    const DirEntry* type = nullptr;
    for (const DirEntry& e : *types) {
        // Only an id entry of the version type that leads to a further directory qualifies, and
        // the first such entry is taken.
        if (!e.named && e.id == kRtVersion && e.subdirectory) {
            type = &e;
            break;
        }
    }
    if (type == nullptr) {
        return {};
    }
    const auto names = readDirectory(pe, type->offset);
    if (!names) {
        return {};
    }
    // The version resource has the id 1; any other name is taken only when that is absent.
    const DirEntry* name = nullptr;
    for (const DirEntry& e : *names) {
        // The first subdirectory is a fallback, replaced by a later id-1 entry: entries [named, id
        // 1] end on id 1, while [id 2, id 3] stay on id 2.
        if (e.subdirectory && (name == nullptr || (!e.named && e.id == 1))) {
            name = &e;
        }
    }
    if (name == nullptr) {
        return {};
    }
    const auto languages = readDirectory(pe, name->offset);
    if (!languages) {
        return {};
    }
    const DirEntry* language = nullptr;
    for (const DirEntry& e : *languages) {
        // The first leaf is read, whatever language id it carries.
        if (!e.subdirectory) {
            language = &e;
            break;
        }
    }
    if (language == nullptr) {
        return {};
    }
    // A data entry is 16 bytes with the data's RVA at 0 and its size at 4; the other fields are
    // not used.
    std::array<std::uint8_t, 16> dataEntry{};
    if (!pe.readResource(language->offset, dataEntry)) {
        return {};
    }
    const std::uint32_t dataRva = u32(&dataEntry[0]);
    const std::uint32_t dataSize = u32(&dataEntry[4]);
    // Fewer than 6 bytes cannot hold a block's length, value length and type.
    if (dataSize < 6) {
        return {};
    }
    // A declared size above the cap is cut to kMaxVersionResource, so at most 65535 bytes are
    // allocated and read whatever the entry claims.
    const std::size_t want = std::min<std::size_t>(dataSize, kMaxVersionResource);
    if (!pe.fitsRva(dataRva, want)) {
        return {};
    }
    std::vector<std::uint8_t> raw(want);
    if (!pe.readRva(dataRva, raw)) {
        return {};
    }
    // The root block's own length may be shorter than the entry's size. Example: entry size 0x400
    // with root length 0x3A4 keeps 0x3A4 bytes; a root length above what was read keeps
    // everything.
    const std::uint16_t length = u16(raw.data());
    if (length < 6) {
        return {};
    }
    raw.resize(std::min<std::size_t>(length, raw.size()));
    // Parsed here so that only a resource whose root key is VS_VERSION_INFO is returned.
    if (VersionInfo(raw).empty()) {
        return {};
    }
    return raw;
}

// Only ASCII a to z fold to upper case; each byte of want is compared as one UTF-16 unit, so other
// units must match exactly.
bool keyEquals(std::u16string_view key, std::string_view want) {
    if (key.size() != want.size()) {
        return false;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        char16_t a = key[i];
        char16_t b = static_cast<unsigned char>(want[i]);
        if (a >= 'a' && a <= 'z') {
            a = static_cast<char16_t>(a - 'a' + 'A');
        }
        if (b >= 'a' && b <= 'z') {
            b = static_cast<char16_t>(b - 'a' + 'A');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

// Rounds up to a multiple of 4: 6 gives 8, 8 stays 8.
std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t{3};
}

// Decodes little-endian UTF-16 up to the first NUL unit or the end, ignoring a trailing odd byte.
// A high surrogate followed by a low one joins them (D83D DE00 gives U+1F600); any unmatched
// surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = u16(&bytes[i * 2]);
        if (u == 0) {
            break;
        }
        char32_t cp = u;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t low = u16(&bytes[(i + 1) * 2]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                cp = 0xFFFD;
            }
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            cp = 0xFFFD;  // a lone half of a pair
        }
        text::appendUtf8(out, cp);
    }
    return out;
}

}  // namespace

// Same subtraction-based bounds as FileSource; memcpy is skipped for an empty range, where the
// span's data pointer may be null.
bool MemorySource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
        return false;
    }
    if (!out.empty()) {
        std::memcpy(out.data(), bytes_.data() + offset, out.size());
    }
    return true;
}

std::vector<std::uint8_t> versionResourceOf(const ByteSource& image) {
    return findVersion(image);
}

std::vector<std::uint8_t> versionResourceOf(std::span<const std::uint8_t> image) {
    // The MemorySource only views image for the duration of the call; the returned bytes are
    // copied out of it.
    return findVersion(MemorySource(image));
}

std::vector<std::uint8_t> versionResourceOfFile(const std::filesystem::path& file) {
    FileSource src(file);
    if (!src.ok()) {
        return {};
    }
    return findVersion(src);
}

// ---------------------------------------------------------------------------------------------
// Blocks of the resource: {length, value length, type, key, padding, value, padding, children}.

struct VersionInfo::Block {
    // Offsets into raw_; valueAt and childrenAt are clamped to end, so every range taken from them
    // lies inside the block.
    std::size_t begin;
    std::size_t end;  // the block's length, clamped to its parent
    std::uint16_t valueLength;
    std::uint16_t type;  // 1 text, 0 binary
    std::u16string key;
    std::size_t valueAt;
    std::size_t childrenAt;
};

namespace {

// Parses the block at begin inside [begin, limit); nothing when it does not fit.
template <typename Block>
std::optional<Block> parseBlock(std::span<const std::uint8_t> raw, std::size_t begin,
                                std::size_t limit) {
    // A block needs its three 16-bit header fields, so at least 6 bytes must remain before limit.
    if (begin > limit || limit - begin < 6) {
        return std::nullopt;
    }
    const std::uint16_t length = u16(&raw[begin]);
    if (length < 6) {
        return std::nullopt;
    }
    Block b{};
    b.begin = begin;
    // A length claiming more than the parent holds is cut to the parent's end.
    b.end = std::min(limit, begin + length);
    b.valueLength = u16(&raw[begin + 2]);
    b.type = u16(&raw[begin + 4]);
    std::size_t at = begin + 6;
    bool terminated = false;
    // The key is UTF-16 up to a NUL that must lie inside the block; a key running to the end makes
    // the block invalid.
    while (at + 2 <= b.end) {
        const char16_t c = u16(&raw[at]);
        at += 2;
        if (c == 0) {
            terminated = true;
            break;
        }
        b.key.push_back(c);
    }
    if (!terminated) {
        return std::nullopt;
    }
    // Example: key "VS_VERSION_INFO" is 15 units plus NUL, so at = 6 + 32 = 38 and the value
    // starts at 40; a 52-byte binary value puts the children at 92.
    b.valueAt = std::min(align4(at), b.end);
    const std::size_t valueBytes =
        b.type == 1 ? std::size_t{b.valueLength} * 2 : std::size_t{b.valueLength};
    b.childrenAt = std::min(align4(b.valueAt + std::min(valueBytes, b.end - b.valueAt)), b.end);
    return b;
}

}  // namespace

VersionInfo::VersionInfo(std::vector<std::uint8_t> raw) : raw_(std::move(raw)) {
    // An over-long vector or one without a valid root keyed VS_VERSION_INFO leaves the object
    // empty, which every lookup reports as not found.
    if (raw_.size() > kMaxVersionResource) {
        raw_.clear();
        return;
    }
    const auto root = parseBlock<Block>(raw_, 0, raw_.size());
    if (!root || !keyEquals(root->key, "VS_VERSION_INFO")) {
        raw_.clear();
    }
}

std::optional<VersionInfo::Block> VersionInfo::find(std::string_view path) const {
    if (raw_.empty()) {
        return std::nullopt;
    }
    // Nothing is cached: each lookup parses from the root again and descends one component per
    // pass of the outer loop.
    auto block = parseBlock<Block>(raw_, 0, raw_.size());
    std::size_t pos = 0;
    while (block) {
        // Leading and doubled backslashes are skipped, so "\" and "" return the root and "\A\\B"
        // acts as "\A\B".
        while (pos < path.size() && path[pos] == '\\') {
            ++pos;
        }
        if (pos >= path.size()) {
            return block;
        }
        const std::size_t next = std::min(path.find('\\', pos), path.size());
        const std::string_view want = path.substr(pos, next - pos);
        pos = next;
        // Each child starts where the previous one ends; every step moves forward by at least
        // six bytes, so a hostile length cannot make this loop forever.
        std::optional<Block> found;
        std::size_t at = block->childrenAt;
        // Example: with children at 92, a first child of length 34 ends at 126 and the next is
        // sought at align4(126) = 128.
        while (at < block->end) {
            const auto child = parseBlock<Block>(raw_, at, block->end);
            if (!child) {
                break;
            }
            if (keyEquals(child->key, want)) {
                found = child;
                break;
            }
            at = align4(child->end);
        }
        // A component without a matching child leaves block empty, which ends the loop with
        // nothing.
        block = found;
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> VersionInfo::value(std::string_view path) const {
    const auto b = find(path);
    if (!b) {
        return std::nullopt;
    }
    // The value is cut at the block's end, so an overrunning value length gives a shorter span,
    // never one past raw_.
    const std::size_t bytes = b->type == 1 ? std::size_t{b->valueLength} * 2 : b->valueLength;
    const std::size_t n = std::min(bytes, b->end - b->valueAt);
    return std::span<const std::uint8_t>(raw_).subspan(b->valueAt, n);
}

std::optional<std::string> VersionInfo::text(std::string_view path) const {
    const auto b = find(path);
    if (!b) {
        return std::nullopt;
    }
    // A zero value length gives an empty string even when bytes follow the key.
    if (b->valueLength == 0) {
        return std::string();
    }
    // Some tools count the value in bytes, others in characters: the text runs to its NUL or
    // to the end of the block, whichever comes first.
    return utf16ToUtf8(
        std::span<const std::uint8_t>(raw_).subspan(b->valueAt, b->end - b->valueAt));
}

std::vector<std::pair<std::uint16_t, std::uint16_t>> VersionInfo::translations() const {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    // Each 4-byte entry holds two little-endian 16-bit numbers; a trailing 1 to 3 bytes are
    // dropped.
    const auto v = value("\\VarFileInfo\\Translation");
    if (!v) {
        return out;
    }
    for (std::size_t i = 0; i + 4 <= v->size(); i += 4) {
        out.emplace_back(u16(v->data() + i), u16(v->data() + i + 2));
    }
    return out;
}

std::string stringTablePath(const VersionInfo& info) {
    const auto t = info.translations();
    if (t.empty()) {
        return "\\StringFileInfo\\040904E4\\";
    }
    char buf[32];
    // Only the first translation is used; %04X of 16-bit values gives 8 digits, so the 25
    // characters fit the buffer.
    std::snprintf(buf, sizeof buf, "\\StringFileInfo\\%04X%04X\\", t.front().first,
                  t.front().second);
    return buf;
}

std::vector<std::optional<std::string>> versionValues(const VersionInfo& info,
                                                      const std::vector<std::string>& names) {
    // An empty resource gives an empty list rather than one empty entry per name.
    if (info.empty()) {
        return {};
    }
    const std::string table = stringTablePath(info);
    std::vector<std::optional<std::string>> out;
    out.reserve(names.size());
    for (const std::string& name : names) {
        auto v = info.text(table + name);
        // An empty text is reported like a missing one.
        if (v && v->empty()) {
            v.reset();
        }
        out.push_back(std::move(v));
    }
    return out;
}

std::vector<std::optional<std::string>> FILEVERSINFO(const std::vector<std::string>& names,
                                                     int /*instance*/,
                                                     const std::filesystem::path& path) {
    // A file that cannot be opened or parsed becomes an empty VersionInfo, so the result is an
    // empty list.
    return versionValues(VersionInfo(versionResourceOfFile(path)), names);
}

std::vector<std::optional<std::string>> FILEVERSINFO(const std::vector<std::string>& names,
                                                     int instance) {
    // The module file of the running program.
    const auto self = sys::executablePath();
    // An unknown executable path gives an empty list, as for a file without a version resource.
    if (self.empty()) {
        return {};
    }
    return FILEVERSINFO(names, instance, self);
}

}  // namespace kvq::files

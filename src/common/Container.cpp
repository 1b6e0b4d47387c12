/*
 * Writes and reads a container. It holds an 8-character decimal length, padded on the left, then a
 * descriptor of `name#size^` entries whose first entry is named CMNT for the comment, then the
 * comment bytes and each member's stored bytes back to back in descriptor order. MERGEFILE checks
 * names and files, can compress the members in parallel into scratch files, and writes the header
 * and members through one AtomicFile that it commits at the end. READDESCR parses the descriptor
 * against the file size and gives each entry its offset. readComment reads the first entry, and
 * EXTRFILE writes chosen members to their own AtomicFiles, committing them only after all are
 * written.
 */
#include "common/Container.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <future>
#include <istream>
#include <memory>
#include <numeric>
#include <ostream>
#include <system_error>
#include <thread>

#include "common/Lzss.h"
#include "platform/fault/FaultPoint.h"
#include "platform/files/AtomicFile.h"
#include "platform/system/Cause.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::common {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCommentName = "CMNT";
// The descriptor length must fit the 8-character field, so it is at most 99999999.
constexpr std::uint64_t kMaxDescriptor = 99999999;  // 8 digits
constexpr size_t kBlock = 65536;

// Copies exactly n bytes; false when the source ends first or a write fails.
bool copyBytes(std::istream& in, std::ostream& out, std::uint64_t n) {
    // One 64 KiB buffer is reused for every block; a short read means the stream holds fewer bytes
    // than asked for, so nothing past its end is copied.
    std::string buf(kBlock, '\0');
    while (n > 0) {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(n, kBlock));
        in.read(buf.data(), want);
        if (in.gcount() != want) {
            return false;
        }
        out.write(buf.data(), want);
        if (!out) {
            return false;
        }
        n -= static_cast<std::uint64_t>(want);
    }
    return true;
}

std::optional<std::uint64_t> streamSize(std::istream& in) {
    // The state is cleared first so a stream already at end of file can still seek; the read
    // position is left at the end, and callers seek afterwards.
    in.clear();
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    if (end < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(end);
}

bool allDigits(std::string_view s) {
    // An empty text, or any sign, space or other non-digit character, gives false.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Parts of s between separators; runs of separators count as one, no empty part is made.
std::vector<std::string_view> split(std::string_view s, char sep) {
    // Example: split("a##b#", '#') keeps "a", skips the empty run between the two separators and
    // the empty end, and gives {"a", "b"}.
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t end = std::min(s.find(sep, pos), s.size());
        if (end > pos) {
            parts.push_back(s.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return parts;
}

// The entries of a container, or nothing.
std::optional<std::vector<DescrEntry>> openContainer(std::ifstream& in, const fs::path& container) {
    // The stream belongs to the caller so that it stays open for reading members at the returned
    // offsets.
    in.open(container, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const auto d = readDescriptorLength(in);
    if (!d) {
        return std::nullopt;
    }
    return READDESCR(in, *d);
}

// A file on its way into a container: stored as it is, or compressed into a scratch file of
// its own.
struct Member {
    // Failure records which step of pack stopped, so MERGEFILE can choose its message after all
    // threads are done.
    enum class Failure { None, NotRead, NoScratch, NotPacked };
    fs::path file;
    std::uint64_t size = 0;
    // The compressed bytes wait in this file until the container is written; its path also goes
    // into a failure message.
    std::unique_ptr<files::ScratchFile> scratch;
    std::uint64_t stored = 0;  // bytes in the container
    bool packed = false;
    Failure failure = Failure::None;
    int error = 0;  // the system's reason of the failure
};

// errno is zeroed before the scratch file is made and before compressing, so m.error holds only
// that step's reason. The stream is closed before its state is checked, so a failed final flush
// also counts as a failure.
void pack(Member& m, const fs::path& scratchFolder) {
    std::ifstream in(m.file, std::ios::binary);
    if (!in) {
        m.failure = Member::Failure::NotRead;
        return;
    }
    errno = 0;
    m.scratch = std::make_unique<files::ScratchFile>(scratchFolder);
    if (!m.scratch->ok()) {
        m.failure = Member::Failure::NoScratch;
        m.error = errno;
        return;
    }
    errno = 0;
    const auto n = lzss::compressStream(in, m.size, m.scratch->stream());
    m.scratch->stream().close();
    if (!n || !m.scratch->stream()) {
        m.failure = Member::Failure::NotPacked;
        m.error = errno;
        return;
    }
    m.stored = *n;
    m.packed = true;
}

// Members are independent streams: they are compressed a few at a time, the largest first, on
// this thread and some more. After a failure no member is started.
void packAll(std::vector<Member>& members, const fs::path& scratchFolder) {
    // stable_sort keeps ties in input order. The shared counter hands each index of `order` to one
    // worker; after a failure a worker still takes an index, but its loop ends without packing it.
    constexpr unsigned kMostThreads = 4;
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].size > members[b].size; });
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (size_t j = next++; j < order.size() && !failed; j = next++) {
            Member& m = members[order[j]];
            pack(m, scratchFolder);
            if (!m.packed) {
                failed = true;
            }
        }
    };
    // Example: with 8 hardware threads and 3 members, min(8, 4, 3) is 3, which means this thread
    // plus two helpers; with no members no helper starts and work() returns at once.
    const size_t threads = std::min<size_t>(
        {std::max(1u, std::thread::hardware_concurrency()), kMostThreads, members.size()});
    std::vector<std::future<void>> helpers;
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.push_back(std::async(std::launch::async, work));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    work();
    // get() waits for each helper and rethrows any exception thrown in it.
    for (auto& h : helpers) {
        h.get();
    }
}

}  // namespace

// A name that is blank after right trimming, is "." or "..", or holds '/', '\\' or a NUL is not
// bare; the view of length 3 keeps the NUL among the searched characters.
bool isBareFileName(std::string_view name) {
    if (text::rtrim(name).empty() || name == "." || name == "..") {
        return false;
    }
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The stream is first cleared and rewound. Leading spaces are allowed and the rest must be digits:
// "     123" is accepted, while "123     " and eight spaces give nothing.
std::optional<std::uint64_t> readDescriptorLength(std::istream& in) {
    in.clear();
    in.seekg(0);
    char field[8];
    in.read(field, 8);
    if (in.gcount() != 8) {
        return std::nullopt;
    }
    std::string_view s(field, 8);
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos || !allDigits(s.substr(first))) {
        return std::nullopt;
    }
    return text::leadingNumber(s);
}

std::optional<std::vector<DescrEntry>> READDESCR(std::istream& in, std::uint64_t d) {
    const auto fileSize = streamSize(in);
    // d must be 1 to 99999999, and the 8-byte field plus the descriptor must fit in the file,
    // before anything is allocated.
    if (!fileSize || d == 0 || d > kMaxDescriptor || 8 + d > *fileSize) {
        return std::nullopt;
    }
    std::string raw(static_cast<size_t>(d), '\0');
    in.seekg(8);
    in.read(raw.data(), static_cast<std::streamsize>(d));
    if (static_cast<std::uint64_t>(in.gcount()) != d) {
        return std::nullopt;
    }
    std::vector<DescrEntry> entries;
    // Data starts right after the descriptor. Example: descriptor "CMNT#3^a.txt#10^" has d = 16,
    // so the comment is at offset 24 with 3 bytes and a.txt is at 27 with 10 bytes, and the file
    // must hold at least 37 bytes.
    std::uint64_t offset = 8 + d;
    for (std::string_view entry : split(raw, '^')) {
        const auto parts = split(entry, '#');
        // A size longer than 19 digits cannot fit the file anyway.
        if (parts.size() != 2 || !allDigits(parts[1]) || parts[1].size() > 19) {
            return std::nullopt;
        }
        const std::uint64_t size = text::leadingNumber(parts[1]);
        // offset never passes the file size, because each earlier size was checked against the
        // bytes left, so the subtraction cannot wrap and each member ends inside the file.
        if (size > *fileSize - offset) {
            return std::nullopt;
        }
        const bool first = entries.empty();
        // The first entry must be named exactly CMNT; every later one must be a bare file name.
        if (first ? parts[0] != kCommentName : !isBareFileName(parts[0])) {
            return std::nullopt;
        }
        entries.push_back({text::fromCp1251(parts[0]), offset, size});
        offset += size;
    }
    if (entries.empty()) {
        return std::nullopt;
    }
    return entries;
}

MergeResult MERGEFILE(const fs::path& scratchFolder, const fs::path& container,
                      const std::vector<fs::path>& files, bool compress, std::string_view comment) {
    auto fail = [](std::string why) { return MergeResult{false, std::move(why)}; };
    // A failed write on a full disk says so: the user can make room and try again.
    auto failWrite = [](std::string why, const fs::path& file, int err) {
        if (files::isDiskFull(err)) {
            return MergeResult{false, "недостаточно места на диске для файла " + file.string(),
                               true, file};
        }
        // The cause in the user's words: "нет прав доступа", "это папка, а не файл".
        const std::string words = sys::causeWords(sys::causeOf(err));
        return MergeResult{false, words.empty() ? std::move(why) : why + " (" + words + ")"};
    };

    // Names first: the format cannot carry "#", "^", an empty name, two equal names or a
    // character outside the code page, and a reader would lose such a member.
    std::vector<std::string> names;
    // The round trip through code page 1251 rejects a name with a character that page lacks. CMNT
    // and duplicates are compared trimmed, in the same way EXTRFILE matches names.
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        if (!isBareFileName(name) || name.find_first_of("#^") != std::string::npos ||
            text::equalTrimmed(name, kCommentName) ||
            text::fromCp1251(text::toCp1251(name)) != name) {
            return fail("имя файла " + name + " нельзя сохранить в архиве");
        }
        for (const std::string& other : names) {
            if (text::equalTrimmed(other, name)) {
                return fail("два файла с именем " + name);
            }
        }
        names.push_back(name);
    }

    // A dangling link passes the symlink_status check, but is_regular_file follows it and fails.
    // Without compression, each file is opened once here so that an unreadable one stops the merge
    // before anything is written.
    std::vector<Member> members(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(files[i], ec))) {
            return fail("нет файла " + files[i].string());
        }
        if (!fs::is_regular_file(files[i], ec)) {
            return fail(files[i].string() + " не является файлом");
        }
        members[i].file = files[i];
        members[i].size = fs::file_size(files[i], ec);
        if (ec || (!compress && !std::ifstream(files[i], std::ios::binary))) {
            return fail("не удалось прочитать " + files[i].string());
        }
        members[i].stored = members[i].size;
    }

    if (compress) {
        // An empty scratch folder means the system's temporary directory.
        const fs::path folder = scratchFolder.empty() ? fs::temp_directory_path() : scratchFolder;
        packAll(members, folder);
        // The first member that failed says why, as if they had been compressed in order.
        for (const Member& m : members) {
            switch (m.failure) {
                case Member::Failure::None:
                    continue;
                case Member::Failure::NotRead:
                    return fail("не удалось прочитать " + m.file.string());
                case Member::Failure::NoScratch:
                    return failWrite("не удалось создать временный файл в " + folder.string(),
                                     folder, m.error);
                case Member::Failure::NotPacked:
                    return failWrite("не удалось сжать " + m.file.string(), m.scratch->path(),
                                     m.error);
            }
        }
    }

    const std::string cmnt = text::toCp1251(comment);
    // Example: comment "abc" and a member a.txt stored in 10 bytes give "CMNT#3^a.txt#10^"; the
    // CMNT size is the byte count of the encoded comment.
    std::string descriptor = std::string(kCommentName) + "#" + std::to_string(cmnt.size()) + "^";
    for (size_t i = 0; i < files.size(); ++i) {
        descriptor += text::toCp1251(names[i]) + "#" + std::to_string(members[i].stored) + "^";
    }
    if (descriptor.size() > kMaxDescriptor) {
        return fail("слишком много файлов для одного архива");
    }

    // The output goes to a temporary file that commit renames onto the container path.
    files::AtomicFile out(container);
    if (!out.ok()) {
        return failWrite("не удалось создать " + container.string(), container,
                         out.error().value());
    }
    std::ostream& os = out.stream();
    // The length is padded on the left to 8 characters, the form readDescriptorLength accepts.
    // errno is zeroed so that a failed append leaves its own reason when AtomicFile records none.
    os << text::padLeft(std::to_string(descriptor.size()), 8) << descriptor << cmnt;
    errno = 0;
    bool written = static_cast<bool>(os);
    for (size_t i = 0; written && i < files.size(); ++i) {
        // Each member copies exactly its stored bytes, from its scratch file when compressed or
        // from the source file otherwise.
        written = out.append(compress ? members[i].scratch->path() : files[i], members[i].stored);
    }
    if (!written || !out.close()) {
        return failWrite("не удалось записать " + container.string(), container,
                         out.error() ? out.error().value() : errno);
    }
    KVQ_FAULT_POINT(fault::Point::ContainerBeforeRename);
    if (!out.commit()) {
        return failWrite("не удалось записать " + container.string(), container,
                         out.error().value());
    }
    return {true, {}};
}

// Both limits are checked before any buffer of that size is made: the descriptor length before the
// descriptor is read, and the comment size before its bytes are read.
std::optional<std::string> readComment(const fs::path& container, std::uint64_t maxDescriptor,
                                       std::uint64_t maxComment) {
    std::ifstream in(container, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const auto d = readDescriptorLength(in);
    if (!d || *d > maxDescriptor) {
        return std::nullopt;
    }
    const auto entries = READDESCR(in, *d);
    if (!entries || entries->front().size > maxComment) {
        return std::nullopt;
    }
    const DescrEntry& c = entries->front();
    std::string bytes(static_cast<size_t>(c.size), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(c.offset));
    in.read(bytes.data(), static_cast<std::streamsize>(c.size));
    if (static_cast<std::uint64_t>(in.gcount()) != c.size) {
        return std::nullopt;
    }
    return text::fromCp1251(bytes);
}

std::optional<std::string> EXTRFILE(const fs::path& container) {
    return readComment(container);
}

// Without names, every member except the comment at index 0 is chosen. With names, each one is
// found trimmed among all entries, CMNT included, and a missing name stops the call before any
// file is written.
ExtractResult EXTRFILE(const fs::path& container,
                       const std::optional<std::vector<std::string>>& names, bool decompress,
                       const fs::path& destination) {
    std::ifstream in;
    const auto entries = openContainer(in, container);
    if (!entries) {
        return {ExtractStatus::NotAContainer, {}};
    }
    std::vector<const DescrEntry*> wanted;
    if (!names) {
        for (size_t i = 1; i < entries->size(); ++i) {
            wanted.push_back(&(*entries)[i]);
        }
    } else {
        for (const std::string& name : *names) {
            const auto hit = std::find_if(entries->begin(), entries->end(), [&](const auto& e) {
                return text::equalTrimmed(e.name, name);
            });
            if (hit == entries->end()) {
                return {ExtractStatus::MissingMember, name};
            }
            wanted.push_back(&*hit);
        }
    }

    // Every member goes to a temporary file first; only when all of them are whole are they
    // renamed into place.
    const fs::path folder = destination.empty() ? fs::path(".") : destination;
    // Each closed output waits here for the commit pass. An empty destination means the current
    // folder, and READDESCR admits only bare names, so folder / name stays inside that folder.
    std::vector<std::unique_ptr<files::AtomicFile>> outputs;
    // A failed write on a full disk says so: the user can make room and try again.
    const auto writeFailed = [](files::AtomicFile& out, const std::string& name) {
        out.close();  // leaves the reason of a failed stream write
        return ExtractResult{ExtractStatus::WriteFailed, name, files::isDiskFull(out.error()),
                             out.error()};
    };
    for (const DescrEntry* e : wanted) {
        auto out = std::make_unique<files::AtomicFile>(folder / e->name);
        if (!out->ok()) {
            return writeFailed(*out, e->name);
        }
        in.clear();
        in.seekg(static_cast<std::streamoff>(e->offset));
        // A write failure inside decompression is reported as a write failure; any other status
        // except Ok gives BadMember.
        if (decompress) {
            const lzss::Unpack status = lzss::decompressStream(in, e->size, out->stream());
            if (status == lzss::Unpack::WriteFailed) {
                return writeFailed(*out, e->name);
            }
            if (status != lzss::Unpack::Ok) {
                return {ExtractStatus::BadMember, e->name};
            }
        } else if (!copyBytes(in, out->stream(), e->size)) {
            return writeFailed(*out, e->name);
        }
        if (!out->close()) {
            return writeFailed(*out, e->name);
        }
        outputs.push_back(std::move(out));
    }
    // Commits run in the order of `wanted`, and only after every member has been written and
    // closed.
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i]->commit()) {
            return writeFailed(*outputs[i], wanted[i]->name);
        }
    }
    return {ExtractStatus::Ok, {}};
}

}  // namespace kvq::common

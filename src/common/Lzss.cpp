#include "common/Lzss.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <system_error>
#include <vector>

#include "platform/files/AtomicFile.h"

namespace kvq::common::lzss {

namespace {

constexpr int N = kWindow;
constexpr int F = kMaxMatch;
constexpr int kThreshold = 2;  // a match must be longer than this
constexpr int kNil = N;        // "no node"; also a harmless slot for writes through it
constexpr int kStart = N - F;  // first write position of the ring
constexpr size_t kBlock = 8192;

// --- byte sources and sinks -------------------------------------------------------------------

class MemorySource {
  public:
    explicit MemorySource(std::string_view s)
        : p_(reinterpret_cast<const unsigned char*>(s.data())), end_(p_ + s.size()) {}
    bool next(unsigned char& c) {
        if (p_ == end_) {
            return false;
        }
        c = *p_++;
        return true;
    }
    // The bytes not taken yet, now taken; empty at the end.
    std::basic_string_view<unsigned char> block() {
        const std::basic_string_view<unsigned char> b(p_, static_cast<size_t>(end_ - p_));
        p_ = end_;
        return b;
    }
    bool failed() const { return false; }

  private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Reads at most `limit` bytes of a stream in blocks.
class StreamSource {
  public:
    StreamSource(std::istream& in, std::uint64_t limit) : in_(in), left_(limit), buf_(kBlock) {}
    bool next(unsigned char& c) {
        if (pos_ == len_ && !refill()) {
            return false;
        }
        c = buf_[pos_++];
        return true;
    }
    // The bytes read and not taken yet, now taken; empty at the end.
    std::basic_string_view<unsigned char> block() {
        if (pos_ == len_ && !refill()) {
            return {};
        }
        const std::basic_string_view<unsigned char> b(buf_.data() + pos_, len_ - pos_);
        pos_ = len_;
        return b;
    }
    // True when the stream ended before the limit.
    bool failed() const { return failed_; }
    // True when nothing of the limit is left.
    bool exhausted() const { return left_ == 0 && pos_ == len_; }

  private:
    bool refill() {
        if (left_ == 0) {
            return false;
        }
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(left_, kBlock));
        in_.read(reinterpret_cast<char*>(buf_.data()), want);
        const auto got = in_.gcount();
        if (got <= 0) {
            failed_ = true;
            left_ = 0;
            return false;
        }
        if (got < want) {
            failed_ = true;
        }
        left_ = got < want ? 0 : left_ - static_cast<std::uint64_t>(got);
        pos_ = 0;
        len_ = static_cast<size_t>(got);
        return true;
    }

    std::istream& in_;
    std::uint64_t left_;
    std::vector<unsigned char> buf_;
    size_t pos_ = 0;
    size_t len_ = 0;
    bool failed_ = false;
};

class StringSink {
  public:
    explicit StringSink(std::string& out) : out_(out) {}
    void put(const unsigned char* p, size_t n) { out_.append(reinterpret_cast<const char*>(p), n); }
    std::uint64_t count() const { return out_.size(); }

  private:
    std::string& out_;
};

class StreamSink {
  public:
    explicit StreamSink(std::ostream& out) : out_(out) { buf_.reserve(kBlock); }
    ~StreamSink() { flush(); }
    void put(const unsigned char* p, size_t n) {
        if (buf_.size() + n > kBlock) {
            flush();
        }
        if (n >= kBlock) {
            out_.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
        } else {
            buf_.append(reinterpret_cast<const char*>(p), n);
        }
        count_ += n;
    }
    std::uint64_t count() const { return count_; }
    bool flush() {
        if (!buf_.empty()) {
            out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
            buf_.clear();
        }
        return out_.good();
    }

  private:
    std::ostream& out_;
    std::string buf_;
    std::uint64_t count_ = 0;
};

void putHeader(std::uint32_t length, auto& sink) {
    const unsigned char h[4] = {static_cast<unsigned char>(length & 0xFF),
                                static_cast<unsigned char>((length >> 8) & 0xFF),
                                static_cast<unsigned char>((length >> 16) & 0xFF),
                                static_cast<unsigned char>((length >> 24) & 0xFF)};
    sink.put(h, 4);
}

// --- encoder ---------------------------------------------------------------------------------

// The ring with its continuation, and one binary search tree per first byte over the keys of
// ring positions.
//
// A tree is made of slots; a slot holds the position whose key it stands for. When a new key
// equals one in its tree in all 18 bytes, the new position takes the old one's place, which is
// only a new position for that slot: the tree does not change. That is the common case in
// tables, whose records repeat most of the bytes of the one before, and it costs no search
// either: keys in a tree are unique, so a slot holding the whole key is where the search would
// end, with that key as its first and only 18-byte match, and in a repeat the position after
// the last such match is that key most of the time.
class Encoder {
    using Node = std::int16_t;  // N + 256 fits; the slots stay in the first-level cache
    struct Slot {
        Node child[2];  // left, right
        Node dad;
        Node position;
    };
    static constexpr int kLeft = 0;
    static constexpr int kRight = 1;
    static constexpr int kRoots = N + 1;  // slots N+1..N+256; a root's right child is its tree

  public:
    Encoder() {
        ring_.fill(' ');
        slots_.fill(Slot{{kNil, kNil}, kNil, kNil});
        slotOf_.fill(kNil);
        for (int i = 0; i < N; ++i) {
            free_[i] = static_cast<Node>(N - 1 - i);
        }
    }

    template <class Source, class Sink>
    void run(Source& in, Sink& out) {
        // The input and the state of the loop in locals: the ring's bytes are written through
        // a char type, which could alias anything in memory.
        const unsigned char* at = nullptr;
        const unsigned char* end = nullptr;
        const auto next = [&](unsigned char& c) {
            if (at == end) {
                const auto b = in.block();
                if (b.empty()) {
                    return false;
                }
                at = b.data();
                end = b.data() + b.size();
            }
            c = *at++;
            return true;
        };
        int s = 0;
        int r = kStart;
        int len = 0;
        unsigned char c = 0;
        while (len < F && next(c)) {
            ring_[r + len++] = c;
        }
        if (len == 0) {
            return;
        }
        for (int i = 1; i <= F; ++i) {
            search(r - i);
        }
        Match match = search(r);

        unsigned char group[1 + 2 * 8];
        size_t groupLen = 1;
        unsigned mask = 1;
        group[0] = 0;
        do {
            if (match.length > len) {
                match.length = len;
            }
            if (match.length <= kThreshold) {
                match.length = 1;
                group[0] |= static_cast<unsigned char>(mask);
                group[groupLen++] = ring_[r];
            } else {
                group[groupLen++] = static_cast<unsigned char>(match.position & 0xFF);
                group[groupLen++] = static_cast<unsigned char>(((match.position >> 4) & 0xF0) |
                                                               (match.length - (kThreshold + 1)));
            }
            mask <<= 1;
            if (mask == 0x100) {
                out.put(group, groupLen);
                group[0] = 0;
                groupLen = 1;
                mask = 1;
            }
            const int step = match.length;
            int i = 0;
            for (; i < step && next(c); ++i) {
                remove(s);
                ring_[s] = c;
                if (s < F - 1) {
                    ring_[s + N] = c;
                }
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                insertNext(r, match);
            }
            for (; i < step; ++i) {
                remove(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len > 0) {
                    insertNext(r, match);
                }
            }
        } while (len > 0);
        if (groupLen > 1) {
            out.put(group, groupLen);
        }
    }

  private:
    // Eight bytes as a number that orders as they do, byte by byte.
    static std::uint64_t word(const unsigned char* p) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if constexpr (std::endian::native == std::endian::little) {
            w = __builtin_bswap64(w);
        }
        return w;
    }

    // The best match found by the last insertion.
    struct Match {
        int length = 0;
        int position = 0;
    };

    // Finds the best match of the key at r and puts r into its tree, where the last insertion
    // was of r - 1 and found `match`. The common case stays in the loop of run(), the rest is
    // called.
    [[gnu::always_inline]] void insertNext(int r, Match& match) {
        if (match.length == F) {
            // The key before matched the one at match.position whole; with nothing changed in
            // the ring since but the byte at r + 17, the key at r equals the one after
            // match.position when that last byte does.
            const int next = (match.position + 1) & (N - 1);
            const int slot = slotOf_[next];
            if (slot != kNil && ring_[r + F - 1] == ring_[next + F - 1]) {
                match.position = next;
                move(slot, r);
                return;
            }
        }
        match = search(r);
    }

    // The walk down the tree of the key's first byte, which ends at the slot of an equal key
    // or hangs a new slot where the key belongs. Bytes 1..8 of a slot's key are kept with the
    // slot, so that most steps decide without reading the ring.
    [[gnu::noinline]] Match search(int r) {
        const std::uint64_t head = word(&ring_[r + 1]);
        int p = kRoots + ring_[r];
        int side = kRight;
        int best = 0;
        int bestAt = 0;
        for (;;) {
            const int next = slots_[p].child[side];
            if (next == kNil) {
                const int slot = free_[--freeCount_];
                slots_[slot] = Slot{{kNil, kNil}, static_cast<Node>(p), static_cast<Node>(r)};
                heads_[slot] = head;
                slots_[p].child[side] = static_cast<Node>(slot);
                slotOf_[r] = static_cast<Node>(slot);
                break;
            }
            p = next;
            const int at = slots_[p].position;
            int length;  // equal leading bytes, 1..18
            bool above;  // the key is above the slot's key
            if (const std::uint64_t other = heads_[p]; head != other) {
                length = 1 + std::countl_zero(head ^ other) / 8;
                above = head > other;
            } else if (const std::uint64_t mine = word(&ring_[r + 9]),
                       theirs = word(&ring_[at + 9]);
                       mine != theirs) {
                length = 9 + std::countl_zero(mine ^ theirs) / 8;
                above = mine > theirs;
            } else {
                length = ring_[r + 17] == ring_[at + 17] ? F : F - 1;
                above = ring_[r + 17] > ring_[at + 17];
            }
            // Only a longer match replaces the best: the first of equal length stays.
            bestAt = length > best ? at : bestAt;
            best = length > best ? length : best;
            if (length == F) {
                move(p, r);
                break;
            }
            side = above ? kRight : kLeft;
        }
        return {best, bestAt};
    }

    // The slot of an equal key now stands for position r.
    void move(int slot, int r) {
        slotOf_[slots_[slot].position] = kNil;
        slots_[slot].position = static_cast<Node>(r);
        slotOf_[r] = static_cast<Node>(slot);
    }

    // Takes position p out of its tree, if it is in one.
    [[gnu::always_inline]] void remove(int p) {
        const int slot = slotOf_[p];
        if (slot == kNil) {
            return;
        }
        slotOf_[p] = kNil;
        unlink(slot);
        free_[freeCount_++] = static_cast<Node>(slot);
    }

    // Takes a slot out of its tree: the node before it in key order takes its place, or its only
    // child.
    [[gnu::noinline]] void unlink(int p) {
        Slot& gone = slots_[p];
        int q;
        if (gone.child[kRight] == kNil) {
            q = gone.child[kLeft];
        } else if (gone.child[kLeft] == kNil) {
            q = gone.child[kRight];
        } else {
            q = gone.child[kLeft];
            if (slots_[q].child[kRight] != kNil) {
                do {
                    q = slots_[q].child[kRight];
                } while (slots_[q].child[kRight] != kNil);
                Slot& rightmost = slots_[q];
                slots_[rightmost.dad].child[kRight] = rightmost.child[kLeft];
                slots_[rightmost.child[kLeft]].dad = rightmost.dad;
                rightmost.child[kLeft] = gone.child[kLeft];
                slots_[gone.child[kLeft]].dad = static_cast<Node>(q);
            }
            slots_[q].child[kRight] = gone.child[kRight];
            slots_[gone.child[kRight]].dad = static_cast<Node>(q);
        }
        slots_[q].dad = gone.dad;
        Slot& dad = slots_[gone.dad];
        dad.child[dad.child[kRight] == p ? kRight : kLeft] = static_cast<Node>(q);
        gone.dad = kNil;
    }

    // The ring and its continuation, which repeats bytes 0..16: every key is 18 bytes in a row.
    std::array<unsigned char, N + F - 1> ring_;
    // Slots 0..N-1 stand for keys, kNil is written through and never read, then the roots.
    std::array<Slot, N + 257> slots_;
    std::array<std::uint64_t, N> heads_;  // bytes 1..8 of the key of a slot, as a word()
    std::array<Node, N> slotOf_;          // the slot of a position in a tree, kNil when in none
    std::array<Node, N> free_;            // slots in no tree
    int freeCount_ = N;
};

// --- decoder ----------------------------------------------------------------------------------

// Decodes the stream after the header; stops once more than `expected` bytes would come out.
// The output goes into one flat buffer whose last N bytes are the window (blanks before the
// first byte), so a match is a copy from `distance` bytes back; full spans go to the sink.
template <class Source, class Sink>
Unpack decode(Source& in, std::uint64_t expected, Sink& out) {
    constexpr size_t kSpan = 64 * 1024;
    std::vector<unsigned char> buf(N + kSpan + F);
    std::memset(buf.data(), ' ', N);
    unsigned char* const base = buf.data();
    size_t w = N;  // next write index
    std::uint64_t produced = 0;
    const auto drain = [&] {
        out.put(base + N, w - N);
        std::memmove(base, base + w - N, N);
        w = N;
    };
    // The input in locals, out of reach of the char stores into the buffer.
    const unsigned char* at = nullptr;
    const unsigned char* end = nullptr;
    const auto next = [&](unsigned char& c) {
        if (at == end) {
            const auto b = in.block();
            if (b.empty()) {
                return false;
            }
            at = b.data();
            end = b.data() + b.size();
        }
        c = *at++;
        return true;
    };
    Unpack status = Unpack::Ok;
    unsigned char flags = 0;
    unsigned char b1 = 0;
    unsigned char b2 = 0;
    bool more = true;
    while (more && next(flags)) {
        for (int bit = 0; bit < 8 && more; ++bit) {
            if (!next(b1)) {
                more = false;
            } else if (flags & (1u << bit)) {
                if (produced == expected) {
                    status = Unpack::TooLong;
                    more = false;
                    break;
                }
                base[w++] = b1;
                ++produced;
            } else if (!next(b2)) {
                more = false;
            } else {
                const int pos = b1 | ((b2 & 0xF0) << 4);
                const int length = (b2 & 0x0F) + kThreshold + 1;
                if (produced + static_cast<std::uint64_t>(length) > expected) {
                    status = Unpack::TooLong;
                    more = false;
                    break;
                }
                // The ring position of the next byte is kStart + produced; the match lies that
                // far back, a full window when the two are equal.
                const int r = static_cast<int>((kStart + produced) & (N - 1));
                const int back = (r - pos) & (N - 1);
                const size_t distance = static_cast<size_t>(back == 0 ? N : back);
                unsigned char* to = base + w;
                const unsigned char* from = to - distance;
                if (distance >= 16) {  // 16 bytes at a time: the buffer has room past a match
                    std::memcpy(to, from, 16);
                    if (length > 16) {
                        std::memcpy(to + 16, from + 16, static_cast<size_t>(length - 16));
                    }
                } else if (distance == 1) {  // a run of one byte: blanks, mostly
                    std::memset(to, *from, static_cast<size_t>(length));
                } else {
                    // It overlaps its own output: each copy of `distance` bytes reads only bytes
                    // written before it.
                    for (size_t k = 0; k < static_cast<size_t>(length); k += distance) {
                        std::memcpy(to + k, from + k,
                                    std::min(distance, static_cast<size_t>(length) - k));
                    }
                }
                w += static_cast<size_t>(length);
                produced += static_cast<std::uint64_t>(length);
            }
            if (w >= N + kSpan) {
                drain();
            }
        }
    }
    drain();
    if (status != Unpack::Ok) {
        return status;
    }
    if (in.failed()) {
        return Unpack::ReadFailed;
    }
    return produced < expected ? Unpack::Truncated : Unpack::Ok;
}

template <class Source>
std::optional<std::uint32_t> readHeader(Source& in) {
    unsigned char h[4];
    for (auto& b : h) {
        if (!in.next(b)) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(h[0]) | (static_cast<std::uint32_t>(h[1]) << 8) |
           (static_cast<std::uint32_t>(h[2]) << 16) | (static_cast<std::uint32_t>(h[3]) << 24);
}

}  // namespace

std::string compress(std::string_view data) {
    std::string out;
    if (data.size() > kMaxLength) {
        return out;
    }
    out.reserve(4 + data.size() / 2);
    StringSink sink(out);
    putHeader(static_cast<std::uint32_t>(data.size()), sink);
    MemorySource in(data);
    auto enc = std::make_unique<Encoder>();
    enc->run(in, sink);
    return out;
}

Decoded decompress(std::string_view packed) {
    Decoded d;
    MemorySource in(packed);
    const auto expected = readHeader(in);
    if (!expected) {
        d.status = Unpack::NoHeader;
        return d;
    }
    // A stream yields at most 9 bytes per byte (a 2-byte match gives 18), whatever its header.
    d.data.reserve(static_cast<size_t>(std::min<std::uint64_t>(*expected, 9 * packed.size())));
    StringSink sink(d.data);
    d.status = decode(in, *expected, sink);
    return d;
}

std::optional<std::uint64_t> compressStream(std::istream& in, std::uint64_t length,
                                            std::ostream& out) {
    if (length > kMaxLength) {
        return std::nullopt;
    }
    StreamSink sink(out);
    putHeader(static_cast<std::uint32_t>(length), sink);
    StreamSource src(in, length);
    auto enc = std::make_unique<Encoder>();
    enc->run(src, sink);
    if (src.failed() || !src.exhausted() || !sink.flush()) {
        return std::nullopt;
    }
    return sink.count();
}

Unpack decompressStream(std::istream& in, std::uint64_t packedLength, std::ostream& out) {
    StreamSource src(in, packedLength);
    const auto expected = readHeader(src);
    if (!expected) {
        return src.failed() && packedLength >= 4 ? Unpack::ReadFailed : Unpack::NoHeader;
    }
    StreamSink sink(out);
    const Unpack status = decode(src, *expected, sink);
    if (!sink.flush()) {
        return Unpack::WriteFailed;
    }
    return status;
}

bool compressFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    if (ec) {
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return false;
    }
    files::AtomicFile out(target);
    if (!out.ok() || !compressStream(in, size, out.stream())) {
        return false;
    }
    return out.commit();
}

Unpack decompressFile(const std::filesystem::path& source, const std::filesystem::path& target) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    if (ec) {
        return Unpack::ReadFailed;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        return Unpack::ReadFailed;
    }
    files::AtomicFile out(target);
    if (!out.ok()) {
        return Unpack::WriteFailed;
    }
    const Unpack status = decompressStream(in, size, out.stream());
    if (status != Unpack::Ok) {
        return status;
    }
    return out.commit() ? Unpack::Ok : Unpack::WriteFailed;
}

}  // namespace kvq::common::lzss

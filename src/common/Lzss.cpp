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

// --- encoder ----------------------------------------------------------------------------------

// The ring with its continuation, and one binary search tree per first byte over ring
// positions. Indexes N+1..N+256 are the roots; a root's right child is its tree.
class Encoder {
    using Node = std::int16_t;  // N + 256 fits; small arrays stay in the first-level cache

  public:
    Encoder() {
        ring_.fill(' ');
        rson_.fill(kNil);
        lson_.fill(kNil);
        dad_.fill(kNil);
    }

    template <class Source, class Sink>
    void run(Source& in, Sink& out) {
        int s = 0;
        int r = kStart;
        int len = 0;
        unsigned char c = 0;
        while (len < F && in.next(c)) {
            ring_[r + len++] = c;
        }
        if (len == 0) {
            return;
        }
        for (int i = 1; i <= F; ++i) {
            insert(r - i);
        }
        insert(r);

        unsigned char group[1 + 2 * 8];
        size_t groupLen = 1;
        unsigned mask = 1;
        group[0] = 0;
        do {
            if (matchLength_ > len) {
                matchLength_ = len;
            }
            if (matchLength_ <= kThreshold) {
                matchLength_ = 1;
                group[0] |= static_cast<unsigned char>(mask);
                group[groupLen++] = ring_[r];
            } else {
                group[groupLen++] = static_cast<unsigned char>(matchPosition_ & 0xFF);
                group[groupLen++] = static_cast<unsigned char>(((matchPosition_ >> 4) & 0xF0) |
                                                               (matchLength_ - (kThreshold + 1)));
            }
            mask <<= 1;
            if (mask == 0x100) {
                out.put(group, groupLen);
                group[0] = 0;
                groupLen = 1;
                mask = 1;
            }
            const int step = matchLength_;
            int i = 0;
            for (; i < step && in.next(c); ++i) {
                remove(s);
                ring_[s] = c;
                if (s < F - 1) {
                    ring_[s + N] = c;
                }
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                insert(r);
            }
            for (; i < step; ++i) {
                remove(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len > 0) {
                    insert(r);
                }
            }
        } while (len > 0);
        if (groupLen > 1) {
            out.put(group, groupLen);
        }
    }

  private:
    // Index of the first of bytes 1..F-1 where a and b differ, F when all are equal. Eight bytes
    // at a time: the tree walk spends most of its time here.
    static int firstDifference(const unsigned char* a, const unsigned char* b) {
        static_assert(F == 18, "two words and one byte cover bytes 1..17");
        for (int i = 1; i < 17; i += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) {
                const std::uint64_t diff = x ^ y;
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                           : std::countl_zero(diff);
                return i + bit / 8;
            }
        }
        return a[17] != b[17] ? 17 : F;
    }

    void insert(int r) {
        const unsigned char* key = &ring_[r];
        int p = N + 1 + key[0];
        int cmp = 1;
        rson_[r] = lson_[r] = kNil;
        matchLength_ = 0;
        for (;;) {
            if (cmp >= 0) {
                if (rson_[p] != kNil) {
                    p = rson_[p];
                } else {
                    rson_[p] = r;
                    dad_[r] = p;
                    return;
                }
            } else {
                if (lson_[p] != kNil) {
                    p = lson_[p];
                } else {
                    lson_[p] = r;
                    dad_[r] = p;
                    return;
                }
            }
            const int i = firstDifference(key, &ring_[p]);
            cmp = i < F ? static_cast<int>(key[i]) - static_cast<int>(ring_[p + i]) : 0;
            if (i > matchLength_) {
                matchPosition_ = p;
                matchLength_ = i;
                if (i >= F) {
                    break;
                }
            }
        }
        // Equal in all 18 bytes: the new node takes the old one's place.
        dad_[r] = dad_[p];
        lson_[r] = lson_[p];
        rson_[r] = rson_[p];
        dad_[lson_[p]] = r;
        dad_[rson_[p]] = r;
        if (rson_[dad_[p]] == p) {
            rson_[dad_[p]] = r;
        } else {
            lson_[dad_[p]] = r;
        }
        dad_[p] = kNil;
    }

    void remove(int p) {
        if (dad_[p] == kNil) {
            return;
        }
        int q;
        if (rson_[p] == kNil) {
            q = lson_[p];
        } else if (lson_[p] == kNil) {
            q = rson_[p];
        } else {
            q = lson_[p];
            if (rson_[q] != kNil) {
                do {
                    q = rson_[q];
                } while (rson_[q] != kNil);
                rson_[dad_[q]] = lson_[q];
                dad_[lson_[q]] = dad_[q];
                lson_[q] = lson_[p];
                dad_[lson_[p]] = q;
            }
            rson_[q] = rson_[p];
            dad_[rson_[p]] = q;
        }
        dad_[q] = dad_[p];
        if (rson_[dad_[p]] == p) {
            rson_[dad_[p]] = q;
        } else {
            lson_[dad_[p]] = q;
        }
        dad_[p] = kNil;
    }

    std::array<unsigned char, N + F - 1> ring_;
    std::array<Node, N + 257> lson_;
    std::array<Node, N + 257> rson_;
    std::array<Node, N + 257> dad_;
    int matchPosition_ = 0;
    int matchLength_ = 0;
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
    Unpack status = Unpack::Ok;
    unsigned char flags = 0;
    unsigned char b1 = 0;
    unsigned char b2 = 0;
    bool more = true;
    while (more && in.next(flags)) {
        for (int bit = 0; bit < 8 && more; ++bit) {
            if (!in.next(b1)) {
                more = false;
            } else if (flags & (1u << bit)) {
                if (produced == expected) {
                    status = Unpack::TooLong;
                    more = false;
                    break;
                }
                base[w++] = b1;
                ++produced;
            } else if (!in.next(b2)) {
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
                if (distance >= static_cast<size_t>(length)) {
                    std::memcpy(to, from, static_cast<size_t>(length));
                } else {
                    for (int k = 0; k < length; ++k) {  // overlaps its own output
                        to[k] = from[k];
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

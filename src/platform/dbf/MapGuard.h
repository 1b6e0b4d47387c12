#pragma once
// A mapped range of a table whose loss is an error of the engine, not the end of the process.
// A file cut short underneath by another program, or on a drive that went away, makes a read or
// write of the missing pages raise SIGBUS. Within a guarded range the handler puts a page of
// zeros in place of the missing one and marks the range lost; the engine checks the mark after
// it went through the range and throws. Outside every guarded range the signal goes on to the
// handler that was there before (the error log's), as if there were none.
//
// Process-wide by nature, as signal handlers are: the ranges live in a fixed table the handler
// reads without a lock or an allocation.
#include <atomic>
#include <cstddef>

namespace kvq::dbf::file {

class GuardedRange {
  public:
    // Claims a place in the table of ranges (one per open table; as many as descriptors may be
    // open) and puts the handler in front of SIGBUS if another took its place meanwhile.
    GuardedRange();
    GuardedRange(GuardedRange&& o) noexcept;
    GuardedRange& operator=(GuardedRange&& o) noexcept;
    GuardedRange(const GuardedRange&) = delete;
    GuardedRange& operator=(const GuardedRange&) = delete;
    ~GuardedRange();

    // The addresses now guarded; an empty range guards nothing. Clear it before the pages go.
    void cover(const void* begin, size_t length);
    void clear() { cover(nullptr, 0); }
    // A page of the range was found missing: what was read since is zeros, what was written
    // did not reach the file. Stays until the range goes.
    // Asked after every read of a field: kept inline.
    bool lost() const {
        // The reads and writes through the range before this come before the look at the mark.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return lost_ != nullptr && lost_->load(std::memory_order_acquire);
    }

  private:
    void release();
    int slot_ = -1;
    const std::atomic<bool>* lost_ = nullptr;  // the mark in the slot
};

}  // namespace kvq::dbf::file

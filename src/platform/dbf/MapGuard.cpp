#include "platform/dbf/MapGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/dbf/Types.h"

namespace kvq::dbf::file {
namespace {

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> lost{false};
};

// More than the descriptors a process is given by default: every range belongs to an open table.
constexpr int kSlots = 4096;
Slot g_slots[kSlots];
std::atomic<int> g_highest{0};  // slots at and above it were never used

std::mutex g_install;
struct sigaction g_previous {};  // what SIGBUS did before the handler took it
std::atomic<uintptr_t> g_page{4096};
std::atomic<bool> g_steppedAside{false};

void onBus(int sig, siginfo_t* info, void* /*uctx*/) {
    const int savedErrno = errno;
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    const int highest = g_highest.load(std::memory_order_acquire);
    for (int i = 0; info->si_code > 0 && i < highest; ++i) {
        Slot& s = g_slots[i];
        if (at < s.begin.load(std::memory_order_acquire) ||
            at >= s.end.load(std::memory_order_acquire)) {
            continue;
        }
        // A page of zeros over the missing one, and the instruction that faulted runs again.
        // mmap is a plain system call here: no lock taken, nothing allocated.
        const uintptr_t page = g_page.load(std::memory_order_relaxed);
        void* const start = reinterpret_cast<void*>(at & ~(page - 1));
        if (::mmap(start, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) != MAP_FAILED) {
            s.lost.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
        break;
    }
    // Not ours: the handler before steps in, as if this one had never been there. The fault
    // comes again when this returns; a signal sent by someone is sent again.
    if (g_steppedAside.exchange(true)) {
        // Called again by a handler that calls the one it replaced: the default action.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
    } else {
        ::sigaction(sig, &g_previous, nullptr);
    }
    if (info->si_code <= 0) {
        ::raise(sig);
    }
    errno = savedErrno;
}

// Puts onBus in front of SIGBUS, unless it is there.
void install() {
    std::lock_guard<std::mutex> lock(g_install);
    struct sigaction now {};
    if (::sigaction(SIGBUS, nullptr, &now) != 0) {
        return;
    }
    if ((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == &onBus) {
        return;
    }
    g_page.store(static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)), std::memory_order_relaxed);
    g_previous = now;
    g_steppedAside.store(false);
    struct sigaction sa {};
    sa.sa_sigaction = &onBus;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGBUS, &sa, nullptr);
}

}  // namespace

GuardedRange::GuardedRange() {
    install();
    for (int i = 0; i < kSlots; ++i) {
        bool free = false;
        if (g_slots[i].used.compare_exchange_strong(free, true)) {
            g_slots[i].lost.store(false);
            int highest = g_highest.load();
            while (highest <= i && !g_highest.compare_exchange_weak(highest, i + 1)) {
            }
            slot_ = i;
            lost_ = &g_slots[i].lost;
            return;
        }
    }
    throw DbfError("too many tables are open at once");
}

GuardedRange::GuardedRange(GuardedRange&& o) noexcept : slot_(o.slot_), lost_(o.lost_) {
    o.slot_ = -1;
    o.lost_ = nullptr;
}

GuardedRange& GuardedRange::operator=(GuardedRange&& o) noexcept {
    if (this != &o) {
        release();
        slot_ = o.slot_;
        lost_ = o.lost_;
        o.slot_ = -1;
        o.lost_ = nullptr;
    }
    return *this;
}

GuardedRange::~GuardedRange() {
    release();
}

void GuardedRange::release() {
    if (slot_ >= 0) {
        clear();
        g_slots[slot_].used.store(false, std::memory_order_release);
        slot_ = -1;
        lost_ = nullptr;
    }
}

void GuardedRange::cover(const void* begin, size_t length) {
    if (slot_ < 0) {
        return;
    }
    Slot& s = g_slots[slot_];
    const auto from = reinterpret_cast<uintptr_t>(begin);
    // Empty first, so that the handler never sees the start of one range with the end of another.
    s.end.store(0, std::memory_order_release);
    s.begin.store(from, std::memory_order_release);
    s.end.store(begin == nullptr ? 0 : from + length, std::memory_order_release);
    if (begin != nullptr) {
        install();
    }
}

}  // namespace kvq::dbf::file

#include "support/PrivateMemory.h"

#include <chrono>
#include <fstream>
#include <string>

namespace kvq::bench {

namespace {

// A size line of /proc/self/status, in bytes.
std::uint64_t statusBytes(const std::string& wanted) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == wanted) {
            std::uint64_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

}  // namespace

std::uint64_t privateMemory() {
    return statusBytes("RssAnon:");
}

std::uint64_t residentMemory() {
    return statusBytes("VmRSS:");
}

PrivateMemoryPeak::PrivateMemoryPeak() : peak_(privateMemory()), residentPeak_(residentMemory()) {
    watcher_ = std::thread([this] {
        while (running_) {
            look();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

void PrivateMemoryPeak::look() {
    const std::uint64_t now = privateMemory();
    if (now > peak_) {
        peak_ = now;
    }
    const std::uint64_t resident = residentMemory();
    if (resident > residentPeak_) {
        residentPeak_ = resident;
    }
}

PrivateMemoryPeak::~PrivateMemoryPeak() {
    stop();
}

std::uint64_t PrivateMemoryPeak::stop() {
    if (watcher_.joinable()) {
        running_ = false;
        watcher_.join();
        look();
    }
    return peak_;
}

}  // namespace kvq::bench

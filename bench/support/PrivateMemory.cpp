#include "support/PrivateMemory.h"

#include <chrono>
#include <fstream>
#include <string>

namespace kvq::bench {

std::uint64_t privateMemory() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "RssAnon:") {
            std::uint64_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

PrivateMemoryPeak::PrivateMemoryPeak() : peak_(privateMemory()) {
    watcher_ = std::thread([this] {
        while (running_) {
            const std::uint64_t now = privateMemory();
            if (now > peak_) {
                peak_ = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

PrivateMemoryPeak::~PrivateMemoryPeak() {
    stop();
}

std::uint64_t PrivateMemoryPeak::stop() {
    if (watcher_.joinable()) {
        running_ = false;
        watcher_.join();
        const std::uint64_t now = privateMemory();
        if (now > peak_) {
            peak_ = now;
        }
    }
    return peak_;
}

}  // namespace kvq::bench

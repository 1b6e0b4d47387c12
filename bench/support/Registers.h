#pragma once
// The registers the benchmarks and the page tool write over the sample installation, each with
// the name of its page (PATHRPT/<page>.html); the chosen columns both plain and grouped by
// cabinet.
#include <functional>
#include <string>
#include <vector>

#include "core/Context.h"

namespace kvq::bench {

struct RegisterWriter {
    const char* name;  // as the benchmarks name it
    const char* page;
    std::function<void(Context&, const std::string& page)> write;
};

const std::vector<RegisterWriter>& registerWriters();

}  // namespace kvq::bench

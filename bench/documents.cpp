// The tag cleaner over a template of N tagged spans (each tag split by formatting, as a word
// processor leaves it): the time per span must stay flat as N grows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "documents/RtfTags.h"
#include "shared/AnsweringDialogs.h"

namespace {

std::string templateOf(int spans) {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}\r\n";
    const char* const tags[] = {"[INV_{\\b N}]", "[NAME_]", "[CABIN{\\i _}]"};
    for (int i = 0; i < spans; ++i) {
        s += "\\par Row ";
        s += std::to_string(i);
        s += ' ';
        s += tags[i % 3];
    }
    return s + "}";
}

void BM_ClearTags(benchmark::State& state) {
    const std::string text = templateOf(static_cast<int>(state.range(0)));
    const std::vector<std::string> known = {"INV_N", "NAME_", "CABIN_"};
    kvq::test::AnsweringDialogs dialogs(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(kvq::documents::CLEARTAGRTF(text, known, dialogs));
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ClearTags)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

}  // namespace

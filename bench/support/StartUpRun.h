#pragma once
// Start-up of the sample installation against the copy floor: each round times the start-up on
// the shipped DATA folder, empty, then copies the DATA folder of the installation into a fresh
// program folder (10 % of SOFT marked deleted when asked), flushes everything, times the
// start-up there, then times `cp -r` of that DATA folder (and `sync` after it when records were
// deleted, since packing flushes its new files). Prints the medians of the three, the part of
// the start that the data adds (start - empty start), its ratio and the whole start's to the
// copy, and the peaks that the start-up added of private memory (RssAnon) and of resident size
// (VmRSS, mapped files' pages in memory too), with their shares of the DATA folder's size.
//
// The 100,000-computer rounds run only with KVQ_BENCH_LARGE=1 in the environment.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>

namespace kvq::bench {

// Called with the program folder (its DATA folder ready); does the whole start-up and closes.
using StartUp = std::function<void(const std::filesystem::path& programFolder)>;

// state.range(0): computers, state.range(1): percent of SOFT deleted.
void runStartUpAgainstCopy(benchmark::State& state, const StartUp& startUp);

// Registers name with the 10,000-computer rounds (nothing deleted, 10 % deleted) and, when
// asked, the 100,000-computer ones.
void registerStartUpAgainstCopy(const char* name, const StartUp& startUp);

}  // namespace kvq::bench

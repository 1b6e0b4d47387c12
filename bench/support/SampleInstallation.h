#pragma once
// A generated installation for benchmarks and end-to-end runs: a program folder with ini.dbf and
// a DATA folder of the shipped tables, filled.
//
// COMP holds `computers` computers with `programsEach` programs each in SOFT; DOPO 0.6 devices a
// computer (some of them standalone); SRVC 2.5 service records a computer (two or three each)
// and one a device. DOPT has 12 equipment types with 4 models each in DOPM, SSRVC 10 kinds of
// work. The data is the same on every run (fixed seeds).
//
// Realistic: what a scan of real computers leaves. Names of their own per computer (network
// name, address, inventory number, disks), long tails elsewhere (about computers / 2 operating
// system names, 5,000 common programs and a tail of rare ones: about 100,000 program names at
// 10,000 computers with 30 programs); SCAB, SOTL and SLIC grow with the installation
// (computers / 20, / 4 and / 5, at least 40); licence codes "0000" and empty for most programs,
// the rest over the whole licence list and some removed kinds; no computer marked, as every
// opening of the tables leaves them.
// Narrow: the earlier data, at most 1,000 values a field, 900 program names, one licence code
// for every program, 40 entries in each list, one to three devices on most computers and two
// service records a computer.
#include <filesystem>

namespace kvq::bench {

enum class Spread { Realistic, Narrow };

// Made once per process, size and spread, removed at exit; with KVQ_BENCH_SAMPLES=<folder> in
// the environment made once into that folder and kept there for later runs (whoever sets it
// removes it). Copy it before changing anything in it.
const std::filesystem::path& sampleInstallation(int computers = 10000, int programsEach = 30,
                                                Spread spread = Spread::Realistic);

}  // namespace kvq::bench

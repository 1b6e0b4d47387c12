#pragma once
// A generated installation for benchmarks and end-to-end runs: a program folder with ini.dbf and
// a DATA folder of the shipped tables, filled.
//
// COMP holds `computers` computers with `programsEach` programs each in SOFT; DOPO holds one to
// three devices of most computers and one standalone device per five computers; SRVC holds two
// service records per computer and one per device. The reference lists SCAB, SOTL and SLIC have
// 40 entries, DOPT 12 equipment types with 4 models each in DOPM, SSRVC 10 kinds of work.
// The data is the same on every run (a fixed seed).
#include <filesystem>

namespace kvq::bench {

// Made once per process and size, removed at exit. Copy it before changing anything in it.
const std::filesystem::path& sampleInstallation(int computers = 10000, int programsEach = 30);

}  // namespace kvq::bench

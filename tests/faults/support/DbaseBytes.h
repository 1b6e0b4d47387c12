#pragma once
// What another dBase III reader asks of a table file, worked out from its bytes alone, without
// the program's engine.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvq::test {

// The unsigned little-endian number of `bytes` bytes at `at`.
uint32_t littleEndian(const std::string& b, size_t at, int bytes);

// Empty when the file is a sound dBase III table, else its first fault.
std::string dbaseFault(const std::string& bytes);

}  // namespace kvq::test

#pragma once
// Import of a transfer file written by the portable mode: one computer with its programs and
// devices appended to COMP, SOFT and DOPO.
//
// The file comes from outside and is checked whole before anything is appended: a container
// whose members are exactly compa.dbf, softa.dbf and dopoa.dbf, compa.dbf holding one record
// whose ID_ equals the comment, and every program and device row belonging to that computer.
// The members are extracted into a scratch folder of their own, removed on every path.
#include <filesystem>

#include "core/Context.h"

namespace kvq::reg {

enum class ImportOutcome { Cancelled, Refused, Imported };

// COMPTOBASE: asks for the file, then imports it.
ImportOutcome importTransferFile(Context& ctx);

// Imports one transfer file. Imported leaves COMP on the new record.
ImportOutcome importTransfer(Context& ctx, const std::filesystem::path& file);

}  // namespace kvq::reg

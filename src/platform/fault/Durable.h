#pragma once
// What reaches the disk and in which order: in test programs built with KVQ_FAULT_POINTS, every
// write to a file, flush, rename, removal and folder flush of the program is noted while a test
// records, so that the test can check that a journal goes only after what it covers is on the
// disk, and can rebuild what a power cut at any moment would have left.
//
// Flushes, renames and removals are noted where the system is called (Durable.cpp stands in
// front of fsync, fdatasync, rename, renameat, renameat2, unlink, unlinkat and remove in those
// programs): a call left out is missing from the log whatever the code around it says. Writes
// are noted by the code that writes, with KVQ_DURABLE(Durable::Write, path), since a store into a
// shared mapping calls nothing; in every other build KVQ_DURABLE(...) is nothing at all.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kvq::fault {

enum class Durable {
    Write,        // a file's bytes changed (a run of writes between two flushes noted once)
    Flush,        // a file's bytes and length are on the disk
    Rename,       // path renamed to `to`
    Remove,       // path removed
    FolderFlush,  // the folder's entries (renames, removals, new files) are on the disk
};

struct DurableOp {
    Durable op;
    std::filesystem::path path;
    std::filesystem::path to;  // of a rename
    bool operator==(const DurableOp&) const = default;
};

// The files of the watched folders as a power cut would leave them: each name the folder's last
// flush saw, with its bytes as of their last flush (a file never flushed is empty).
using DiskState = std::map<std::filesystem::path, std::string>;

// What a power cut after one step may leave: the flushed state, and for each file written
// since its last flush its bytes now, which the disk may have taken in part of the time (any
// of them, a file at a time, may be there in place of the flushed bytes).
struct PowerCut {
    DiskState flushed;
    DiskState unflushed;
};

#ifdef KVQ_FAULT_POINTS
void noteDurable(Durable op, const std::filesystem::path& path,
                 const std::filesystem::path& to = {});

// Starts noting (the log emptied); with folders, keeps a disk state after every noted step,
// starting from everything in them as it is now (taken to be on the disk).
void startRecording(const std::vector<std::filesystem::path>& folders = {});
// Stops and gives what was noted, with the paths made absolute.
std::vector<DurableOp> stopRecording();
// What a power cut could leave: before the first step, then after each step.
std::vector<PowerCut> recordedPowerCuts();
#endif

}  // namespace kvq::fault

#ifdef KVQ_FAULT_POINTS
#define KVQ_DURABLE(...) ::kvq::fault::noteDurable(__VA_ARGS__)
#else
#define KVQ_DURABLE(...) static_cast<void>(0)
#endif

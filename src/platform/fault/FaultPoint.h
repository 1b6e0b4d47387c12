#pragma once
// Named points in the code where a test can make the process end at once, to see what an end
// at that moment leaves on disk. Only test programs built with KVQ_FAULT_POINTS have them; in
// every other build KVQ_FAULT_POINT(...) is nothing at all.
//
// A test forks, arms one point in the child and runs the operation there; the child ends with
// kFaultExitCode as it passes the point, and the parent looks at the files. A test may instead
// give the point an action, to change a file at that moment and see what the code makes of it.

#ifdef KVQ_FAULT_POINTS
#include <functional>
#endif

namespace kvq::fault {

enum class Point {
    TableRecordsBeforeCount,  // appended records and end byte written, the header count not yet
    ReplaceBeforeRename,      // a file's new content written and flushed, not yet renamed
    PackMidStream,            // part of the kept records streamed into the new file
    ContainerBeforeRename,    // a container (transfer file, backup) written whole, not renamed
    TransferBeforeWrite,      // the portable save's tables written and closed, no file yet
    TransferAfterRename,      // the transfer file in place, not yet read back
    GroupBetweenRenames,      // a group of files replaced together renamed in part
    // A card save, between the steps of its writes:
    CardSaveAfterJournal,      // its journal written, no table touched
    CardSaveOldProgramMarked,  // one more of the computer's old program rows delete-marked
    CardSaveAfterPrograms,     // the program rows replaced, the computer's record not written
    CardSaveAfterComputer,     // everything written, the journal not yet removed
    // Changes under the save journal (copy and delete of a computer, the plan save):
    JournalWritten,        // the journal written, no table touched
    JournalChangesMade,    // every change made, the journal not yet removed
    ComputerCopyComputer,  // a copy's computer record appended, its programs not yet
    ComputerDeleteMarked,  // one more record of a deleted computer marked or detached
    TableFlush,            // a table's changes about to be flushed to the disk
};

inline constexpr int kFaultExitCode = 86;

#ifdef KVQ_FAULT_POINTS
// Ends the process (without unwinding or flushing anything) when p is armed and its passes to
// let through are used up.
void reach(Point p);
// The (passes + 1)-th time p is reached ends the process. One point is armed at a time.
void arm(Point p, int passes = 0);
// Each time p is reached, runs action in place of ending the process.
void armAction(Point p, std::function<void()> action);
void disarm();
#endif

}  // namespace kvq::fault

#ifdef KVQ_FAULT_POINTS
#define KVQ_FAULT_POINT(point) ::kvq::fault::reach(point)
#else
#define KVQ_FAULT_POINT(point) static_cast<void>(0)
#endif

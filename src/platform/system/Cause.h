#pragma once
// Why a file could not be had, in the user's words: the one table from the system's error
// numbers and the engine's own reasons to the Russian text a box shows. The system's own
// English text never reaches a box; where it helps, it goes to the error log.
#include <string>
#include <system_error>

namespace kvq::sys {

enum class Cause {
    None,            // nothing known beyond the failure itself
    DiskFull,        // no room on the disk, or the user's quota is used up
    NoAccess,        // no permission for the file or its folder
    ReadOnlyMedium,  // the medium is mounted for reading only
    IsFolder,        // a folder stands under the name of the file
    NotAFile,        // something other than a file or a folder stands under the name
    PathNotFolder,   // a part of the path is a file, not a folder
    Exists,          // a file of that name is already there
    Missing,         // no file or folder of that name
    Busy,            // another program holds the file
    CutUnderneath,   // the open file was cut short by another program, or its medium went away
    Damaged,         // the bytes are not what the file must hold
    NameTooLong,
    TooManyOpen,
    DeviceError,  // the medium failed to read or write
    TooLarge,
    Gone,  // the medium or the network share is no longer there
    OutOfMemory,
    Other,  // a system reason without words of its own
};

// The cause of a system error number (errno).
Cause causeOf(int err);
inline Cause causeOf(const std::error_code& ec) {
    return ec ? causeOf(ec.value()) : Cause::None;
}

// The words for a cause, lower case and without a closing stop: "недостаточно места на диске".
// Empty for Cause::None.
std::string causeWords(Cause cause);
inline std::string causeWords(const std::error_code& ec) {
    return causeWords(causeOf(ec));
}

// ": <words>" after a statement, or nothing when the cause says nothing.
std::string becauseOf(Cause cause);
inline std::string becauseOf(const std::error_code& ec) {
    return becauseOf(causeOf(ec));
}

// "\nПричина: <words>." to close a box's statement, or nothing when the cause says nothing.
std::string reasonLine(Cause cause);
inline std::string reasonLine(const std::error_code& ec) {
    return reasonLine(causeOf(ec));
}

}  // namespace kvq::sys

#pragma once
// Entries of the error log "ErrorLog.htm": one HTML block per unexpected error, appended to the
// file in the program folder. The file is written in Windows-1251 like every page of the
// program.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kvq::errors {

struct Section {
    std::string title;
    std::vector<std::pair<std::string, std::string>> rows;  // name, value
};

struct ErrorEntry {
    std::string when;         // "dd.mm.yyyy hh:mm:ss"
    std::string application;  // title, version, executable
    std::string user;         // network name / user name
    std::string uptime;       // time since start
    std::string error;        // the error text
    std::vector<std::string> stack;
    std::vector<Section> sections;
};

// The page head written once at the top of a new log.
std::string logHead();
// One entry as HTML (UTF-8); every value is escaped.
std::string renderEntry(const ErrorEntry& entry);
// Appends an entry to the log, writing the whole file anew through a temporary file; false
// (with the reason) when it cannot be written.
bool appendEntry(const std::filesystem::path& log, const std::string& entryUtf8,
                 std::string* error = nullptr);

// The calls leading here, innermost first, without the first `skip` frames.
std::vector<std::string> currentStack(int skip = 1);

}  // namespace kvq::errors

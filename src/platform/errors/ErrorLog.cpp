/*
 * Builds the HTML error log: the page head, one entry rendered as escaped table rows in UTF-8, the
 * append that rewrites the whole file in Windows-1251, and a call stack with readable function
 * names. renderEntry's text is what appendEntry takes, and appendEntry puts the head in front only
 * when the existing log is missing or empty, so the head is written once per file.
 */
#include "platform/errors/ErrorLog.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::errors {

namespace fs = std::filesystem;

// Returned as UTF-8 and converted with the first entry, so the bytes match the charset the meta
// tag names.
std::string logHead() {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
           "charset=windows-1251\"><title>ErrorLog</title><style>"
           "body{font-family:Arial;font-size:10pt}table{border-collapse:collapse}"
           "td{border:1px solid #a4a4a4;padding:2px 6px;vertical-align:top}"
           "h2{font-size:12pt;margin-top:16px}h3{font-size:10pt;margin:8px 0 2px}"
           "</style></head><body>\n";
}

std::string renderEntry(const ErrorEntry& e) {
    std::ostringstream out;
    // Both name and value are escaped, so a value holding "<" or "&" shows as text and cannot
    // break the table.
    const auto row = [&](const std::string& name, const std::string& value) {
        out << "<tr><td>" << text::htmlEscape(name) << "</td><td>" << text::htmlEscape(value)
            << "</td></tr>\n";
    };
    // An entry is its time as a heading, the five fixed rows, the stack in a pre block, then one
    // table per section in the given order, closed by a rule.
    out << "<div class=\"entry\">\n<h2>" << text::htmlEscape(e.when) << "</h2>\n<table>\n";
    row("Дата и время", e.when);
    row("Приложение", e.application);
    row("Пользователь", e.user);
    row("Время с начала работы", e.uptime);
    row("Ошибка", e.error);
    out << "</table>\n<h3>Стек вызовов</h3>\n<pre>";
    for (const auto& f : e.stack) {
        out << text::htmlEscape(f) << "\n";
    }
    out << "</pre>\n";
    for (const auto& s : e.sections) {
        out << "<h3>" << text::htmlEscape(s.title) << "</h3>\n<table>\n";
        for (const auto& [name, value] : s.rows) {
            row(name, value);
        }
        out << "</table>\n";
    }
    out << "</div><hr>\n";
    return out.str();
}

bool appendEntry(const fs::path& log, const std::string& entryUtf8, std::string* error) {
    // The whole old log is read first because the file is written anew; a log that is missing or
    // cannot be opened leaves old empty. The old bytes are already Windows-1251 and are kept as
    // they are; only the new entry is converted.
    std::string old;
    {
        std::ifstream in(log, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            old = s.str();
        }
    }
    files::AtomicFile file(log);
    if (!file.ok()) {
        if (error) {
            *error = "cannot write " + log.string();
        }
        return false;
    }
    if (old.empty()) {
        old = text::toCp1251(logHead());
    }
    file.stream() << old << text::toCp1251(entryUtf8);
    // A failed open and a failed commit give the same reason text.
    if (!file.commit()) {
        if (error) {
            *error = "cannot write " + log.string();
        }
        return false;
    }
    return true;
}

// Takes at most 64 frames; skip drops the innermost ones, so the default of 1 leaves out
// currentStack itself. When backtrace_symbols gives nothing, each kept frame is "?".
std::vector<std::string> currentStack(int skip) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, n), &std::free);
    std::vector<std::string> out;
    for (int i = skip; i < n; ++i) {
        std::string line = names ? names.get()[i] : "?";
        // "binary(mangled+0x12) [0x...]": show the function's readable name.
        const auto open = line.find('(');
        const auto plus = line.find('+', open);
        // plus > open + 1 needs a name between "(" and "+": "app(+0x12) [0x40]" stays as it is.
        // With a name, "app(_ZN3foo3barEv+0x12) [0x40]" becomes "app(foo::bar()+0x12) [0x40]".
        // When no "(" is found, the search for "+" also gives npos.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            const std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> readable(
                abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
            // A name that is not mangled, as of a C function, fails to demangle and the line keeps
            // it unchanged.
            if (status == 0 && readable) {
                line = line.substr(0, open + 1) + readable.get() + line.substr(plus);
            }
        }
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace kvq::errors

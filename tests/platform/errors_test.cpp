/*
 * Checks the error handler's HTML log, kept in Windows-1251: entries are appended under one head
 * and escaped, an uncaught exception is logged, shown and ends the run, and a fatal signal still
 * writes the entry prepared beforehand. Each death test runs its body in a child process, so
 * results come back only through files, which the parent reads after the child has ended. Also
 * checks that safeDivide yields zero for a zero divisor.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "platform/errors/ErrorHandler.h"
#include "platform/errors/SafeDivide.h"
#include "platform/text/Cp1251.h"
#include "shared/Files.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::errors::ErrorHandler;

namespace {

// The log as text (it is kept in Windows-1251).
std::string readLog(const fs::path& p) {
    return kvq::text::fromCp1251(kvq::test::readFile(p));
}

size_t occurrences(const std::string& s, const std::string& what) {
    size_t n = 0;
    // The search restarts one past the last hit, so overlapping hits count: "aa" in "aaa" is found
    // at 0 and 1, giving 2.
    for (auto p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) {
        ++n;
    }
    return n;
}

[[noreturn]] void failWith(const std::string& text) {
    throw std::runtime_error(text);
}

// An exception that no one catches: it leaves a noexcept function.
void uncaught(const std::string& text) noexcept {
    // An exception leaving a noexcept function makes the runtime call std::terminate, which is the
    // path the handler must catch.
    failWith(text);
}

ErrorHandler::Settings settingsFor(const fs::path& log) {
    // The 3 is the code the death test expects the process to exit with.
    return {log, "Kestrova-VQ 2.7 /opt/kestrova", 3};
}

}  // namespace

TEST(ErrorLog, EntriesAreAppendedUnderOneHeadAndEscaped) {
    kvq::test::TempDir dir;
    const fs::path log = dir / "ErrorLog.htm";
    ErrorHandler h(settingsFor(log));
    h.setSections([] {
        return std::vector<kvq::errors::Section>{{"Открытые таблицы", {{"COMP", "comp.dbf <1>"}}}};
    });
    h.record("Ошибка <b>первая</b> & \"кавычки\"", "std::runtime_error");
    h.record("вторая", "std::logic_error");
    const std::string text = readLog(log);
    // Two records, but only one head: the second is appended to the same file.
    EXPECT_EQ(occurrences(text, "<html>"), 1u);
    EXPECT_EQ(occurrences(text, "<div class=\"entry\">"), 2u);
    EXPECT_NE(text.find("Ошибка &lt;b&gt;первая&lt;/b&gt; &amp; &quot;кавычки&quot;"),
              std::string::npos);
    // No raw tag remains, so the message was written only in its escaped form.
    EXPECT_EQ(text.find("<b>первая"), std::string::npos);
    for (const char* part :
         {"Дата и время", "Приложение", "Kestrova-VQ 2.7 /opt/kestrova", "Пользователь",
          "Время с начала работы", "Стек вызовов", "Система", "Открытые таблицы",
          "comp.dbf &lt;1&gt;", "Внутренние данные ошибки", "std::logic_error"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    // The file is Windows-1251, one byte per Cyrillic letter, as its head says.
    EXPECT_NE(text.find("charset=windows-1251"), std::string::npos);
}

TEST(ErrorHandlerDeathTest, UncaughtExceptionIsLoggedShownAndEnds) {
    kvq::test::TempDir dir;
    const fs::path log = dir / "ErrorLog.htm";
    const fs::path shown = dir / "shown.txt";
    EXPECT_EXIT(
        {
            ErrorHandler h(settingsFor(log));
            h.setStopBox([&](const std::string& text) { std::ofstream(shown) << text; });
            uncaught("Таблица COMP не открыта");
        },
        testing::ExitedWithCode(3), "");
    const std::string text = readLog(log);
    EXPECT_NE(text.find("Таблица COMP не открыта"), std::string::npos);
    EXPECT_NE(text.find("std::runtime_error"), std::string::npos);
    EXPECT_EQ(kvq::test::readFile(shown), "Таблица COMP не открыта");
}

TEST(ErrorHandlerDeathTest, FatalSignalWritesThePreparedEntry) {
    kvq::test::TempDir dir;
    const fs::path log = dir / "ErrorLog.htm";
    EXPECT_EXIT(
        {
            ErrorHandler h(settingsFor(log));
            h.setSections([] {
                return std::vector<kvq::errors::Section>{
                    {"Переменные программы", {{"APPTYPE", "R"}}}};
            });
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    const std::string text = readLog(log);
    EXPECT_EQ(occurrences(text, "<html>"), 1u);
    for (const char* part : {"SIGSEGV", "Kestrova-VQ 2.7", "Время с начала работы", "Стек вызовов",
                             "Переменные программы", "APPTYPE", "</div><hr>"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
}

TEST(SafeDivide, ByZeroYieldsZero) {
    // A zero divisor gives 0 for both double and long long, while 7.0 by 2.0 still gives 3.5.
    EXPECT_EQ(kvq::errors::safeDivide(5.0, 0.0), 0.0);
    EXPECT_EQ(kvq::errors::safeDivide(7LL, 0LL), 0);
    EXPECT_EQ(kvq::errors::safeDivide(7.0, 2.0), 3.5);
}

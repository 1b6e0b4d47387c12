#pragma once
// The global error handler. Uncaught exceptions (std::terminate), exceptions that reach the
// window toolkit's event dispatch, and fatal signals each append an entry to ErrorLog.htm, show
// the error text in a stop box (not for signals: nothing may be shown from a signal handler)
// and end the process.
//
// It is process-wide by nature: std::set_terminate and sigaction reach one object, the one
// constructed last. The sections of an entry come from a callback, so that this layer knows
// nothing of the program's state.
#include <signal.h>

#include <array>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors/ErrorLog.h"

namespace kvq::errors {

class ErrorHandler {
  public:
    struct Settings {
        std::filesystem::path logFile;  // ErrorLog.htm in the program folder
        std::string application;        // title, version, executable
        int exitCode = 3;
    };

    // Installs the terminate handler and the handlers of SIGSEGV, SIGBUS, SIGILL, SIGFPE and
    // SIGABRT; the destructor puts the previous ones back.
    explicit ErrorHandler(Settings settings);
    ~ErrorHandler();
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;

    // The detailed sections of an entry, read when an error happens. The entry written from a
    // signal handler is made ahead, from the sections as they are when this is called.
    void setSections(std::function<std::vector<Section>()> sections);
    // Makes the signal handler's entry anew from the sections as they are now.
    void refreshSignalEntry() { prepareSignalEntry(); }
    // Shows the stop box with the error text.
    void setStopBox(std::function<void(const std::string&)> stopBox);
    // The user's words for an exception that ends the program, in place of its own text in the
    // box and the entry; an empty answer keeps the exception's text.
    void setExplain(std::function<std::string(const std::exception&)> explain);

    // Writes the entry of an error and returns it (the process goes on). detail, when given,
    // is the error's own text where text is the user's words for it.
    std::string record(const std::string& text, const std::string& kind,
                       const std::string& detail = {});
    // Where a box told the user a failure in words of its own (shown), the failure's own text
    // (detail: the engine's or the system's, in English) goes to the log of the handler in
    // force, and nowhere else.
    static void noteShown(const std::string& shown, const std::string& detail,
                          const std::string& kind);
    // True once the handler is ending the process (its box may be on the screen): an error met
    // meanwhile is not reported again.
    static bool ending();
    // Writes the entry, shows the stop box and ends the process.
    [[noreturn]] void fatal(const std::string& text, const std::string& kind,
                            const std::string& detail = {});
    // fatal() for the exception being handled.
    [[noreturn]] void fatalCurrentException();

    // The handler in force, or nullptr.
    static ErrorHandler* active();
    // Text and type of an exception.
    static std::pair<std::string, std::string> describe(std::exception_ptr e);

  private:
    ErrorEntry makeEntry(const std::string& text, const std::string& kind,
                         const std::string& detail) const;
    void prepareSignalEntry();
    static void onTerminate();
    static void onSignal(int sig, siginfo_t* info, void* uctx);

    Settings settings_;
    std::string user_;
    std::chrono::steady_clock::time_point started_;
    std::function<std::vector<Section>()> sections_;
    std::function<void(const std::string&)> stopBox_;
    std::function<std::string(const std::exception&)> explain_;
    std::terminate_handler previousTerminate_ = nullptr;
    ErrorHandler* previousActive_ = nullptr;
    // Made ahead for the signal handler, which may not allocate: the file head and the
    // fixed pieces of an entry between time, uptime, signal name and stack (Windows-1251).
    std::array<std::string, 6> signalPieces_;
    std::array<std::string, 5> signalNames_;
    long long startedMono_ = 0;
    std::string logPath_;
    std::vector<char> altStack_;
    struct SavedActions;
    std::unique_ptr<SavedActions> saved_;
};

}  // namespace kvq::errors

/*
 * Reports fatal failures of the process into an HTML log file. The constructor installs handlers
 * for crash signals on a stack of its own and a terminate handler, and makes itself the active
 * handler. An uncaught exception goes through onTerminate, fatalCurrentException and fatal, which
 * builds an entry, appends it, shows the stop box and ends the process. A signal is handled by
 * onSignal, which only writes pieces prepared ahead by prepareSignalEntry plus numbers it formats
 * without allocating. g_inFatal makes sure only the first fatal event is reported.
 */
#include "platform/errors/ErrorHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/system/System.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::errors {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<ErrorHandler*> g_active{nullptr};
// Set by whichever of fatal() or onSignal() comes first; the other then writes nothing.
std::atomic<bool> g_inFatal{false};

// Falls back to the numeric user id when the lookup fails or gives an empty name.
std::string userName() {
    std::string name;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result) {
        name = result->pw_name;
    }
    return name.empty() ? std::to_string(geteuid()) : name;
}

// Whole seconds of the monotonic clock, the same clock onSignal reads to work out uptime.
long long monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec;
}

std::string localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y %H:%M:%S", &tm);
    return buf;
}

// Hours are not wrapped at a day: 90061 seconds gives "25:01:01".
std::string duration(std::chrono::steady_clock::duration d) {
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// Async-signal-safe output: write(2) of what is there, nothing allocated.
void put(int fd, const char* s, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, s, n);
        // Stops on an error or a zero-byte write, so a log that cannot be written never blocks the
        // handler.
        if (w <= 0) {
            return;
        }
        s += w;
        n -= static_cast<size_t>(w);
    }
}
void put(int fd, const char* s) {
    put(fd, s, std::strlen(s));
}
// Digits are built backwards and then reversed; minDigits pads with zeros, so 7 with 2 gives "07".
// 24 bytes hold the 20 digits of any unsigned long long.
void putNumber(int fd, unsigned long long v, int minDigits = 1) {
    char buf[24];
    int i = 0;
    do {
        buf[i++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 || i < minDigits);
    char out[24];
    for (int j = 0; j < i; ++j) {
        out[j] = buf[i - 1 - j];
    }
    put(fd, out, static_cast<size_t>(i));
}

// "dd.mm.yyyy hh:mm:ss UTC" of a time in seconds, by arithmetic alone.
void putUtc(int fd, long long t) {
    // Worked through for t = 0: z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving day
    // 1, month 1, year 1970, so "01.01.1970 00:00:00 UTC".
    const long long z = t / 86400 + 719468;
    const long long secs = t % 86400;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2);
    putNumber(fd, static_cast<unsigned long long>(d), 2);
    put(fd, ".");
    putNumber(fd, static_cast<unsigned long long>(m), 2);
    put(fd, ".");
    putNumber(fd, static_cast<unsigned long long>(y), 4);
    put(fd, " ");
    putNumber(fd, static_cast<unsigned long long>(secs / 3600), 2);
    put(fd, ":");
    putNumber(fd, static_cast<unsigned long long>(secs / 60 % 60), 2);
    put(fd, ":");
    putNumber(fd, static_cast<unsigned long long>(secs % 60), 2);
    put(fd, " UTC");
}

// "hh:mm:ss" of a number of seconds.
void putClock(int fd, long long s) {
    // Negative spans are shown as "00:00:00".
    if (s < 0) {
        s = 0;
    }
    putNumber(fd, static_cast<unsigned long long>(s / 3600), 2);
    put(fd, ":");
    putNumber(fd, static_cast<unsigned long long>(s / 60 % 60), 2);
    put(fd, ":");
    putNumber(fd, static_cast<unsigned long long>(s % 60), 2);
}

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV (обращение к недопустимому адресу памяти)";
        case SIGBUS:
            return "SIGBUS (ошибка шины)";
        case SIGILL:
            return "SIGILL (недопустимая инструкция)";
        case SIGFPE:
            return "SIGFPE (арифметическая ошибка)";
        case SIGABRT:
            return "SIGABRT (аварийное завершение)";
        default:
            return "signal";
    }
}

}  // namespace

struct ErrorHandler::SavedActions {
    // One saved action per entry of kSignals, in the same order, so the destructor can put each
    // back.
    struct sigaction actions[std::size(kSignals)];
    stack_t oldStack{};
    bool hadStack = false;
};

ErrorHandler::ErrorHandler(Settings settings)
    : settings_(std::move(settings)),
      user_(sys::networkName() + " / " + userName()),
      started_(std::chrono::steady_clock::now()),
      startedMono_(monotonicSeconds()),
      saved_(std::make_unique<SavedActions>()) {
    logPath_ = settings_.logFile.string();
    // backtrace() loads its unwinder on first use; do that now, not inside a signal handler.
    void* warm[4];
    // The frames are thrown away; only the loading matters.
    backtrace(warm, 4);

    // Run before the handlers are installed, so a signal arriving right after has its pieces
    // ready.
    prepareSignalEntry();
    // A stack of its own, so that an overflow of the main stack can still be reported.
    altStack_.resize(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack_.data();
    ss.ss_size = altStack_.size();
    saved_->hadStack = sigaltstack(&ss, &saved_->oldStack) == 0;

    struct sigaction sa {};
    sa.sa_sigaction = &ErrorHandler::onSignal;
    // SA_RESETHAND puts the default action back on entry, so the same signal coming again inside
    // the handler ends the process.
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &sa, &saved_->actions[i]);
    }
    previousTerminate_ = std::set_terminate(&ErrorHandler::onTerminate);
    // The previous active handler is kept so that the destructor can make it active again; that
    // holds when handlers end in the reverse order of their making.
    previousActive_ = g_active.exchange(this);
}

ErrorHandler::~ErrorHandler() {
    g_active.store(previousActive_);
    std::set_terminate(previousTerminate_);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &saved_->actions[i], nullptr);
    }
    if (saved_->hadStack) {
        sigaltstack(&saved_->oldStack, nullptr);
    }
}

ErrorHandler* ErrorHandler::active() {
    return g_active.load();
}

void ErrorHandler::setSections(std::function<std::vector<Section>()> sections) {
    sections_ = std::move(sections);
    prepareSignalEntry();
}

void ErrorHandler::setStopBox(std::function<void(const std::string&)> stopBox) {
    stopBox_ = std::move(stopBox);
}

void ErrorHandler::setExplain(std::function<std::string(const std::exception&)> explain) {
    explain_ = std::move(explain);
}

ErrorEntry ErrorHandler::makeEntry(const std::string& text, const std::string& kind,
                                   const std::string& detail) const {
    ErrorEntry e;
    e.when = localNow();
    e.application = settings_.application;
    e.user = user_;
    e.uptime = duration(std::chrono::steady_clock::now() - started_);
    e.error = text;
    // Appends the system section first, then the caller's sections, then the error's kind and
    // text; a failing sections callback leaves a placeholder section rather than losing the entry.
    e.stack = currentStack(3);
    utsname u{};
    Section system{"Система", {}};
    if (uname(&u) == 0) {
        system.rows = {{"Система", std::string(u.sysname) + " " + u.release + " " + u.machine},
                       {"Компьютер", u.nodename}};
    }
    system.rows.push_back({"Процесс", std::to_string(getpid())});
    e.sections.push_back(std::move(system));
    if (sections_) {
        try {
            for (auto& s : sections_()) {
                e.sections.push_back(std::move(s));
            }
        } catch (...) {
            e.sections.push_back({"Переменные программы", {{"", "недоступны"}}});
        }
    }
    e.sections.push_back(
        {"Внутренние данные ошибки", {{"Вид", kind}, {"Текст", detail.empty() ? text : detail}}});
    return e;
}

// Everything the signal handler writes apart from the time, uptime, signal name and stack is built
// here, HTML-escaped and converted to code page 1251, because onSignal cannot allocate. The
// sections are read now, so a signal entry shows their values as of the last call, not as of the
// crash.
void ErrorHandler::prepareSignalEntry() {
    const auto row = [](const std::string& name) {
        return "<tr><td>" + text::htmlEscape(name) + "</td><td>";
    };
    const std::string endRow = "</td></tr>\n";
    // The pieces around what only the handler knows: time, uptime, signal and stack.
    std::string sections;
    utsname u{};
    if (uname(&u) == 0) {
        sections += "<h3>Система</h3>\n<table>\n" + row("Система") +
                    text::htmlEscape(std::string(u.sysname) + " " + u.release + " " + u.machine) +
                    endRow + row("Компьютер") + text::htmlEscape(u.nodename) + endRow +
                    "</table>\n";
    }
    if (sections_) {
        try {
            for (const auto& s : sections_()) {
                sections += "<h3>" + text::htmlEscape(s.title) + "</h3>\n<table>\n";
                for (const auto& [name, value] : s.rows) {
                    sections += row(name) + text::htmlEscape(value) + endRow;
                }
                sections += "</table>\n";
            }
        } catch (...) {
        }
    }
    // Six pieces in writing order: 0 the log head (only for an empty file), 1 before the date, 2
    // before the uptime, 3 before the signal name, 4 before the stack, 5 the sections and the end
    // of the entry.
    signalPieces_ = {
        text::toCp1251(logHead()),
        text::toCp1251("<div class=\"entry\">\n<h2>Аварийный сигнал</h2>\n<table>\n" +
                       row("Дата и время")),
        text::toCp1251(endRow + row("Приложение") + text::htmlEscape(settings_.application) +
                       endRow + row("Пользователь") + text::htmlEscape(user_) + endRow +
                       row("Время с начала работы")),
        text::toCp1251(endRow + row("Ошибка")),
        text::toCp1251(endRow + "</table>\n<h3>Стек вызовов</h3>\n<pre>"),
        text::toCp1251("</pre>\n" + sections +
                       "<p>Состояние открытых таблиц после аварийного сигнала не записывается."
                       "</p>\n</div><hr>\n"),
    };
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        signalNames_[i] = text::toCp1251(signalName(kSignals[i]));
    }
}

void ErrorHandler::onSignal(int sig, siginfo_t* /*info*/, void* /*uctx*/) {
    // Only async-signal-safe calls from here on: open, fstat, write, clock_gettime, close.
    ErrorHandler* h = g_active.load();
    // Only the first fatal event writes; a later one, or one with no active handler, goes straight
    // to the default action.
    if (h && !g_inFatal.exchange(true)) {
        const int fd = open(h->logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const auto piece = [&](int i) {
                put(fd, h->signalPieces_[i].data(), h->signalPieces_[i].size());
            };
            struct stat st {};
            if (fstat(fd, &st) == 0 && st.st_size == 0) {
                piece(0);
            }
            piece(1);
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            putUtc(fd, now.tv_sec);
            piece(2);
            timespec mono{};
            clock_gettime(CLOCK_MONOTONIC, &mono);
            putClock(fd, mono.tv_sec - h->startedMono_);
            piece(3);
            // A signal not found in kSignals is written as "signal", 6 bytes.
            const char* name = "signal";
            size_t len = 6;
            for (size_t i = 0; i < std::size(kSignals); ++i) {
                if (kSignals[i] == sig) {
                    name = h->signalNames_[i].data();
                    len = h->signalNames_[i].size();
                }
            }
            put(fd, name, len);
            piece(4);
            void* frames[64];
            const int n = backtrace(frames, 64);
            // Writes the frames straight to fd, without allocating as backtrace_symbols would.
            backtrace_symbols_fd(frames, n, fd);
            piece(5);
            close(fd);
        }
    }
    // Default action: the process ends by the signal (and leaves a core where enabled).
    signal(sig, SIG_DFL);
    raise(sig);
}

// The type name comes from the exception being handled, demangled when possible; a null e means
// terminate was called with no exception.
std::pair<std::string, std::string> ErrorHandler::describe(std::exception_ptr e) {
    std::string type = "unknown";
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        std::unique_ptr<char, decltype(&std::free)> readable(
            abi::__cxa_demangle(t->name(), nullptr, nullptr, &status), &std::free);
        type = status == 0 && readable ? readable.get() : t->name();
    }
    try {
        if (e) {
            std::rethrow_exception(e);
        }
        return {"std::terminate", "terminate"};
    } catch (const std::exception& ex) {
        return {ex.what(), type};
    } catch (...) {
        return {"Исключение неизвестного вида", type};
    }
}

std::string ErrorHandler::record(const std::string& text, const std::string& kind,
                                 const std::string& detail) {
    const std::string html = renderEntry(makeEntry(text, kind, detail));
    appendEntry(settings_.logFile, html);
    return html;
}

void ErrorHandler::noteShown(const std::string& shown, const std::string& detail,
                             const std::string& kind) {
    // Skipped while a fatal report is in progress, so an error shown during one does not write a
    // second entry.
    if (ErrorHandler* h = g_active.load(); h != nullptr && !g_inFatal.load()) {
        h->record(shown, kind, detail);
    }
}

bool ErrorHandler::ending() {
    return g_inFatal.load();
}

void ErrorHandler::fatal(const std::string& text, const std::string& kind,
                         const std::string& detail) {
    // A second fatal call, for instance from the stop box itself, ends the process at once without
    // writing.
    if (g_inFatal.exchange(true)) {
        std::_Exit(settings_.exitCode);  // an error while reporting one
    }
    record(text, kind, detail);
    if (stopBox_) {
        try {
            stopBox_(text);
        } catch (...) {
        }
    }
    // _Exit ends the process without running destructors or atexit handlers, so nothing left in a
    // bad state runs again after the report.
    std::_Exit(settings_.exitCode);
}

void ErrorHandler::fatalCurrentException() {
    auto [text, kind] = describe(std::current_exception());
    std::string detail;
    if (explain_ && std::current_exception()) {
        try {
            // Rethrown only to reach it as std::exception for explain_; an explain_ that throws or
            // returns empty leaves the exception's own text in the box.
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& e) {
            try {
                if (std::string said = explain_(e); !said.empty()) {
                    // The box says the user's words; the exception's own text goes to the log.
                    detail = std::move(text);
                    text = std::move(said);
                }
            } catch (...) {
            }
        } catch (...) {
        }
    }
    fatal(text, kind, detail);
}

void ErrorHandler::onTerminate() {
    if (ErrorHandler* h = g_active.load()) {
        h->fatalCurrentException();
    }
    // Reached only when no handler is active, since fatal() never returns.
    std::abort();
}

}  // namespace kvq::errors

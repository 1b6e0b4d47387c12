/*
 * Implements the recording dialogs: each call first appends a RecordedBox (and, for request-based
 * calls, the full request), then takes its answer from the queue of its kind through pop(). A box
 * is therefore on record even when the call then aborts. Questions fall back to the standing
 * answer when their queue is empty, while input windows and pickers return an empty optional,
 * which is a cancel. An answer that does not fit its box goes to unexpected(), which a subclass
 * may override to fail a test instead of aborting.
 */
#include "shared/AnsweringDialogs.h"

#include <cstdio>
#include <cstdlib>

#include "ui/InputChecks.h"

namespace kvq::test {

namespace {

// Joins the labels with "\n" and adds no trailing newline, so labels "A" and "B" give "A\nB" and
// no rows give an empty string.
template <class Rows>
std::string joinLabels(const Rows& rows) {
    std::string s;
    for (const auto& r : rows) {
        if (!s.empty())
            s += '\n';
        s += r.label;
    }
    return s;
}

}  // namespace

// This base version never returns, but callers still return after calling it because an override
// may return.
void AnsweringDialogs::unexpected(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

// Moves the front answer into out and removes it. On an empty queue it returns false and leaves
// out untouched, so the caller's default stands. unexpected() is called only when no standing
// answer was given; a standing answer of false still counts as given.
template <class T>
bool AnsweringDialogs::pop(std::deque<T>& queue, T& out, const char* kind,
                           const std::string& caption, const std::string& text) {
    if (queue.empty()) {
        if (!standing_)
            unexpected("unexpected box (" + std::string(kind) + ") \"" + caption + "\": " + text);
        return false;
    }
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

// Boxes without a choice are only recorded and take nothing from any queue.
void AnsweringDialogs::stop(const std::string& caption, const std::string& text) {
    boxes.push_back({"stop", caption, text});
}

void AnsweringDialogs::information(const std::string& caption, const std::string& text) {
    boxes.push_back({"information", caption, text});
}

void AnsweringDialogs::exclamation(const std::string& caption, const std::string& text) {
    boxes.push_back({"exclamation", caption, text});
}

bool AnsweringDialogs::yesNo(const std::string& caption, const std::string& text) {
    return nextAnswer("yesno", caption, text);
}

bool AnsweringDialogs::okCancel(const std::string& caption, const std::string& text) {
    return nextAnswer("okcancel", caption, text);
}

// value_or(false) also covers an override of unexpected() that returns, where there is neither a
// queued nor a standing answer.
bool AnsweringDialogs::nextAnswer(const char* kind, const std::string& caption,
                                  const std::string& text) {
    boxes.push_back({kind, caption, text});
    bool a = false;
    if (!pop(answers_, a, kind, caption, text))
        a = standing_.value_or(false);
    return a;
}

// A request with no buttons returns 2 without touching the queue. Otherwise a queued 1 or 2 is
// used; with none queued, a standing true gives 1 and false gives 2, and with neither it stays 2.
// The last line turns any other value into 2, e.g. a queued 3 under an overriding unexpected().
int AnsweringDialogs::msgMy(const MessageBoxRequest& request) {
    boxes.push_back({"msgmy", request.title, request.text});
    msgMyRequests.push_back(request);
    if (!request.buttons)
        return 2;
    int a = 2;
    if (pop(msgMyAnswers_, a, "msgmy", request.title, request.text)) {
        if (a != 1 && a != 2)
            unexpected("msgMy answer must be 1 or 2, not " + std::to_string(a));
    } else if (standing_) {
        a = *standing_ ? 1 : 2;
    }
    return a == 1 ? 1 : 2;
}

// Each answer that runInputChecks turns away is used up and the next one is tried. Queued
// [refused, good] returns good; queued [refused] alone ends in nullopt, a cancel. The checks get
// this object, so any box they raise is recorded and answered here as well.
InputRecordResult AnsweringDialogs::inputRecord(const InputRecordRequest& request) {
    const std::string labels = joinLabels(request.rows);
    boxes.push_back({"inputrec", request.title, labels});
    inputRequests.push_back(request);
    for (;;) {
        InputRecordResult a;
        if (!pop(inputAnswers_, a, "inputrec", request.title, labels))
            return std::nullopt;
        if (!a)
            return a;
        if (a->size() != request.rows.size()) {
            unexpected("inputrec answer has " + std::to_string(a->size()) + " values for " +
                       std::to_string(request.rows.size()) + " rows");
            return std::nullopt;
        }
        if (!ui::runInputChecks(request, *a, *this))
            return a;
    }
}

// There are no input checks here, and a queued cancel is returned before the count is compared.
FormResult AnsweringDialogs::inputForm(const FormRequest& request) {
    const std::string labels = joinLabels(request.fields);
    boxes.push_back({"inputform", request.title, labels});
    formRequests.push_back(request);
    FormResult a;
    if (!pop(formAnswers_, a, "inputform", request.title, labels))
        return std::nullopt;
    if (a && a->size() != request.fields.size()) {
        unexpected("inputform answer has " + std::to_string(a->size()) + " values for " +
                   std::to_string(request.fields.size()) + " fields");
        return std::nullopt;
    }
    return a;
}

// The pickers ignore pop's result: with nothing queued the answer stays empty, a cancel, even when
// a standing answer was given.
std::optional<std::filesystem::path> AnsweringDialogs::openFile(const FileRequest& request) {
    boxes.push_back({"openfile", request.title, request.startFolder.string()});
    fileRequests.push_back(request);
    std::optional<std::filesystem::path> a;
    pop(openAnswers_, a, "openfile", request.title, request.startFolder.string());
    return a;
}

std::optional<std::filesystem::path> AnsweringDialogs::saveFile(const FileRequest& request) {
    boxes.push_back({"savefile", request.title, request.startFolder.string()});
    fileRequests.push_back(request);
    std::optional<std::filesystem::path> a;
    pop(saveAnswers_, a, "savefile", request.title, request.startFolder.string());
    return a;
}

std::optional<std::filesystem::path> AnsweringDialogs::chooseFolder(const FileRequest& request) {
    boxes.push_back({"folder", request.title, request.startFolder.string()});
    fileRequests.push_back(request);
    std::optional<std::filesystem::path> a;
    pop(folderAnswers_, a, "folder", request.title, request.startFolder.string());
    return a;
}

// All seven queues must be empty; the standing answer plays no part.
bool AnsweringDialogs::allAnswered() const {
    return answers_.empty() && msgMyAnswers_.empty() && inputAnswers_.empty() &&
           formAnswers_.empty() && openAnswers_.empty() && saveAnswers_.empty() &&
           folderAnswers_.empty();
}

}  // namespace kvq::test

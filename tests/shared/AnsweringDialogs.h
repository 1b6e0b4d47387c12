#pragma once
// Dialogs without a user, for tests, benchmarks and fuzz targets: records every box and answers
// it from a queue of its kind. A box that needs an answer with none queued takes the standing
// answer when one was given (every question the same answer: a benchmark, a fuzz target);
// otherwise it is unexpected, and unexpected() is told. Tests use ScriptedDialogs
// (tests/support), which fails the test there.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/Dialogs.h"

namespace kvq::test {

struct RecordedBox {
    // "stop", "information", "exclamation", "yesno", "okcancel", "msgmy", "inputrec",
    // "inputform", "openfile", "savefile", "folder"
    std::string kind;
    std::string caption;  // the caption or title
    std::string text;     // the text; for input windows the labels joined by "\n"
    bool operator==(const RecordedBox&) const = default;
};

class AnsweringDialogs : public Dialogs {
  public:
    AnsweringDialogs() = default;
    // Questions with no answer queued get this one (Yes or Ok, or No or Cancel, and the first
    // or second of two buttons); input windows and pickers are cancelled.
    explicit AnsweringDialogs(bool standingAnswer) : standing_(standingAnswer) {}

    void stop(const std::string& caption, const std::string& text) override;
    void information(const std::string& caption, const std::string& text) override;
    void exclamation(const std::string& caption, const std::string& text) override;
    bool yesNo(const std::string& caption, const std::string& text) override;
    bool okCancel(const std::string& caption, const std::string& text) override;
    // A box with a single "Ok" needs no answer (it returns 2); a two-button box takes one.
    int msgMy(const MessageBoxRequest& request) override;
    // Takes answers until one passes the request's checks (a refused answer stands for the
    // user correcting the input while the dialog stays open) or is a cancel.
    InputRecordResult inputRecord(const InputRecordRequest& request) override;
    FormResult inputForm(const FormRequest& request) override;
    std::optional<std::filesystem::path> openFile(const FileRequest& request) override;
    std::optional<std::filesystem::path> saveFile(const FileRequest& request) override;
    std::optional<std::filesystem::path> chooseFolder(const FileRequest& request) override;

    // Answers for the next boxes of each kind, in order.
    void answer(bool yes) { answers_.push_back(yes); }
    void answerMsgMy(int button) { msgMyAnswers_.push_back(button); }
    void answerInput(InputRecordResult values) { inputAnswers_.push_back(std::move(values)); }
    void answerForm(FormResult values) { formAnswers_.push_back(std::move(values)); }
    void answerOpenFile(std::optional<std::filesystem::path> p) {
        openAnswers_.push_back(std::move(p));
    }
    void answerSaveFile(std::optional<std::filesystem::path> p) {
        saveAnswers_.push_back(std::move(p));
    }
    void answerFolder(std::optional<std::filesystem::path> p) {
        folderAnswers_.push_back(std::move(p));
    }

    // True when every queued answer was used.
    bool allAnswered() const;

    std::vector<RecordedBox> boxes;
    // The full requests, for tests that look at more than caption and text.
    std::vector<MessageBoxRequest> msgMyRequests;
    std::vector<InputRecordRequest> inputRequests;
    std::vector<FormRequest> formRequests;
    std::vector<FileRequest> fileRequests;

  protected:
    // A box that needs an answer and has none, or a queued answer that does not fit the box.
    // Writes it to the standard error and aborts: a benchmark or a fuzz target has a fault.
    virtual void unexpected(const std::string& what);

  private:
    template <class T>
    bool pop(std::deque<T>& queue, T& out, const char* kind, const std::string& caption,
             const std::string& text);
    bool nextAnswer(const char* kind, const std::string& caption, const std::string& text);
    std::optional<bool> standing_;
    std::deque<bool> answers_;
    std::deque<int> msgMyAnswers_;
    std::deque<InputRecordResult> inputAnswers_;
    std::deque<FormResult> formAnswers_;
    std::deque<std::optional<std::filesystem::path>> openAnswers_, saveAnswers_, folderAnswers_;
};

}  // namespace kvq::test

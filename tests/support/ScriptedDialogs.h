#pragma once
// Dialogs for tests: records every box and answers questions from a queue. A box that the test
// did not expect (a question with no answer queued) fails the test.
#include <deque>
#include <string>
#include <vector>

#include "core/Dialogs.h"

namespace kvq::test {

struct RecordedBox {
    std::string kind;  // "stop", "information", "exclamation", "yesno", "okcancel"
    std::string caption;
    std::string text;
    bool operator==(const RecordedBox&) const = default;
};

class ScriptedDialogs : public Dialogs {
public:
    void stop(const std::string& caption, const std::string& text) override;
    void information(const std::string& caption, const std::string& text) override;
    void exclamation(const std::string& caption, const std::string& text) override;
    bool yesNo(const std::string& caption, const std::string& text) override;
    bool okCancel(const std::string& caption, const std::string& text) override;

    // Answers for the next questions, in order.
    void answer(bool yes) { answers_.push_back(yes); }

    std::vector<RecordedBox> boxes;

private:
    bool nextAnswer(const char* kind, const std::string& caption, const std::string& text);
    std::deque<bool> answers_;
};

}  // namespace kvq::test

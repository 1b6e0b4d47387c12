/*
 * Records every dialog as a {kind, caption, text} entry in boxes. The three notice kinds just
 * return. yesNo and okCancel take their answers in order from one answers_ queue, which both kinds
 * share.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace kvq::test {

void ScriptedDialogs::stop(const std::string& caption, const std::string& text) {
    boxes.push_back({"stop", caption, text});
}

void ScriptedDialogs::information(const std::string& caption, const std::string& text) {
    boxes.push_back({"information", caption, text});
}

void ScriptedDialogs::exclamation(const std::string& caption, const std::string& text) {
    boxes.push_back({"exclamation", caption, text});
}

bool ScriptedDialogs::yesNo(const std::string& caption, const std::string& text) {
    return nextAnswer("yesno", caption, text);
}

bool ScriptedDialogs::okCancel(const std::string& caption, const std::string& text) {
    return nextAnswer("okcancel", caption, text);
}

bool ScriptedDialogs::nextAnswer(const char* kind, const std::string& caption,
                                 const std::string& text) {
    // The box is recorded before the queue is checked, so even an unexpected question shows up in
    // boxes. With nothing queued, ADD_FAILURE fails the test without stopping it, and the answer
    // is false.
    boxes.push_back({kind, caption, text});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question (" << kind << ") \"" << caption << "\": " << text;
        return false;
    }
    const bool a = answers_.front();
    answers_.pop_front();
    return a;
}

}  // namespace kvq::test

#pragma once
// What cursor the user sees while an operation runs: the override cursor's shape, and dialogs
// that note it at every box they are asked to show.
#include <QCursor>
#include <QGuiApplication>
#include <vector>

#include "support/ScriptedDialogs.h"

namespace kvq::test {

// Qt::BitmapCursor stands for "no override cursor at all".
inline Qt::CursorShape overrideCursorShape() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c != nullptr ? c->shape() : Qt::BitmapCursor;
}

class CursorNotingDialogs : public ScriptedDialogs {
  public:
    std::vector<Qt::CursorShape> shapes;  // one per box, in order

    void stop(const std::string& caption, const std::string& text) override {
        note();
        ScriptedDialogs::stop(caption, text);
    }
    void information(const std::string& caption, const std::string& text) override {
        note();
        ScriptedDialogs::information(caption, text);
    }
    bool yesNo(const std::string& caption, const std::string& text) override {
        note();
        return ScriptedDialogs::yesNo(caption, text);
    }
    bool okCancel(const std::string& caption, const std::string& text) override {
        note();
        return ScriptedDialogs::okCancel(caption, text);
    }
    std::optional<std::filesystem::path> openFile(const FileRequest& request) override {
        note();
        return ScriptedDialogs::openFile(request);
    }

  private:
    void note() { shapes.push_back(overrideCursorShape()); }
};

}  // namespace kvq::test

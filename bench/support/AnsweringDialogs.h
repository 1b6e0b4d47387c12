#pragma once
// Dialogs without a user (benchmarks, fuzz targets): every question gets the same answer, every box
// is recorded.
#include <string>
#include <vector>

#include "core/Dialogs.h"

namespace kvq::bench {

class AnsweringDialogs : public Dialogs {
  public:
    explicit AnsweringDialogs(bool answer = true) : answer_(answer) {}

    std::vector<std::string> boxes;  // kind, then the text

    void stop(const std::string&, const std::string& text) override { record("stop", text); }
    void information(const std::string&, const std::string& text) override {
        record("information", text);
    }
    void exclamation(const std::string&, const std::string& text) override {
        record("exclamation", text);
    }
    bool yesNo(const std::string&, const std::string& text) override {
        record("yesno", text);
        return answer_;
    }
    bool okCancel(const std::string&, const std::string& text) override {
        record("okcancel", text);
        return answer_;
    }
    int msgMy(const MessageBoxRequest&) override { return answer_ ? 1 : 2; }
    InputRecordResult inputRecord(const InputRecordRequest&) override { return std::nullopt; }
    FormResult inputForm(const FormRequest&) override { return std::nullopt; }
    std::optional<std::filesystem::path> openFile(const FileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> saveFile(const FileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseFolder(const FileRequest&) override {
        return std::nullopt;
    }

  private:
    void record(const char* kind, const std::string& text) {
        boxes.push_back(std::string(kind) + ": " + text);
    }
    bool answer_;
};

}  // namespace kvq::bench

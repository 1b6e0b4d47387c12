#pragma once
// The dialogs of the program as real windows: WinMsg, WinInPut, the generic input window, the
// toolkit's standard boxes and the file and folder pickers. Each opens over the active window.
#include "core/Dialogs.h"
#include "ui/gui/WindowFrame.h"

namespace kvq::ui {

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(const Aclr& aclr = kDefaultAclr) : aclr_(aclr) {}

    // Standard boxes: objectNames StopBox, InformationBox, ExclamationBox (button "Ok"),
    // YesNoBox (buttons "Yes", "No"), OkCancelBox (buttons "Ok", "Cancel").
    void stop(const std::string& caption, const std::string& text) override;
    void information(const std::string& caption, const std::string& text) override;
    void exclamation(const std::string& caption, const std::string& text) override;
    bool yesNo(const std::string& caption, const std::string& text) override;
    bool okCancel(const std::string& caption, const std::string& text) override;

    int msgMy(const MessageBoxRequest& request) override;
    InputRecordResult inputRecord(const InputRecordRequest& request) override;
    FormResult inputForm(const FormRequest& request) override;
    // Pickers: objectNames OpenFileDialog, SaveFileDialog, FolderDialog.
    std::optional<std::filesystem::path> openFile(const FileRequest& request) override;
    std::optional<std::filesystem::path> saveFile(const FileRequest& request) override;
    std::optional<std::filesystem::path> chooseFolder(const FileRequest& request) override;

  private:
    Aclr aclr_;
};

}  // namespace kvq::ui

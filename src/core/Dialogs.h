#pragma once
// Everything the program asks or tells the user goes through this interface: the GUI shows real
// windows, tests script the answers and record every box.
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dbf/Date.h"

namespace kvq {

// ---------------------------------------------------------------------------------------------
// The program's own message box (MSGMY, window WinMsg).

struct MessageBoxRequest {
    std::string title;  // empty: no title (a shorter box, no caption bar)
    std::string text;   // lines separated by CR or LF
    // No captions: a single "Ok" button. Two captions: But1 and But2.
    std::optional<std::array<std::string, 2>> buttons;
    int style = 1;  // 0 captioned window on white, 1 caption-less grey box with frame
};

// ---------------------------------------------------------------------------------------------
// The record-input dialog (INPUTREC, window WinInPut).

// A row's value. std::monostate is the empty element: as an initial value it makes the row a
// heading; in a result it never appears (a heading row gives an empty text).
// Numbers: the numeric box's number, or for a choice list the chosen position (1 = first).
using InputValue = std::variant<std::monostate, std::string, double, dbf::Date, bool>;

// A text box with a button; the button runs this and puts a returned value into the box.
struct InputAction {
    std::function<std::optional<std::string>()> run;
};

// Format item of a row. A number: for a text value the kind and length of the box (0, 1-50,
// 51-100, 101-200, above 200), for a number the label width only; a text: an input mask, "*"
// a password box, ":" a time format; a list of texts: the choices of a number value.
using InputFormat = std::variant<int, std::string, std::vector<std::string>, InputAction>;

// Every row's value published under the row's name, for the checks to read.
using InputNamedValues = std::map<std::string, InputValue, std::less<>>;

// Runs on OK; exactly false refuses the input (the dialog stays open, focus on the row);
// nothing or true passes.
using InputCheck = std::function<std::optional<bool>(const InputNamedValues&)>;

struct InputRow {
    std::string label;
    InputValue value;  // initial value; its type selects the control
    InputFormat format = 0;
    InputCheck check;     // empty: no check for this row
    std::string name;     // name under which the value is published to the checks
    std::string message;  // shown when this row's check refuses; empty: no box
};

struct InputRecordRequest {
    std::string title;
    std::vector<InputRow> rows;  // at most 99
    int style = 0;               // 0 captioned, any other number caption-less with frame
    std::string okCaption = "Сохранить";
    std::string cancelCaption = "Отмена";
    double factor = 1.0;  // scale of columns and widths
};

// The edited values in row order, or nothing when the user cancelled (the "all empty" result).
// A heading row gives an empty text.
using InputRecordResult = std::optional<std::vector<InputValue>>;

// ---------------------------------------------------------------------------------------------
// The toolkit's generic input window.

struct FormChoice {
    int index = 1;  // position of the chosen text, 1 = first
    std::vector<std::string> texts;
    bool operator==(const FormChoice&) const = default;
};

// Text: one-line text box; Date: date picker; FormChoice: choice list; bool: check box.
using FormValue = std::variant<std::string, dbf::Date, FormChoice, bool>;

struct FormField {
    std::string label;
    FormValue value;
};

struct FormRequest {
    std::string title;
    std::vector<FormField> fields;
    int labelWidth = 100;  // pixels
    int inputWidth = 200;  // pixels
    std::string okCaption = "Сохранить";
    std::string cancelCaption = "Отмена";
};

// The values in field order (same kinds as given), or nothing when the second button or the
// close box ended the window.
using FormResult = std::optional<std::vector<FormValue>>;

// ---------------------------------------------------------------------------------------------
// File and folder pickers.

struct FileFilter {
    std::string description;  // "Info"
    std::string pattern;      // "*.pxw"
};

struct FileRequest {
    std::string title;
    std::filesystem::path startFolder;
    std::vector<FileFilter> filters;  // ignored by the folder picker
};

// ---------------------------------------------------------------------------------------------

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The toolkit's standard boxes. An empty caption takes the toolkit's default ("Stop",
    // "Information", "Attention"); questions without a caption have an empty caption.
    virtual void stop(const std::string& caption, const std::string& text) = 0;
    virtual void information(const std::string& caption, const std::string& text) = 0;
    virtual void exclamation(const std::string& caption, const std::string& text) = 0;
    virtual bool yesNo(const std::string& caption, const std::string& text) = 0;
    virtual bool okCancel(const std::string& caption, const std::string& text) = 0;

    // MSGMY: 1 when the first of two buttons closed the box, 2 otherwise.
    virtual int msgMy(const MessageBoxRequest& request) = 0;

    // INPUTREC: the request's rows in WinInPut.
    virtual InputRecordResult inputRecord(const InputRecordRequest& request) = 0;

    // The generic input window (InputForm): labelled fields and two buttons.
    virtual FormResult inputForm(const FormRequest& request) = 0;

    // Pickers: the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> openFile(const FileRequest& request) = 0;
    virtual std::optional<std::filesystem::path> saveFile(const FileRequest& request) = 0;
    virtual std::optional<std::filesystem::path> chooseFolder(const FileRequest& request) = 0;
};

}  // namespace kvq

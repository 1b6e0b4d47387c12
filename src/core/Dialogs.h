#pragma once
// Everything the program asks or tells the user goes through this interface: the GUI shows real
// windows, tests script the answers and record every box.
#include <string>

namespace kvq {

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
};

}  // namespace kvq

#pragma once
// Opening documents on a Linux desktop: xdg-open started with an argument vector (no shell) and
// watched for two seconds, so that a missing opener or one that fails is told as not opened. And
// a recorder that stands in for it in tests.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/Desktop.h"

namespace kvq::desktop {

class XdgDesktop : public Desktop {
  public:
    // program: the opener to start ("xdg-open", looked up in PATH).
    explicit XdgDesktop(std::string program = "xdg-open") : program_(std::move(program)) {}
    // The show command has no meaning here; documents open as the desktop opens them.
    bool open(const std::filesystem::path& document, int showCommand) override;

  private:
    std::string program_;
};

class RecordingDesktop : public Desktop {
  public:
    struct Opened {
        std::filesystem::path document;
        int showCommand = 0;
        bool operator==(const Opened&) const = default;
    };
    bool open(const std::filesystem::path& document, int showCommand) override {
        opened.push_back({document, showCommand});
        return result;
    }
    std::vector<Opened> opened;
    bool result = true;  // what open() reports
};

}  // namespace kvq::desktop

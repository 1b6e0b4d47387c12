#pragma once
// Object queries answered from a small text form, for tests and for reading a machine that was
// described by hand:
//
//   # comment
//   %no-architecture          the system is too old to report OSArchitecture
//   %fail Win32_BIOS          a query of that class fails
//   [Win32_Processor]         starts a new object of that class
//   Name = "Intel(R) Core(TM) i5"   text ("\"" and "\\" inside)
//   Capacity = 4294967296     number (a point makes it a decimal)
//   Enabled = true            logical value (true / false)
//   InstallDate = @2019-03-15 date
//   Domain = null             null
//
// Every object of a class has all the class's properties; those not given are null.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/sysinfo/Wmi.h"

namespace kvq::sysinfo {

struct FixtureData {
    bool architectureKnown = true;
    std::set<std::string> failing;  // class names in lower case
    std::vector<Object> objects;
};

// Throws Error naming the line for text it cannot read.
FixtureData parseFixture(std::string_view text);

class FixtureLocator : public Locator {
  public:
    explicit FixtureLocator(FixtureData data) : data_(std::move(data)) {}
    static FixtureLocator fromText(std::string_view text) {
        return FixtureLocator(parseFixture(text));
    }
    static FixtureLocator fromFile(const std::filesystem::path& file);

    std::unique_ptr<Service> ConnectServer(const std::string& computer) override;
    bool architectureKnown() const override { return data_.architectureKnown; }
    // The computer names ConnectServer was called with.
    const std::vector<std::string>& connections() const { return connections_; }

  private:
    FixtureData data_;
    std::vector<std::string> connections_;
};

}  // namespace kvq::sysinfo

#pragma once
// Object queries in the shape the reading of this computer uses: a locator connects to a
// computer, the service runs "SELECT * FROM <class>" and gives objects whose properties are
// read by name. Every property may be null.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/dbf/Date.h"

namespace kvq::sysinfo {

// A failure of the query layer itself: no connection, a query it cannot run, a property the
// class does not have.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// std::monostate is null.
using Value = std::variant<std::monostate, std::string, std::int64_t, double, bool, dbf::Date>;

class Object {
  public:
    explicit Object(std::string className = {}) : class_(std::move(className)) {}
    const std::string& className() const { return class_; }
    // Throws Error when the object has no property of that name (letter case ignored).
    const Value& get(std::string_view name) const;
    bool has(std::string_view name) const;
    void set(std::string_view name, Value v);

  private:
    struct LessNoCase {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::string class_;
    std::map<std::string, Value, LessNoCase> props_;
};

class Service {
  public:
    virtual ~Service() = default;
    // Runs a query of the form "SELECT * FROM <class>"; objects in the order delivered.
    // Throws Error for any other query or a class the service does not know.
    virtual std::vector<Object> ExecQuery(std::string_view query) = 0;
};

class Locator {
  public:
    virtual ~Locator() = default;
    // Throws Error when the computer cannot be reached.
    virtual std::unique_ptr<Service> ConnectServer(const std::string& computer) = 0;
    // The system is new enough to report OSArchitecture.
    virtual bool architectureKnown() const { return true; }
};

// The class name of "SELECT * FROM <class>" (keywords in any case, blanks around them), or
// Error.
std::string queryClass(std::string_view query);

// The classes the reading asks for, each with its properties; every object of such a class
// has all of them (null where nothing is known).
const std::vector<std::string_view>* classProperties(std::string_view className);
// An object of a known class with every property null.
Object blankObject(std::string_view className);

// The property text: text as it is, a number in decimal without leading blanks, a date as
// "dd.mm.yyyy", a logical value as ".T." or ".F.", null as empty text.
std::string propertyText(const Value& v);

}  // namespace kvq::sysinfo

/*
 * Turns the hand-written fixture text into FixtureData and serves that data through the Locator
 * and Service interfaces, so queries return stored objects instead of live ones. parseFixture
 * walks the text line by line: directives set flags, a bracketed header appends a blank object of
 * the named class, and each name = value line sets a property on the most recent object, with
 * parseValue turning the value text into null, a logical value, text, a date, an integer or a
 * decimal. FixtureLocator gives each connection a FixtureService that holds its own copy of the
 * data and records the computer name it was asked for.
 */
#include "platform/sysinfo/Fixture.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/text/TextUtil.h"

namespace kvq::sysinfo {

namespace {

// The checks run in a set order: the exact words null, true and false, then a leading quote, then
// a leading @, and only then a number, so any text that is none of these throws the line's error.
Value parseValue(const std::string& v, int lineNo) {
    const auto bad = [&] {
        return Error("Fixture line " + std::to_string(lineNo) + ": cannot read value " + v);
    };
    if (v == "null") {
        return std::monostate{};
    }
    if (v == "true" || v == "false") {
        return v == "true";
    }
    if (!v.empty() && v.front() == '"') {
        if (v.size() < 2 || v.back() != '"') {
            throw bad();
        }
        std::string out;
        for (size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i] == '\\') {
                // A backslash takes the next character literally, but it may not take the closing
                // quote: for the four-character value "a\" the backslash sits at index 2, 2 + 2 >=
                // 4, so it throws; for "a\"b" the quote at index 3 is kept and the result is a"b.
                if (i + 2 >= v.size()) {
                    throw bad();
                }
                ++i;
            }
            out.push_back(v[i]);
        }
        return out;
    }
    if (!v.empty() && v.front() == '@') {
        int y = 0, m = 0, d = 0;
        char tail = 0;
        // The trailing %c must stay unmatched: "@2019-03-15" fills three fields, while
        // "@2019-03-15x" fills four and is rejected, as are dates dbf::Date::valid refuses.
        if (std::sscanf(v.c_str() + 1, "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
            !dbf::Date::valid(y, m, d)) {
            throw bad();
        }
        return dbf::Date{y, m, d};
    }
    const char* first = v.data();
    const char* last = v.data() + v.size();
    // A point alone picks the decimal reading, and from_chars must consume the whole text: "12"
    // gives integer 12, "1.5" gives 1.5, and "12abc", "1e5" or an empty value stop early and
    // throw.
    if (v.find('.') == std::string::npos) {
        std::int64_t n = 0;
        const auto r = std::from_chars(first, last, n);
        if (r.ec == std::errc() && r.ptr == last) {
            return n;
        }
    } else {
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc() && r.ptr == last) {
            return d;
        }
    }
    throw bad();
}

class FixtureService : public Service {
  public:
    explicit FixtureService(const FixtureData& data) : data_(data) {}
    // blankObject is called first so an unknown class throws before the fail list is checked;
    // class names are compared in lower ASCII case, and matching objects are returned as copies in
    // their fixture order.
    std::vector<Object> ExecQuery(std::string_view query) override {
        const auto cls = queryClass(query);
        blankObject(cls);  // throws for an unknown class
        if (data_.failing.count(text::lowerAscii(cls))) {
            throw Error("Query failed: " + std::string(query));
        }
        std::vector<Object> out;
        for (const auto& o : data_.objects) {
            if (text::lowerAscii(o.className()) == text::lowerAscii(cls)) {
                out.push_back(o);
            }
        }
        return out;
    }

  private:
    FixtureData data_;
};

}  // namespace

FixtureData parseFixture(std::string_view text) {
    FixtureData data;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    // lineNo counts every line, blank and comment lines included, so error messages point at the
    // real line of the file.
    while (std::getline(in, raw)) {
        ++lineNo;
        const auto line = std::string(text::trimSpace(raw));
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto fail = [&](const std::string& why) {
            return Error("Fixture line " + std::to_string(lineNo) + ": " + why);
        };
        if (line == "%no-architecture") {
            data.architectureKnown = false;
        } else if (line.rfind("%fail ", 0) == 0) {
            const auto cls = std::string(text::trimSpace(line.substr(6)));
            if (classProperties(cls) == nullptr) {
                throw fail("unknown class " + cls);
            }
            data.failing.insert(text::lowerAscii(cls));
        } else if (line.front() == '[') {
            if (line.back() != ']') {
                throw fail("unclosed class header");
            }
            const auto cls = std::string(text::trimSpace(line.substr(1, line.size() - 2)));
            if (classProperties(cls) == nullptr) {
                throw fail("unknown class " + cls);
            }
            data.objects.push_back(blankObject(cls));
        } else {
            const auto eq = line.find('=');
            // A property line needs an object to set, so one appearing before the first class
            // header is an error.
            if (eq == std::string::npos || data.objects.empty()) {
                throw fail("expected a class header or name = value");
            }
            const auto name = std::string(text::trimSpace(line.substr(0, eq)));
            if (name.empty()) {
                throw fail("empty property name");
            }
            data.objects.back().set(
                name, parseValue(std::string(text::trimSpace(line.substr(eq + 1))), lineNo));
        }
    }
    return data;
}

FixtureLocator FixtureLocator::fromFile(const std::filesystem::path& file) {
    // The whole file is read in binary mode so its bytes reach parseFixture unchanged; any parse
    // error propagates as Error.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw Error("Cannot read fixture " + file.string());
    }
    std::ostringstream all;
    all << in.rdbuf();
    return FixtureLocator(parseFixture(all.str()));
}

std::unique_ptr<Service> FixtureLocator::ConnectServer(const std::string& computer) {
    // Every call records the name and builds a new service from the data parsed once at
    // construction; nothing is read again.
    connections_.push_back(computer);
    return std::make_unique<FixtureService>(data_);
}

}  // namespace kvq::sysinfo

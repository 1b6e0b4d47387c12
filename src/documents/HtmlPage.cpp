/*
 * Builds the pieces of a report page and writes whole pages through a buffered writer. The head's
 * style sheet is generated from a table of class descriptions, and the row and table builders
 * return UTF-8 strings that callers concatenate. PageWriter encodes each piece to Windows-1251
 * into buffer_ and passes the buffer to an AtomicFile's stream once it reaches kSpillAt bytes.
 * finish() commits the file and opens it for the user. Stored field bytes skip the UTF-8 step:
 * stored() escapes them directly, using a table of what each byte becomes after a round trip.
 */
#include "documents/HtmlPage.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "core/Context.h"
#include "documents/OpenForUser.h"
#include "platform/files/AtomicFile.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::documents {

namespace {

// One CSS class of the page head; each string is written exactly as given after its property name.
struct ClassBlock {
    const char* name;
    const char* size;
    const char* color;
    const char* weight;  // nullptr: not declared
    const char* background;
    const char* align;
    const char* valign;
    // Border widths left, right, top, bottom; nullptr for a class without borders.
    const char* borderColor;
    // Widths in the order of sides in classBlock; they are read only when borderColor is set.
    std::array<const char*, 4> widths;
    bool borderFirst;  // border group before the alignment line
};

// Declaration order is output order in the head; rows refer to these classes by name through
// cssClass.
constexpr ClassBlock kClasses[] = {
    {"f0", "6px", "#808080", nullptr, "transparent", "Right", "Top", nullptr, {}, false},
    {"f1",
     "16px",
     "#000080",
     "bold",
     "#ffffff",
     "Center",
     "Middle",
     "#000000",
     {"0px", "0px", "0px", "1px"},
     false},
    {"f2",
     "13px",
     "#800000",
     "bold",
     "#FFFFFF",
     "Left",
     "Top",
     "#800000",
     {"0px", "0px", "0px", "1px"},
     true},
    {"f3", "11px", "#009", nullptr, "#fed", "Left", "Top", nullptr, {}, false},
    {"f4",
     "12px",
     "#000080",
     nullptr,
     "#fed",
     "Center",
     "Middle",
     "#000000",
     {"0px", "0px", "0px", "0px"},
     false},
    {"f5",
     "10px",
     "#000000",
     nullptr,
     "#FFFFFF",
     "Left",
     "Top",
     "#000000",
     {"0px", "0px", "0", "0px"},
     true},
    {"f6",
     "12px",
     "#000000",
     nullptr,
     "#ffffff",
     "Left",
     "Top",
     "#000000",
     {"0px", "0px", "0", "0px"},
     false},
    {"f7",
     "12px",
     "#000000",
     nullptr,
     "#FFFFFF",
     "Center",
     "Top",
     "#000000",
     {"0px", "0px", "0", "0px"},
     true},
    {"f8",
     "16px",
     "#000080",
     nullptr,
     "#FFFFFF",
     "Center",
     "Top",
     "#000000",
     {"0px", "0px", "0", "0px"},
     true},
};

// For f0, weight and borderColor are null, so the output is ".f0 {\n font-family: Arial;\n
// font-size: 6px;\n color: #808080; font-style: normal;\n background-color: transparent;\n
// text-align: Right; vertical-align: Top;\n}\n", and borderFirst changes nothing.
std::string classBlock(const ClassBlock& c) {
    std::string s = ".";
    s += c.name;
    s += " {\n font-family: Arial;\n font-size: ";
    s += c.size;
    s += ";\n color: ";
    s += c.color;
    s += ";";
    // The weight stays on the colour line, after a blank.
    if (c.weight) {
        s += " font-weight: ";
        s += c.weight;
        s += ";";
    }
    s += " font-style: normal;\n background-color: ";
    s += c.background;
    s += ";\n";
    const std::string align =
        std::string(" text-align: ") + c.align + "; vertical-align: " + c.valign + ";\n";
    std::string border;
    if (c.borderColor) {
        static constexpr const char* sides[] = {"left", "right", "top", "bottom"};
        border = std::string(" border-color:") + c.borderColor + "; border-style: solid;\n";
        for (int i = 0; i < 4; ++i) {
            border += std::string(" border-") + sides[i] + "-width: " + c.widths[i] + ";\n";
        }
    }
    // With no border, border is empty and both orders give the same text.
    s += c.borderFirst ? border + align : align + border;
    s += "}\n";
    return s;
}

std::string trimmed(std::string_view s) {
    return text::trim(s);
}

}  // namespace

// The body attributes turn off dragging, selecting and the context menu in the browser.
std::string HTMLHEAD() {
    std::string s =
        "<html><head>\n"
        "<title>Kestrova-VQ</title>\n"
        "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\n"
        "<style type=\"text/css\">\n"
        "\n";
    // Nine class blocks get eight separating "\n", one blank line between blocks and none before
    // the first.
    bool first = true;
    for (const auto& c : kClasses) {
        if (!first)
            s += "\n";
        first = false;
        s += classBlock(c);
    }
    s += "</style>\n"
         "</head>\n"
         "<body bgcolor=\"#FFFFFF\" text=\"#000000\" ondragstart=\"return false\" "
         "onselectstart=\"return false\" oncontextmenu=\"return false\">\n"
         "\n";
    return s;
}

// Rows here end in CRLF, while the head ends in LF. For example, widths {50, 650} give one row of
// two empty cells of widths 50 and 650.
std::string CREATETABLEHTM(const std::vector<int>& widths, int tableWidth) {
    std::string s = "<table width=\"" + std::to_string(tableWidth) +
                    "\" border=\"0\" cellspacing=\"5\" cellpadding=\"0\"> <tr>\r\n";
    for (int w : widths)
        s += "<td width=\"" + std::to_string(w) + "\"></td>";
    s += "</tr>\r\n";
    return s;
}

// Ends inside the open cell ("\"> "); the caller writes the text and then kTitTableEnd.
std::string TITTABLEOPEN(std::string_view rowStyle, std::string_view cssClass, int columnCount) {
    std::string s = "<tr style=\"";
    s += rowStyle;
    s += "\">\r\n<td colspan=\"" + std::to_string(columnCount) + "\" class=\"";
    s += cssClass;
    s += "\"> ";
    return s;
}

std::string TITTABLEHTM(std::string_view rowStyle, std::string_view cssClass, int columnCount,
                        std::string_view text) {
    std::string s = TITTABLEOPEN(rowStyle, cssClass, columnCount);
    s += text;
    s += kTitTableEnd;
    return s;
}

std::string TRDATA(std::string_view rowStyle, std::string_view cssClass,
                   const std::vector<std::string>& cells) {
    std::string s = "<tr style=\"";
    s += rowStyle;
    s += "\">";
    for (const auto& c : cells) {
        s += "<td class=\"";
        s += cssClass;
        s += "\">";
        s += c;
        s += "</td>";
    }
    s += "</tr>\r\n";
    return s;
}

// The cssClass argument is unused. A zero or negative count gives a row with no cells.
std::string TRDATA(std::string_view rowStyle, std::string_view /*cssClass*/, int emptyCells) {
    std::string s = "<tr style=\"";
    s += rowStyle;
    s += "\">";
    for (int i = 0; i < emptyCells; ++i)
        s += "<td/>";
    s += "</tr>\r\n";
    return s;
}

std::string IMGTABLEHTM(int columnCount, std::string_view imageSource) {
    std::string s = "<tr><td colspan=\"" + std::to_string(columnCount) + "\"><center> <img src=\"";
    s += imageSource;
    s += "\" border=0  vspace=0></center> </td></tr>\r\n";
    return s;
}

// For example, (300, -5, 16) is clamped to 255, 0, 16 and gives "\"#FF0010\"". That is ten bytes
// with the terminator, within buf.
std::string COLORHTML1(int red, int green, int blue) {
    char buf[16];
    auto c = [](int v) { return std::clamp(v, 0, 255); };
    std::snprintf(buf, sizeof buf, "\"#%02X%02X%02X\"", c(red), c(green), c(blue));
    return buf;
}

std::string VAL2CHAR(const dbf::Value& value, int decimals) {
    if (const auto* s = std::get_if<std::string>(&value))
        return trimmed(*s);
    if (const auto* d = std::get_if<double>(&value)) {
        char buf[64];
        // Decimals outside 0..15 are clamped, so -3 prints no fraction.
        std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 15), *d);
        std::string out = buf;
        // A tiny negative number rounds to "-0.00": show it as zero.
        if (out.find_first_not_of("-0.") == std::string::npos && out.front() == '-')
            out.erase(0, 1);
        return out;
    }
    if (const auto* d = std::get_if<dbf::Date>(&value))
        return d->toText();
    // Any other alternative of the value, such as a logical one, gives empty text.
    return {};
}

std::string htmlValue(const dbf::Value& value, int decimals) {
    return text::htmlEscape(VAL2CHAR(value, decimals));
}

std::string htmlText(std::string_view text) {
    return text::htmlEscape(trimmed(text));
}

namespace {

// The byte a stored byte becomes on its way through UTF-8 and back, so that a value copied
// straight from a table is the byte its decoded text would give.
const std::array<char, 256>& roundTrip() {
    // Built once, on the first call. A byte whose trip through UTF-8 and back does not give
    // exactly one byte maps to '?'.
    static const std::array<char, 256> kBytes = [] {
        std::array<char, 256> b{};
        for (int i = 0; i < 256; ++i) {
            const std::string back =
                text::toCp1251(text::fromCp1251(std::string(1, static_cast<char>(i))));
            b[static_cast<size_t>(i)] = back.size() == 1 ? back[0] : '?';
        }
        return b;
    }();
    return kBytes;
}

}  // namespace

// file_ is declared before out_, so it is already set when the AtomicFile is made from it. The
// extra 4096 bytes leave room for the piece that pushes the buffer past kSpillAt.
PageWriter::PageWriter(std::filesystem::path file)
    : file_(std::move(file)), out_(std::make_unique<files::AtomicFile>(file_)) {
    buffer_.reserve(kSpillAt + 4096);
}

PageWriter::~PageWriter() = default;

// When the stream is not ok the bytes are dropped, so memory stays bounded; the failure comes out
// through commit() in finish.
void PageWriter::spill() {
    if (out_->ok()) {
        out_->stream().write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    }
    buffer_.clear();
}

// The spill check comes after the append, so the buffer can exceed kSpillAt by one piece before it
// is written.
PageWriter& PageWriter::operator<<(std::string_view utf8) {
    text::appendCp1251(buffer_, utf8);
    if (buffer_.size() >= kSpillAt) {
        spill();
    }
    return *this;
}

// Digits are ASCII and identical in Windows-1251, so they go in unconverted. There is no spill
// check here; the next text call makes it. 24 bytes hold any long long.
PageWriter& PageWriter::operator<<(long long n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    buffer_.append(digits, static_cast<size_t>(end - digits));
    return *this;
}

PageWriter& PageWriter::storedText(std::string_view cp1251) {
    return stored(text::trimView(cp1251));
}

// For example, "A&B" appends the run "A", then "&amp;" for '&', then the run "B". A byte outside
// the plain set that is not markup takes its round-trip byte.
PageWriter& PageWriter::stored(std::string_view cp1251) {
    // Bytes that stay as they are go in runs.
    static const std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> plain{};
        for (int i = 0; i < 256; ++i) {
            const char c = static_cast<char>(i);
            plain[static_cast<size_t>(i)] = roundTrip()[static_cast<size_t>(i)] == c && c != '&' &&
                                            c != '<' && c != '>' && c != '"';
        }
        return plain;
    }();
    const std::array<char, 256>& bytes = roundTrip();
    size_t i = 0;
    while (i < cp1251.size()) {
        size_t run = i;
        while (run < cp1251.size() && kPlain[static_cast<unsigned char>(cp1251[run])]) {
            ++run;
        }
        buffer_.append(cp1251.data() + i, run - i);
        // Stops when the run reaches the end, so no byte past the view is read.
        if (run == cp1251.size()) {
            break;
        }
        switch (const char ch = cp1251[run]) {
            case '&':
                buffer_ += "&amp;";
                break;
            case '<':
                buffer_ += "&lt;";
                break;
            case '>':
                buffer_ += "&gt;";
                break;
            case '"':
                buffer_ += "&quot;";
                break;
            default:
                // A byte that changes on the round trip, for example one that becomes '?', is
                // written as changed, matching what the decoded text would give.
                buffer_ += bytes[static_cast<unsigned char>(ch)];
        }
        // Continues after the single byte just handled.
        i = run + 1;
    }
    if (buffer_.size() >= kSpillAt) {
        spill();
    }
    return *this;
}

// Character fields are escaped straight from their stored bytes, and dates are made from the
// stored digits. Only other types are read through getAt and pass through UTF-8 and <<.
PageWriter& PageWriter::value(const dbf::Table& table, uint32_t recno, int field, int decimals) {
    const dbf::FieldType type = table.field(field).type;
    if (type == dbf::FieldType::Character) {
        return storedText(table.storedAt(recno, field));
    }
    if (type == dbf::FieldType::Date) {
        // Digits, dots or blanks: nothing to escape. A date the field cannot hold is empty.
        return markup(
            dbf::Date::fromDbf(table.storedAt(recno, field)).value_or(dbf::Date{}).toText());
    }
    return *this << htmlValue(table.getAt(recno, field), decimals);
}

// The final spill must precede commit() so that the tail of the buffer reaches the file.
bool PageWriter::finish(Context& ctx) {
    spill();
    // commit() keeps the reason of a failed write, from the first spill on.
    if (!out_->commit()) {
        if (ctx.dialogs) {
            ctx.dialogs->stop(ctx.CNAMEAPP,
                              files::notWrittenText(file_, out_->error(), "страница не записана"));
        }
        return false;
    }
    // The page is opened only after a successful commit.
    openForUser(ctx, file_, Opened::Page, 5);
    return true;
}

// The whole page passes through one writer, so it is encoded and spilled the same way as a page
// written piece by piece.
bool writePageFile(Context& ctx, const std::filesystem::path& file, std::string_view page) {
    PageWriter out(file);
    out << page;
    return out.finish(ctx);
}

// Returns the empty path when writing fails, so callers test the result rather than the file.
std::filesystem::path writeReportPage(Context& ctx, std::string_view name, std::string_view page) {
    std::filesystem::path file = ctx.PATHRPT / (std::string(name) + ".html");
    return writePageFile(ctx, file, page) ? file : std::filesystem::path{};
}

}  // namespace kvq::documents

#pragma once
// The report page: a fixed head, tables built row by row, and a fixed tail. The builders are
// pure text operations on UTF-8; the page is encoded to Windows-1251 when it is written.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/Table.h"

namespace kvq {
struct Context;
}

namespace kvq::files {
class AtomicFile;
}

namespace kvq::documents {

// Closes the last table, the body and the document; no line end after it.
inline constexpr std::string_view kPageTail = "</table></body></html>";

// The page head, identical for every report (LF line ends, ends with two LF).
std::string HTMLHEAD();

// Table start with an empty first row that fixes the column widths.
std::string CREATETABLEHTM(const std::vector<int>& widths = {700}, int tableWidth = 700);

// A row with one cell spanning columnCount columns; text placed as given.
std::string TITTABLEHTM(std::string_view rowStyle, std::string_view cssClass, int columnCount,
                        std::string_view text);

// The same row in two parts, for a text written into the page between them.
std::string TITTABLEOPEN(std::string_view rowStyle, std::string_view cssClass, int columnCount);
inline constexpr std::string_view kTitTableEnd = " </td></tr>\r\n";

// A row of cells, texts placed as given.
std::string TRDATA(std::string_view rowStyle, std::string_view cssClass,
                   const std::vector<std::string>& cells);
// A row of emptyCells empty cells (no class).
std::string TRDATA(std::string_view rowStyle, std::string_view cssClass, int emptyCells);

// A row holding a centred picture.
std::string IMGTABLEHTM(int columnCount, std::string_view imageSource);

// "\"#RRGGBB\"" with upper-case hexadecimal digits; components are clamped to 0..255.
std::string COLORHTML1(int red, int green, int blue);

// A value as text: a character value trimmed, a number with the given decimals, a date as
// "dd.mm.yyyy" (blanks for the empty date), a logical value empty.
std::string VAL2CHAR(const dbf::Value& value, int decimals = 0);

// Every value taken from a table, a reference list or the column dictionary is escaped
// (text::htmlEscape) before it becomes part of a page; the one way to put a table value into a
// cell: VAL2CHAR, then escaped.
std::string htmlValue(const dbf::Value& value, int decimals = 0);
// A text value from a table or a list (trimmed like VAL2CHAR), escaped.
std::string htmlText(std::string_view text);

// A page written as it is made: the text is encoded to Windows-1251 into a buffer that goes to
// the temporary file of an AtomicFile, so a page of any size takes the same little memory. The
// page replaces the file only when finish() succeeds.
class PageWriter {
  public:
    explicit PageWriter(std::filesystem::path file);
    ~PageWriter();
    PageWriter(const PageWriter&) = delete;
    PageWriter& operator=(const PageWriter&) = delete;

    // UTF-8 text placed as given.
    PageWriter& operator<<(std::string_view utf8);
    // Bytes already in the page's encoding (markup in ASCII, or a text encoded once for many
    // rows): placed as they are.
    PageWriter& markup(std::string_view windows1251) {
        buffer_.append(windows1251);
        if (buffer_.size() >= kSpillAt) {
            spill();
        }
        return *this;
    }
    PageWriter& operator<<(long long n);
    // Stored bytes of a character field (Windows-1251) escaped, as text::htmlEscape of their text.
    PageWriter& stored(std::string_view cp1251);
    // The stored bytes of a character field trimmed and escaped: what
    // htmlValue gives for its value, without converting it twice.
    PageWriter& storedText(std::string_view cp1251);
    // A field of a record as htmlValue gives its value (numbers with the given decimals).
    PageWriter& value(const dbf::Table& table, uint32_t recno, int field, int decimals = 0);

    // Writes the rest and puts the page in place, then opens it with the desktop's default
    // program without waiting. A failed write shows a stop box, keeps any earlier page of that
    // name and opens nothing.
    bool finish(Context& ctx);
    const std::filesystem::path& file() const { return file_; }

  private:
    static constexpr size_t kSpillAt = 256 * 1024;
    void spill();

    std::filesystem::path file_;
    std::unique_ptr<files::AtomicFile> out_;
    std::string buffer_;
};

// Stored bytes escaped (PageWriter::stored) as one piece of a line of <<.
struct Stored {
    std::string_view cp1251;
};
inline PageWriter& operator<<(PageWriter& out, Stored s) {
    return out.stored(s.cp1251);
}

// A text of the page already encoded (PageWriter::markup) as one piece of a line of <<.
struct Encoded {
    std::string_view windows1251;
};
inline PageWriter& operator<<(PageWriter& out, Encoded e) {
    return out.markup(e.windows1251);
}

// Writes the page as Windows-1251 to PATHRPT/<name>.html, whole or not at all, and opens it
// with the desktop's default program without waiting. A failed write shows a stop box, keeps
// any earlier page of that name and opens nothing. Returns the page's path, or empty on failure.
std::filesystem::path writeReportPage(Context& ctx, std::string_view name, std::string_view page);

// The same for a page at a given path (the cabinet plan page lies in its own folder).
bool writePageFile(Context& ctx, const std::filesystem::path& file, std::string_view page);

}  // namespace kvq::documents

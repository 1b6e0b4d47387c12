// The compiled help file as a CHM viewer reads it: contents list and pages in Windows-1251.
#include <chm_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/text/Cp1251.h"

namespace {

// Lets the unique_ptr call chm_close on every exit from the test, including an early return from a
// failed ASSERT.
struct ChmCloser {
    void operator()(chmFile* f) const { chm_close(f); }
};

// Returns an empty string when the member cannot be resolved. The buffer is sized to the declared
// length, then cut to the count actually retrieved, or to zero when that count is zero or
// negative.
std::string member(chmFile* chm, const std::string& name) {
    chmUnitInfo info{};
    if (chm_resolve_object(chm, name.c_str(), &info) != CHM_RESOLVE_SUCCESS) {
        return {};
    }
    std::string bytes(static_cast<size_t>(info.length), '\0');
    const LONGINT64 got = chm_retrieve_object(
        chm, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0, info.length);
    bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return bytes;
}

TEST(HelpFile, ContentsAndPagesReadInWindows1251) {
    // The help file must already be built in the program folder; otherwise the test stops here.
    const std::filesystem::path file = std::filesystem::path(KVQ_PROGRAM_DIR) / "Kestrova.chm";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    std::unique_ptr<chmFile, ChmCloser> chm(chm_open(file.c_str()));
    ASSERT_TRUE(chm);

    const struct {
        const char* member;
        const char* text;
    } cases[] = {
        {"/Kestrova.hhc", "Реестр компьютеров"},
        {"/Kestrova.hhc", "Меню «Операции»"},
        {"/index.htm", "Kestrova-VQ: учет компьютеров и программного обеспечения"},
    };
    // Each member must be non-empty, declare windows-1251 and not utf-8, and, after conversion
    // from Windows-1251, contain the expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string bytes = member(chm.get(), c.member);
        ASSERT_FALSE(bytes.empty());
        EXPECT_NE(bytes.find("charset=windows-1251"), std::string::npos);
        EXPECT_EQ(bytes.find("charset=\"utf-8\""), std::string::npos);
        EXPECT_NE(kvq::text::fromCp1251(bytes).find(c.text), std::string::npos);
    }
}

}  // namespace

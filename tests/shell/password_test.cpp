/*
 * Checks how a login password is stored in P_32 of ini.dbf and checked: the old decimal CRC-32
 * form, the salted argon2id form written now, and how an older reader sees the new form. The
 * Program fixture gives each case its own folder, a shipped ini.dbf and scripted input boxes.
 * SETLOGIN can then be driven with two typed entries and the stored value read back from disk. The
 * last test runs SETLOGIN on a small mounted disk that is filled first, and checks that the old
 * value stays in place.
 */
#include <gtest/gtest.h>

#include "platform/dbf/Workspace.h"
#include "platform/text/TextUtil.h"
#include "shared/Files.h"
#include "shell/Password.h"
#include "shell/ShippedTables.h"
#include "support/OwnMounts.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::shell::passwordAccepted;

namespace {

// Each instance owns a fresh temporary program folder. boxes points into the dialogs object that
// ctx owns, so it is valid only while the Program lives.
struct Program {
    kvq::test::TempDir dir;
    kvq::Context ctx;
    kvq::test::ScriptedDialogs* boxes;

    Program() {
        ctx.setProgramFolder(dir.path());
        auto d = std::make_unique<kvq::test::ScriptedDialogs>();
        // The raw pointer is taken before the unique_ptr is moved into ctx, because d is empty
        // after the move.
        boxes = d.get();
        ctx.dialogs = std::move(d);
        kvq::shell::writeShippedIni(dir / "ini.dbf");
    }
    // Opens ini.dbf read-only in a Workspace of its own on each call and returns the trimmed P_32
    // of the first record, so it sees what SETLOGIN left on disk.
    std::string stored() {
        kvq::dbf::Workspace ws;
        auto& t = ws.open(dir / "ini.dbf", "INI", kvq::dbf::Access::SharedReadOnly);
        t.goTop();
        return t.getTrimmed("P_32");
    }
    // Writes v straight into P_32 of the first record without going through makePasswordValue,
    // which lets a test plant an old CRC-form value.
    void store(const std::string& v) {
        kvq::dbf::Workspace ws;
        auto& t = ws.open(dir / "ini.dbf", "INI");
        t.goTop();
        t.set("P_32", v);
    }
    void setLogin(const char* first, const char* second) {
        // Queues both answers of the next input box, the password and its confirmation, before
        // SETLOGIN shows the box.
        boxes->answerInput(std::vector<kvq::InputValue>{std::string(first), std::string(second)});
        kvq::shell::SETLOGIN(ctx);
    }
};

}  // namespace

TEST(Password, OldCrcFormIsStillAccepted) {
    // 3421780262 is the CRC-32 check value of "123456789".
    EXPECT_EQ(kvq::shell::passwordCrc("123456789"), "3421780262");
    // The empty text has CRC 0. In the CRC scheme this means a stored value whose leading number
    // is 0 matches the empty password, which the next test relies on.
    EXPECT_EQ(kvq::shell::passwordCrc(""), "0");
    struct Case {
        std::string stored;
        std::string typed;
        bool accepted;
    };
    // Both sides are trimmed and the stored side is read as a number. Dropping one typed digit
    // ("12345678") gives another CRC and is refused.
    const Case cases[] = {
        {"3421780262", "123456789", true},
        {"3421780262   ", "  123456789 ", true},  // blanks around either side
        {" 3421780262", "123456789", true},
        {"3421780262", "12345678", false},
        {"0003421780262", "123456789", true},  // read as a number
        {"1429452032", "Пароль", true},
        {"1429452032", "пароль", false},
    };
    for (const auto& c : cases) {
        // The streamed pair names the failing case.
        EXPECT_EQ(passwordAccepted(c.stored, c.typed), c.accepted) << c.stored << " / " << c.typed;
    }
    // Cyrillic text is taken as its Windows-1251 bytes: "П" is the one byte 0xCF.
    EXPECT_EQ(kvq::shell::passwordCrc("П"), "3654889644");
}

TEST(Password, NewFormIsASaltedHash) {
    // Both calls hash the same trimmed text, yet a and b differ because each call draws a fresh
    // salt.
    const std::string a = kvq::shell::makePasswordValue(" Секрет ");
    const std::string b = kvq::shell::makePasswordValue("Секрет");
    // The value must begin with the decimal 4294967296 followed by the libsodium argon2id hash
    // string.
    EXPECT_EQ(a.rfind("4294967296$argon2id$", 0), 0u);
    EXPECT_NE(a, b);  // salted
    // The whole value, prefix included, has to fit the width of the P_32 field.
    EXPECT_LE(a.size(), static_cast<size_t>(kvq::shell::kPasswordFieldWidth));
    EXPECT_EQ(a.find("Секрет"), std::string::npos);
    EXPECT_TRUE(passwordAccepted(a, "Секрет"));
    EXPECT_TRUE(passwordAccepted(b, "  Секрет"));
    EXPECT_FALSE(passwordAccepted(a, "секрет"));
    // A hash never accepts the empty password.
    EXPECT_FALSE(passwordAccepted(a, ""));
    // A password that is only blanks trims to nothing. It yields the empty value, which counts as
    // no password.
    EXPECT_EQ(kvq::shell::makePasswordValue("   "), "");
    EXPECT_FALSE(kvq::shell::passwordIsSet("   "));
}

TEST(Password, OlderReaderRefusesEveryPasswordAgainstTheNewForm) {
    // An older installation takes the number P_32 begins with (blanks skipped, up to the first
    // non-digit) and compares it with the CRC-32 of the typed text.
    const auto olderReaderAccepts = [](const std::string& stored, const std::string& typed) {
        // leadingNumber reads the digits at the start of stored, and the CRC of the typed text is
        // parsed back from its decimal string.
        return kvq::text::leadingNumber(stored) == std::stoull(kvq::shell::passwordCrc(typed));
    };
    const std::string stored = kvq::shell::makePasswordValue("Секрет");
    // 4294967296 is 0xFFFFFFFF + 1, so no CRC can equal it. Typing those very digits gives their
    // CRC, not that number.
    EXPECT_GT(kvq::text::leadingNumber(stored), 0xFFFFFFFFull);  // beyond every CRC-32
    for (const char* typed : {"", "Секрет", "0", "4294967296"}) {
        EXPECT_FALSE(olderReaderAccepts(stored, typed)) << typed;
    }
    // The bare hash form of the previous version reads as 0 there: the empty password.
    EXPECT_TRUE(olderReaderAccepts(stored.substr(10), ""));
    // This version reads the guarded form, the bare form it wrote before, and the CRC form.
    EXPECT_TRUE(passwordAccepted(stored, "Секрет"));
    // substr(10) strips the 10-digit prefix and leaves the bare "$argon2id$..." form, which this
    // version still accepts.
    EXPECT_TRUE(passwordAccepted(stored.substr(10), "Секрет"));
    EXPECT_FALSE(passwordAccepted(stored, ""));
    // A prefix alone, or a prefix with only "$" after it, carries no hash and accepts nothing, not
    // even the empty password.
    EXPECT_FALSE(passwordAccepted("4294967296", ""));
    EXPECT_FALSE(passwordAccepted("4294967296$", "Секрет"));
}

TEST(SetLogin, StoresTheHashOfTheTrimmedPasswordOrRefuses) {
    {
        Program p;
        // Blanks around either entry are trimmed before the two are compared, so these match and
        // "Ключ" is the text that gets hashed.
        p.setLogin(" Ключ ", "Ключ  ");
        // Only the input box was shown; no error box followed it.
        EXPECT_TRUE(p.boxes->boxes.size() == 1 && p.boxes->boxes[0].kind == "inputrec");
        ASSERT_EQ(p.boxes->inputRequests.size(), 1u);
        const auto& req = p.boxes->inputRequests[0];
        EXPECT_EQ(req.title, "Установка пароля");
        EXPECT_EQ(req.okCaption, "Ok");
        EXPECT_DOUBLE_EQ(req.factor, 1.3);
        const std::string v = p.stored();
        // The stored value accepts the trimmed password but does not hold it as plain text.
        EXPECT_TRUE(passwordAccepted(v, "Ключ"));
        EXPECT_EQ(v.find("Ключ"), std::string::npos);
        // The typed password appears nowhere in the file.
        EXPECT_EQ(kvq::test::readFile(p.dir / "ini.dbf").find("\xCA\xEB\xFE\xF7"),
                  std::string::npos);
    }
    {
        Program p;
        p.store("3421780262");
        // Entries that differ only in case fail confirmation. A stop box appears and the planted
        // CRC value stays.
        p.setLogin("Ключ", "ключ");  // case matters
        EXPECT_EQ(p.boxes->boxes.back(),
                  (kvq::test::RecordedBox{"stop", "Kestrova-VQ", "Ошибка подтверждения пароля"}));
        EXPECT_EQ(p.stored(), "3421780262");
    }
    {
        Program p;
        p.store("3421780262");
        // nullopt answers the input box as cancelled, and a cancel must leave P_32 untouched.
        p.boxes->answerInput(std::nullopt);  // cancel
        kvq::shell::SETLOGIN(p.ctx);
        EXPECT_EQ(p.stored(), "3421780262");
    }
    {
        Program p;
        p.store("3421780262");
        // A blank first entry and an empty second compare equal after trimming. The result is the
        // empty password, which clears P_32.
        p.setLogin("  ", "");  // an empty password removes it
        EXPECT_EQ(p.stored(), "");
        // Dereferencing is valid here because ini.dbf exists and has a record.
        EXPECT_FALSE(kvq::shell::passwordIsSet(*kvq::shell::readPasswordValue(p.ctx)));
    }
}

TEST(SetLogin, OldNarrowIniIsWidenedAndMissingOrEmptyIniIsReported) {
    {
        Program p;
        // Builds an ini.dbf whose P_32 is only 10 characters wide, enough for a CRC value but not
        // for a hash.
        kvq::dbf::Workspace::create(p.dir / "ini.dbf",
                                    {{"P_32", kvq::dbf::FieldType::Character, 10, 0}});
        {
            kvq::dbf::Workspace ws;
            auto& t = ws.open(p.dir / "ini.dbf");
            t.appendBlank();
            t.set("P_32", std::string("3421780262"));
        }
        // The CRC value in the narrow field is still read and accepted.
        EXPECT_TRUE(passwordAccepted(*kvq::shell::readPasswordValue(p.ctx), "123456789"));
        // Setting a password has to widen P_32 to hold the hash, after which the old password no
        // longer works.
        p.setLogin("новый", "новый");
        EXPECT_TRUE(passwordAccepted(p.stored(), "новый"));
        EXPECT_FALSE(passwordAccepted(p.stored(), "123456789"));
    }
    {
        Program p;
        fs::remove(p.dir / "ini.dbf");
        // With no ini.dbf the returned optional is empty.
        EXPECT_FALSE(kvq::shell::readPasswordValue(p.ctx));
        p.setLogin("a", "a");
        // Boxes 0 and 2 are stop boxes that name ini.dbf, and SETLOGIN does not create the file.
        ASSERT_EQ(p.boxes->boxes.size(), 3u);
        for (int i : {0, 2}) {
            EXPECT_EQ(p.boxes->boxes[i].kind, "stop");
            EXPECT_NE(p.boxes->boxes[i].text.find("ini.dbf"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(p.dir / "ini.dbf"));
    }
    {
        Program p;
        // A shipped structure with no record: readPasswordValue gives nothing, and SETLOGIN stops
        // with a box saying there is no record.
        kvq::dbf::Workspace::create(p.dir / "ini.dbf", kvq::shell::shippedStructure("INI"));
        EXPECT_FALSE(kvq::shell::readPasswordValue(p.ctx));
        p.setLogin("a", "a");
        EXPECT_EQ(p.boxes->boxes.back().kind, "stop");
        EXPECT_NE(p.boxes->boxes.back().text.find("нет записи"), std::string::npos);
    }
    {
        // Something other than a file under the name: out of reach, said in Russian.
        Program p;
        fs::remove(p.dir / "ini.dbf");
        fs::create_directory(p.dir / "ini.dbf");
        EXPECT_FALSE(kvq::shell::readPasswordValue(p.ctx));
        // readPasswordValue alone shows a single box. Its text begins with the access message, the
        // full path and a newline.
        ASSERT_EQ(p.boxes->boxes.size(), 1u);
        EXPECT_EQ(p.boxes->boxes[0].text.rfind(
                      "Нет доступа к файлу " + (p.dir / "ini.dbf").string() + ".\n", 0),
                  0u)
            << p.boxes->boxes[0].text;
    }
}

// An older ini.dbf widened on a full disk: the box says so and names it, the old password stays,
// and once there is room the new one is set.
TEST(SetLogin, AFullDiskIsToldAndTheOldPasswordStays) {
    Program p;
    std::string why;
    // The lambda's returned string carries the check results. It returns "skip ..." when the small
    // disk cannot be mounted, and why receives any failure of inOwnMounts itself.
    const auto result = kvq::test::inOwnMounts(
        [&]() -> std::string {
            const fs::path disk = p.dir / "small";
            std::string error;
            // 256u << 10 is 262144 bytes, a 256 KiB disk.
            if (!kvq::test::mountSmallDisk(disk, 256u << 10, error)) {
                return "skip " + error;
            }
            // Points the program folder at the small disk so that SETLOGIN looks for ini.dbf
            // there.
            p.ctx.PATHAPP = disk;
            const fs::path ini = disk / "ini.dbf";
            kvq::dbf::Workspace::create(ini, {{"P_32", kvq::dbf::FieldType::Character, 10, 0}});
            {
                kvq::dbf::Workspace ws;
                auto& t = ws.open(ini);
                t.appendBlank();
                t.set("P_32", std::string("3421780262"));
            }
            // Keeps a byte copy of the narrow file to prove the failed widening changed nothing.
            const std::string before = kvq::test::readFile(ini);
            // After this call a file named filler sits on the disk and takes the free room, so the
            // widened ini.dbf cannot be written.
            kvq::test::fillDisk(disk);
            kvq::test::Checks note;
            p.setLogin("новый", "новый");
            const std::string text = p.boxes->boxes.back().text;
            note("a stop box", p.boxes->boxes.back().kind == "stop");
            note("says the disk is full",
                 text.rfind("Недостаточно места на диске для файла " + ini.string() +
                                ": пароль не установлен. Освободите место на диске и повторите.",
                            0) == 0);
            note("ini.dbf as it was", kvq::test::readFile(ini) == before);
            // Exactly two entries, ini.dbf and filler, means no temporary copy from the failed
            // attempt was left behind.
            note("no file left beside it",
                 fs::exists(disk / "filler") &&
                     std::distance(fs::directory_iterator(disk), fs::directory_iterator()) == 2);
            // With room freed, the same SETLOGIN call has to succeed.
            fs::remove(disk / "filler");
            p.setLogin("новый", "новый");
            kvq::dbf::Workspace ws;
            auto& t = ws.open(ini, "INI", kvq::dbf::Access::SharedReadOnly);
            t.goTop();
            note("set once there is room", passwordAccepted(t.getTrimmed("P_32"), "новый"));
            return note.text() + "box: " + text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    // note.text() writes each check as "name=yes" or otherwise, which is how the final check is
    // found.
    EXPECT_NE(result->find("set once there is room=yes"), std::string::npos) << *result;
}

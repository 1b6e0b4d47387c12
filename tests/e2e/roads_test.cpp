// The built program, copied to a fresh folder and run as a user runs it: its windows are found
// over the accessibility bus and driven through the X server; what it writes is read back from
// its folder after it has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "platform/dbf/Workspace.h"
#include "platform/system/DriveType.h"
#include "platform/system/System.h"
#include "platform/text/Cp1251.h"
#include "shared/Files.h"
#include "support/PeGenerator.h"
#include "support/RtfChecks.h"
#include "support/TempDir.h"

namespace kvq::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kProbe = "Kestrova E2E Probe";
const char* const kCabinet = "Каб 101";
const char* const kType = "Принтер";
const char* const kModel = "Модель E2E";
const char* const kDevice = "DEV-7";
const char* const kWorker = "Иванов";
const char* const kBackup = "Копия E2E";

// Whole as its reader needs it: an RTF document one balanced group, an HTML page closed.
void expectWhole(const fs::path& file) {
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const std::string bytes = test::readFile(file);
    const std::string ext = file.extension().string();
    if (ext == ".rtf") {
        EXPECT_TRUE(test::wellFormedRtf(bytes)) << file;
    } else if (ext == ".html" || ext == ".htm") {
        EXPECT_EQ(bytes.rfind("<html>", 0), 0u) << file;
        const size_t end = bytes.find_last_not_of("\r\n ");
        ASSERT_NE(end, std::string::npos) << file;
        EXPECT_TRUE(bytes.substr(0, end + 1).ends_with("</html>")) << file;
    } else {
        ADD_FAILURE() << "a document of an unexpected kind: " << file;
    }
}

// Values of one field of every record not deleted, read after the program has ended.
std::vector<std::string> column(const fs::path& table, const std::string& field) {
    dbf::Workspace ws;
    ws.setHideDeleted(true);
    dbf::Table& t = ws.open(table, "T", dbf::Access::SharedReadOnly);
    std::vector<std::string> out;
    t.scanRecords([&](dbf::Table& r) { out.push_back(r.getTrimmed(field)); });
    ws.closeAll();
    return out;
}

class Roads : public ::testing::Test {
  protected:
    // The run mode follows the drive of the program folder: the roads need the drives they
    // stand for.
    static bool onDrive(const fs::path& folder, int kind) {
        return sys::DriveTypeProbe().type(folder) == kind;
    }

    // A copy of the program folder of this build.
    fs::path copyProgram(const fs::path& to) {
        fs::copy(KVQ_E2E_PROGRAM_DIR, to, fs::copy_options::recursive);
        return to;
    }

    test::TempDir tmp;
};

// A step that cannot go on ends the road.
void require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error("unexpected: " + what);
    }
}

// The reference lists a card, a device and a plan need: a cabinet, an equipment type with a
// model.
void fillReferenceLists(ProgramRun& run) {
    run.menu("Справочник кабинетов");
    Accessible cabinets = run.window("label", "Список кабинетов организации");
    run.contextMenu(run.element(cabinets, "table", ""));
    Accessible form = run.window("label", "Описание");
    run.element(form, "text", "").setText(kCabinet);
    run.element(form, "push button", "Сохранить").press();
    run.element(cabinets, "table cell", kCabinet);
    run.close(cabinets);

    run.menu("Типы оборудования");
    Accessible types = run.window("label", "Модель оборудования ");
    const std::vector<Accessible> grids = types.findAll("table");
    require(grids.size() == 2, "grids: " + std::to_string(grids.size()));
    const struct {
        const Accessible& grid;
        const char* name;
    } entries[] = {{grids[0], kType}, {grids[1], kModel}};
    for (const auto& e : entries) {
        run.contextMenu(e.grid);
        Accessible entry = run.window("push button", "Отмена");
        run.element(entry, "text", "").setText(e.name);
        run.element(entry, "push button", "Сохранить").press();
        run.element(e.grid, "table cell", e.name);
    }
    run.close(types);
}

// The open card's inventory number, entered on its accounting tab; the card.
Accessible enterInventory(ProgramRun& run, const std::string& inventory) {
    Accessible card = run.window("page tab", "  Учетные данные ");
    run.element(card, "page tab", "  Учетные данные ").press();
    Accessible cell = run.element(card, "table cell", "Инвентарный номер");
    run.until([&] { return cell.showing(); }, "the accounting tab shown");
    run.input().doubleClick(cell);
    Accessible edit = run.window("label", "Инвентарный номер");
    run.element(edit, "text", "").setText(inventory);
    run.element(edit, "push button", "Занести").press();
    run.element(card, "table cell", inventory);
    return card;
}

// Reads this computer into a new card, with an inventory number and a program found by the
// executable scan, and saves it: the register shows it.
void readAndSaveCard(ProgramRun& run, const std::string& inventory) {
    run.element(run.window("push button", "Снять"), "push button", "Снять").press();
    Accessible card = enterInventory(run, inventory);

    run.element(card, "push button", "Поиск дополнительно установленных программ").press();
    Accessible scan = run.window("label", "Выбор диска для сканирования");
    run.element(scan, "push button", "Сканировать").press();
    Accessible found = run.element(scan, "table cell", kProbe, 240);
    run.input().doubleClick(found);
    Accessible save = run.element(scan, "push button", "Занести");
    run.until([&] { return save.enabled(); }, "the scan's Занести enabled");
    save.press();
    run.element(card, "table cell", kProbe);
    run.close(scan);

    run.element(card, "push button", "Сохранить").press();
    run.answer("Данные сохранены в базе", "OK");
    Accessible main = run.window("menu bar", "");
    run.element(main, "table cell", inventory);
}

// Every register of "Документы", the system-unit labels of the marked computer and its card
// document.
void mainDocuments(ProgramRun& run, const std::string& inventory) {
    run.menu("Общий реестр компьютеров");
    Accessible columns = run.window("label", "Установка колонок");
    // A column near the top of the list, where it is on the screen without scrolling.
    run.input().doubleClick(run.element(columns, "table cell", "Процессор"));
    const std::vector<Accessible> grids = columns.findAll("table");
    require(grids.size() == 2, "grids: " + std::to_string(grids.size()));
    run.element(grids[1], "table cell", "Процессор");
    run.element(columns, "push button", "Создать").press();
    run.openedAtLeast(1);
    run.element(columns, "push button", "Отмена").press();
    run.gone("label", "Установка колонок");

    const char* const registers[] = {
        "Реестр компьютеров с установленным ПО",
        "Реестр компьютеров с дополнительным оборудованием",
        "Реестр операционных систем",
        "Общий реестр установленного ПО",
        "Реестр установленного ПО по компьютерам",
        "Реестр установленного ПО по лицензиям",
    };
    size_t count = 1;
    for (const char* item : registers) {
        run.menu(item);
        run.openedAtLeast(++count);
    }

    Accessible main = run.window("menu bar", "");
    run.input().doubleClick(run.element(main, "table cell", inventory));  // marks it
    run.menu("Наклейки на системный блок");
    run.openedAtLeast(++count);

    run.element(main, "push button", "Открыть").press();
    Accessible card = run.window("push button", "Документ");
    run.element(card, "push button", "Документ").press();
    run.openedAtLeast(++count);
    run.element(card, "push button", "Закрыть").press();
    run.gone("label", "Карточка компьютера");
}

// A device in the cabinet, marked, and its label sheet.
void deviceWithLabel(ProgramRun& run) {
    run.menu("Дополнительное оборудование и оргтехника");
    Accessible devices = run.window("table column header", "Тип наименование (модель)");
    run.element(devices, "push button", "Добавить").press();
    Accessible form = run.window("label", "В составе компьютера");
    const std::vector<Accessible> texts = form.findAll("text");
    const std::vector<Accessible> combos = form.findAll("combo box");
    require(texts.size() == 4, "texts: " + std::to_string(texts.size()));
    require(combos.size() == 5, "combos: " + std::to_string(combos.size()));
    EXPECT_EQ(combos[0].name(), kType);
    EXPECT_EQ(combos[1].name(), kModel);
    texts[2].setText(kDevice);
    run.choose(combos[2], kCabinet);
    run.element(form, "push button", "Сохранить").press();
    run.input().doubleClick(run.element(devices, "table cell", kDevice));  // marks it
    run.element(devices, "push button", "Документ").press();
    run.popupItem(true);  // "Наклейки на дополнительное оборудование"
    run.close(devices);
}

// A service record of the computer and its certificate of the work done.
void serviceRecord(ProgramRun& run) {
    run.menu("Сервисное обслуживание и ремонт компьютеров");
    Accessible service = run.window("table column header", "Категория исполнителя");
    run.element(service, "push button", "Добавить").press();
    Accessible form = run.window("label", "Описание работы");
    const std::vector<Accessible> texts = form.findAll("text");
    require(texts.size() == 2, "texts: " + std::to_string(texts.size()));
    texts[0].setText(kWorker);
    texts[1].setText("Замена картриджа");
    run.element(form, "push button", "Сохранить").press();
    run.element(service, "table cell", kWorker);
    run.element(service, "push button", "Документ").press();
    run.popupItem(false);  // "Справка о проводимых работах"
    run.close(service);
}

// The cabinet's plan with the device placed on it, and its report: the picture and the page
// that shows it.
void planWithPicture(ProgramRun& run) {
    run.menu("Расположение оборудования по кабинетам");
    Accessible picker = run.window("label", "Выбрать кабинет из списка");
    run.input().doubleClick(run.element(picker, "table cell", kCabinet));
    Accessible plan = run.window("label", std::string("Схема расположения - ") + kCabinet);
    Accessible menu = run.element(plan, "label", "≡");
    run.input().click(menu);
    run.popupItem({2, 1}, 0);  // "Добавить оборудование на схему"
    Accessible add = run.window("label", "Список оборудования в кабинете*");
    run.input().doubleClick(run.element(add, "table cell", kDevice));
    Accessible chooser = run.window("label", "Выбор изображения для оборудования");
    const std::vector<Accessible> pictograms = chooser.findAll("image");
    require(pictograms.size() == 30, "pictograms: " + std::to_string(pictograms.size()));
    run.input().click(pictograms[0]);
    run.element(chooser, "push button", "Принять").press();
    run.gone("label", "Выбор изображения для оборудования");
    run.gone("label", "Список оборудования в кабинете*");
    run.input().click(menu);
    run.popupItem({2, 1}, 1);  // "Отчет о установленном оборудовании"
    run.openedAtLeast(12);
    run.input().click(menu);
    run.popupItem({2, 1}, 2);  // "Закрыть схему расположения"
    run.answer("Сохранить изменение", "Да");
    run.gone("label", std::string("Схема расположения - ") + kCabinet);
    run.close(picker);
}

// A backup made, the computer deleted, the backup restored: the computer is back.
void backupAndRestore(ProgramRun& run, const std::string& inventory) {
    run.menu("Резервные копии");
    Accessible backups = run.window("label", "Новая резервная копия");
    const std::vector<Accessible> texts = backups.findAll("text");
    require(texts.size() == 2, "texts: " + std::to_string(texts.size()));
    texts[1].setText(kBackup);
    run.element(backups, "push button", "Создать").press();
    run.element(backups, "table cell", kBackup);
    run.close(backups);

    Accessible main = run.window("menu bar", "");
    run.input().click(run.element(main, "table cell", inventory));
    run.element(main, "push button", "Удалить").press();
    run.answer("Удалить компьютер", "Да");
    run.until([&] { return !main.find("table cell", inventory); }, "the computer gone");

    run.menu("Резервные копии");
    backups = run.window("label", "Новая резервная копия");
    run.input().click(run.element(backups, "table cell", kBackup));
    run.element(backups, "push button", "Восстановить данные").press();
    run.answer("Восстановление данных из копии", "OK");
    run.answer("Операция завешена", "OK");
    run.gone("label", "Новая резервная копия");
    run.element(main, "table cell", inventory);
}

TEST_F(Roads, Workstation) {
    if (!onDrive(tmp.path(), sys::DriveFixed)) {
        GTEST_SKIP() << "the temporary folder " << tmp.path() << " is not on a fixed disk";
    }
    const fs::path program = copyProgram(tmp / "prog");
    test::writeBytes(program / "probe.exe", test::simplePe({{"FileDescription", kProbe},
                                                            {"CompanyName", "Probe Works"},
                                                            {"FileVersion", "1.0"}})
                                                .bytes);
    ProgramRun run(program, tmp / "run");
    run.start();
    fillReferenceLists(run);
    readAndSaveCard(run, "E2E-001");
    mainDocuments(run, "E2E-001");
    deviceWithLabel(run);
    serviceRecord(run);
    planWithPicture(run);
    backupAndRestore(run, "E2E-001");

    const fs::path rpt = program / "RPT";
    const std::vector<fs::path> expected = {
        rpt / "Реестр компьютеров.html",
        rpt / "Реестр компьютеров с ПО.html",
        rpt / "Реестр компьютеров с дополнительным оборудованием.html",
        rpt / "Реестр операционных систем.html",
        rpt / "Общий реестр ПО.html",
        rpt / "Реестр ПО по компьютерам.html",
        rpt / "Реестр ПО по лицензиям.html",
        rpt / "LblComp.rtf",
        program / "KART" / (sys::networkName() + ".rtf"),
        rpt / "lbldev.rtf",
        rpt / "Справка о проводимых работах.html",
        rpt / "CAB" / (std::string(kCabinet) + ".html"),
    };
    EXPECT_EQ(run.opened(), expected);
    for (const fs::path& file : run.opened()) {
        expectWhole(file);
    }
    // The plan's page shows its picture by the bare file name.
    const fs::path picture = rpt / "CAB" / (std::string(kCabinet) + ".png");
    EXPECT_EQ(test::readFile(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(text::fromCp1251(test::readFile(rpt / "CAB" / (std::string(kCabinet) + ".html")))
                  .find("<img src=\"" + std::string(kCabinet) + ".png\""),
              std::string::npos);

    run.menu("Завершение работы");
    EXPECT_EQ(run.waitForExit(), 0);
    EXPECT_EQ(column(program / "DATA" / "comp.dbf", "INV_N"), std::vector<std::string>{"E2E-001"});
    EXPECT_EQ(column(program / "DATA" / "dopo.dbf", "PICT_"), std::vector<std::string>{"PICT1"});
    const auto programs = column(program / "DATA" / "soft.dbf", "NAME_");
    EXPECT_NE(std::find(programs.begin(), programs.end(), kProbe), programs.end());
}

// A copy on a RAM disk is the portable collector: it reads this computer, writes one transfer
// file and ends; the workstation takes the computer in from that file.
TEST_F(Roads, Portable) {
    test::TempDir ram("/dev/shm");
    if (!onDrive(ram.path(), sys::DriveRam) || !onDrive(tmp.path(), sys::DriveFixed)) {
        GTEST_SKIP() << "/dev/shm is not a RAM disk or " << tmp.path() << " not on a fixed disk";
    }
    const fs::path collector = copyProgram(ram / "prog");
    fs::path transfer;
    {
        ProgramRun run(collector, tmp / "collector");
        run.start();
        run.element(run.window("push button", "Продолжить"), "push button", "Продолжить").press();
        Accessible card = enterInventory(run, "E2E-P1");
        run.element(card, "push button", "Сохранить").press();
        run.answer("Данные сохранены в файле", "OK");
        EXPECT_EQ(run.waitForExit(), 0);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(collector / "PXW")) {
        files.push_back(e.path());
    }
    require(files.size() == 1, "transfer files: " + std::to_string(files.size()));
    transfer = files[0];
    EXPECT_EQ(transfer.extension(), ".pxw");
    // The working copies went into the transfer file and are gone.
    for (const char* working : {"compa.dbf", "softa.dbf", "dopoa.dbf"}) {
        EXPECT_FALSE(fs::exists(collector / "DATA" / working)) << working;
    }

    const fs::path workstation = copyProgram(tmp / "prog");
    {
        ProgramRun run(workstation, tmp / "workstation");
        run.start();
        Accessible main = run.window("menu bar", "");
        run.element(main, "push button", "Занести").press();
        Accessible picker = run.window("label", "Имя файла:");
        run.element(picker, "text", "").setText(transfer.string());
        run.element(picker, "push button", "Открыть").press();
        run.element(main, "table cell", "E2E-P1");
        run.menu("Завершение работы");
        EXPECT_EQ(run.waitForExit(), 0);
    }
    EXPECT_EQ(column(workstation / "DATA" / "comp.dbf", "INV_N"),
              std::vector<std::string>{"E2E-P1"});
    EXPECT_FALSE(column(workstation / "DATA" / "soft.dbf", "NAME_").empty());
}

}  // namespace
}  // namespace kvq::e2e

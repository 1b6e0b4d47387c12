#pragma once
// The device list without its window: the lists the device window keeps while it is open, the
// shown rows of DOPO (visible records in the current order and under the device filter), the
// cell texts, marks, header ordering, deletion and the mark rule. The selection of the window is
// the current record of DOPO.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Context.h"
#include "register/ShownRows.h"
#include "ui/MarkedRows.h"

namespace kvq::equipment {

inline constexpr std::string_view kDevices = "DOPO";

// The usage texts of AISP; the first begins with a Latin capital C.
inline constexpr std::string_view kWithComputer = "C компьютером";
inline constexpr std::string_view kStandalone = "Автономно";

enum class DeviceColumn { Mark = 1, Inv, TypeModel, Cabinet, Person, Date, Usage };
inline constexpr int kDeviceColumnCount = 7;

struct DeviceColumnDef {
    std::string_view header;
    int width;
    // The field of DOPO a header click orders by; none for the type code followed by the model
    // code.
    const char* sortField;
};
const std::array<DeviceColumnDef, kDeviceColumnCount>& deviceColumns();

// ASPISOBT, ASPISOBM, ASPISCOM and AISP as the window builds them when it opens. Walks COMP in
// its current order under the computer filter; COMP is left past its end.
void buildDeviceLists(Context& ctx);
// The device form's entry for a computer ("S_BLOK Инв.№ INV_N"), found whatever the computer
// list's filter; nothing for a code that no computer has.
std::optional<std::string> computerEntryOf(Context& ctx, std::string_view id);

// The opening steps of DOPDEVICE: DOPO current, the lists built, every mark cleared, DOPO on its
// first device. Returns the record of the current computer, for closeDevices.
uint32_t openDevices(Context& ctx);
// The closing steps: ASPISCOM let go, the device filter cleared, COMP current again on the
// remembered record.
void closeDevices(Context& ctx, uint32_t computerRecno);

// Type name, a blank and model name of the current device (empty names for unknown codes).
std::string typeAndModel(const Context& ctx, const dbf::Table& dopo);

class DeviceList : public ui::MarkedRows {
  public:
    explicit DeviceList(Context& ctx) : ctx_(ctx) {}

    // Reads the rows again; the current record of DOPO stays.
    void refresh() override;

    int rowCount() const override { return rows_.count(); }
    int columnCount() const override { return kDeviceColumnCount; }
    std::string columnHeader(int column) const override {
        return std::string(deviceColumns()[static_cast<size_t>(column)].header);
    }
    bool isMarkColumn(int column) const override { return columnAt(column) == DeviceColumn::Mark; }
    bool isCentred(int column) const override { return columnAt(column) == DeviceColumn::Date; }
    uint32_t recnoAt(int row) const override { return rows_.recnoAt(row); }  // 0 outside the rows
    int rowOf(uint32_t recno) const { return rows_.rowOf(recno); }           // -1 when not shown
    // Whether DOPO stands on a shown device: what "Открыть" and "Удалить" act on.
    bool hasCurrent();

    // Cell text of a shown row; the mark column has none. The current record is kept.
    std::string cellText(int row, DeviceColumn column);
    std::string cellText(int row, int column) override { return cellText(row, columnAt(column)); }
    bool marked(int row) override;
    // Double click: 0 becomes 1, any other value 0.
    void toggleMark(int row);
    // The comment of a record, for lblDescr.
    std::string commentOf(uint32_t recno);

  private:
    static DeviceColumn columnAt(int column) { return static_cast<DeviceColumn>(column + 1); }
    dbf::Table& dopo();
    Context& ctx_;
    reg::ShownRows rows_;
};

// HCLICKDOPO: a temporary order "itmp" on the column's key (1 to 7) over DOPO, replacing any
// order it had; the current record stays. Other columns change nothing.
void HCLICKDOPO(Context& ctx, int column);

// DEVICEDEL: after the question, marks the current device deleted and moves to the next shown
// one. True when it deleted. The caller makes sure a device is under the cursor.
bool DEVICEDEL(Context& ctx);

// IFMETKADEV: whether a device visible under the filter is marked; true leaves DOPO on the first
// marked one in the current order, false puts it on record n.
bool IFMETKADEV(dbf::Table& dopo, uint32_t n);

}  // namespace kvq::equipment

#pragma once
// The device form without its window: what the boxes offer when it opens, the model box of a
// type, and the checks and writes of "Сохранить". The window copies the user's entries into a
// DeviceForm and calls DEVICESAVE.
#include <cstdint>
#include <string>

#include "core/Context.h"
#include "core/EditMode.h"
#include "reflists/RefList.h"

namespace kvq::equipment {

// Stop boxes of the form.
inline constexpr const char* kNoInventoryNumber = "Отсутствует инвентарный номер";
inline constexpr const char* kNoType =
    "Не выбран тип оборудования. Добавьте тип в справочнике \"Типы оборудования\".";
inline constexpr const char* kNoModel =
    "У выбранного типа оборудования нет моделей. Добавьте модель в справочнике \"Типы "
    "оборудования\".";
inline constexpr const char* kBadDate = "Неверная дата установки. Введите дату в виде дд.мм.гггг.";

struct DeviceForm {
    EditMode mode = EditMode::Add;
    uint32_t recno = 0;  // the device being edited
    std::string caption;
    // The choice boxes; a stored code that is not in its list is offered as its own first entry.
    reflists::CodeChoice type;      // ASPISOBT
    reflists::CodeChoice model;     // the models of the type shown; its codes are ASELIDM
    reflists::CodeChoice cabinet;   // ASPISCAB
    reflists::CodeChoice person;    // ASPISOTL
    reflists::CodeChoice computer;  // ASPISCOM
    // The text boxes as typed; the date as "dd.mm.yyyy" (blanks and points only: no date).
    std::string post;
    std::string date;
    std::string inv;
    std::string comment;
    // As stored when the form opened.
    std::string storedType;
    std::string storedModel;
    std::string storedCabinet;
};

// The form as DEVICEEDIT opens it: in add mode empty on the first entries with today's date, in
// edit mode on the current device of DOPO.
DeviceForm prepareDeviceForm(Context& ctx, EditMode mode);

// CHANGEOBT: the model box for the type at a position of the type box: the models of DOPM with
// that type in record order, the first shown (and, for the type the device was stored with, its
// stored model when that is no longer one of them).
reflists::CodeChoice CHANGEOBT(Context& ctx, const DeviceForm& form, int typePosition);

// DEVICESAVE: checks the entries (a stop box and false on a refusal, nothing written), then
// appends or rewrites the device. DOPO stands on it afterwards.
bool DEVICESAVE(Context& ctx, const DeviceForm& form);

}  // namespace kvq::equipment

// The module folder's device families (its registration, ModuleDeviceRows)
// by the test support that drives them. A family this table does not name
// runs on the bench against a pty model (ModuleBenchSupport.h) and in the
// module-replies fuzz target: a new family is there as soon as it is
// registered, and every table of the bench it has no row in names it.
#pragma once

#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/common/IO_ByteCommand.h"
#include "drivers/vendors/common/IO_ComBoards.h"
#include "drivers/vendors/common/IO_LabInstruments.h"
#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/common/IO_SensorSystems.h"
#include "drivers/vendors/common/IO_SerialMeters.h"
#include "drivers/vendors/conrad/IO_SerRelais.h"
#include "drivers/vendors/elv/IO_ELVInterface.h"
#include "drivers/vendors/elv/IO_IO88.h"
#include "drivers/vendors/elv/IO_M232.h"
#include "drivers/vendors/elv/IO_Wettersensor.h"
#include "drivers/vendors/fischertechnik/IO_Intelligent.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "hardware/framework/DeviceRow.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

enum class TModuleGroup {
    SerialModules,   // the older modules' fixture (ModuleTestSupport.h)
    ComDevices,      // with modem lines on a fake line (ComDeviceTestSupport.h)
    ClockedLines,    // clocked bit by bit through the modem lines (LineModuleSupport.h)
    Bench,           // every other family
};

struct TModuleGroupRow {
    std::vector<const TDeviceRow*> (*Family)();
    TModuleGroup Group;
};

// The families that are not on the bench.
inline const TModuleGroupRow ModuleGroupsApart[] = {
    {&SerRelaisRows, TModuleGroup::SerialModules},     {&FramedIORows, TModuleGroup::SerialModules},
    {&ByteCommandRows, TModuleGroup::SerialModules},   {&IO88Rows, TModuleGroup::SerialModules},
    {&M232Rows, TModuleGroup::SerialModules},          {&SerialMeterRows, TModuleGroup::SerialModules},
    {&WettersensorRows, TModuleGroup::SerialModules},  {&SensorSystemRows, TModuleGroup::ComDevices},
    {&LabInstrumentRows, TModuleGroup::ComDevices},    {&IntelligentRows, TModuleGroup::ComDevices},
    {&ComBoardRows, TModuleGroup::ComDevices},         {&LineADCRows, TModuleGroup::ClockedLines},
    {&VModulRows, TModuleGroup::ClockedLines},         {&KolterUSBRows, TModuleGroup::ClockedLines},
};

// The group's rows in registration order.
inline std::vector<const TDeviceRow*> ModuleRowsOf(TModuleGroup group)
{
    std::map<const TDeviceRow*, TModuleGroup> apart;
    for (const TModuleGroupRow& family : ModuleGroupsApart)
        for (const TDeviceRow* row : family.Family())
            apart[row] = family.Group;
    std::vector<const TDeviceRow*> rows;
    for (const TDeviceRow* row : ModuleDeviceRows()) {
        const auto found = apart.find(row);
        if ((found == apart.end() ? TModuleGroup::Bench : found->second) == group)
            rows.push_back(row);
    }
    return rows;
}

// Each row with its case of a table keyed by class name (a field Class):
// a row without one fails with its class's name, and so does a case that
// names no row; such rows are left out.
template <class Case>
std::vector<std::pair<const TDeviceRow*, const Case*>> CasesOfRows(const std::vector<const TDeviceRow*>& rows,
                                                                   std::span<const Case> cases)
{
    std::vector<std::pair<const TDeviceRow*, const Case*>> found;
    for (const TDeviceRow* row : rows) {
        const Case* match = nullptr;
        for (const Case& c : cases)
            if (std::string_view(c.Class) == row->Class.Name)
                match = &c;
        if (match)
            found.emplace_back(row, match);
        else
            ADD_FAILURE() << row->Class.Name << " has no row in the table";
    }
    for (const Case& c : cases) {
        bool known = false;
        for (const TDeviceRow* row : rows)
            known = known || std::string_view(c.Class) == row->Class.Name;
        if (!known)
            ADD_FAILURE() << c.Class << " in the table is none of the rows";
    }
    return found;
}

// What the tests of the line-clocked devices share: their rows registered,
// fake lines with modem lines behind COM 3 and COM 12 (nothing behind
// COM 4), a chip model on the bus of COM 3, records, and the settings page
// and symbol of a row in three languages (pictures under ZK_LOOK_DIR).
#pragma once

#include "DeviceRowChecks.h"

#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "fakes/ComPortFolder.h"
#include "fakes/FakeLineChips.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/Canvas.h"
#include "platform/ClassRegistry.h"
#include "platform/Stream.h"
#include "support/ModuleGroups.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

constexpr Integer BusCom = 3;
constexpr Integer FarCom = 12;
constexpr Integer MissingCom = 4;

inline std::vector<const TDeviceRow*> LineModuleRows()
{
    return ModuleRowsOf(TModuleGroup::ClockedLines);
}

class LineModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : LineModuleRows())
            RegisterClass(row->Class);
        SimSpeedFast = true;
        folder_.Map({{BusCom, folder_.File("bus")}, {FarCom, folder_.File("far")}, {MissingCom, folder_.File("none")}});
        line_ = fakes_.Add(folder_.File("bus"));
        far_ = fakes_.Add(folder_.File("far"));
    }
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    template <class Device>
    static std::unique_ptr<Device> Make(const char* className)
    {
        return std::unique_ptr<Device>(dynamic_cast<Device*>(CreateObjectByName(className)));
    }
    // The device's waits step the circuit: here, the device itself, as a
    // hardware component in the circuit would call it.
    static void StepDuringWaits(TIOInterface& device, Integer& idleSteps)
    {
        for (const auto& port : device.Ports)
            port->OnIdle = [&device, &idleSteps] {
                ++idleSteps;
                device.MachEsJetzt();
            };
    }
    static void Steps(TIOInterface& device, Integer n)
    {
        for (Integer i = 0; i < n; ++i)
            device.MachEsJetzt();
    }

    TComPortFolder folder_;
    TFakeSerialLines fakes_;
    std::shared_ptr<TFakeLineDevice> line_;
    std::shared_ptr<TFakeLineDevice> far_;
};

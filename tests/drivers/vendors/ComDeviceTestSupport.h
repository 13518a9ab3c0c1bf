// What the tests of the sensor systems, lab instruments, robotics interface
// and I/O boards share: their rows registered beside the other modules', a
// fake line with modem lines on COM 5 for the devices that switch DTR and
// RTS (a pty has none), and a fake clock that the devices' waits move.
#pragma once

#include "ModuleTestSupport.h"

#include "drivers/vendors/common/IO_ComBoards.h"
#include "drivers/vendors/common/IO_LabInstruments.h"
#include "drivers/vendors/common/IO_SensorSystems.h"
#include "drivers/vendors/fischertechnik/IO_Intelligent.h"
#include "fakes/FakeSerialLine.h"
#include "platform/Clock.h"

#include <QCoreApplication>

constexpr Integer ModemCom = 5;

// Named apart from the COM byte devices' ComDeviceRows of the library.
inline std::vector<const TDeviceRow*> ComModuleRows()
{
    return ModuleRowsOf(TModuleGroup::ComDevices);
}

class ComDeviceTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        for (const TDeviceRow* row : ComModuleRows())
            RegisterClass(row->Class);
        const AnsiString fake = folder_.File("fake-com5");
        folder_.Map({{ModuleCom, pty_.PortName()}, {ModemCom, fake}});
        line_ = fakes_.Add(fake);
    }

    // The device's waits step nothing but the clock (1 ms a turn) and the
    // model, so a wait of n ms takes n turns and little real time.
    void WaitsMoveTheClock(TIOInterface& device, TBoardModel* model = nullptr)
    {
        const auto idle = [this, model] {
            clock_.AdvanceMs(1);
            // Up to a real millisecond for the model to take what came, so
            // its answer is through the pty before the wait ends.
            if (model)
                model->Serve(1);
            else
                QThread::usleep(50);
        };
        device.OnIdle = idle;
        for (const auto& port : device.Ports)
            port->OnIdle = idle;
    }
    // What the program wrote to the fake line by now, once the line's
    // writes are through.
    std::string FakeReceived() const { return line_->Received(); }

    TFakeClock clock_{1'000'000'000};
    TScopedClock scoped_{clock_};
    TFakeSerialLines fakes_;
    std::shared_ptr<TFakeLineDevice> line_;
};

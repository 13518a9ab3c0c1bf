// Module devices on the driver bench with a pty behind COM 3: the bench's
// device (inside its hardware component, on the bench's fake clock) speaks to
// a test-side model of the module on the other end of the pty.
#pragma once

#include "ModuleTestSupport.h"

#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/akmodulbus/IO_AKModulBus.h"
#include "drivers/vendors/bkprecision/IO_BK1856D.h"
#include "drivers/vendors/chromoflex/IO_ChromoFlex.h"
#include "drivers/vendors/common/IO_IBP.h"
#include "drivers/vendors/common/IO_PanelMeters.h"
#include "drivers/vendors/common/IO_UserInterface.h"
#include "drivers/vendors/dlp/IO_DLP.h"
#include "drivers/vendors/elv/IO_ELV_SLA1.h"
#include "drivers/vendors/htronic/IO_HTronicBluetooth.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftIR365.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftPSP.h"
#include "platform/Paths.h"
#include "support/DriverBench.h"
#include "support/ModuleGroups.h"

#include <memory>

// The module families whose tests run on the bench: every one the groups
// do not place elsewhere.
inline std::vector<const TDeviceRow*> BenchModuleRows()
{
    return ModuleRowsOf(TModuleGroup::Bench);
}

class ModuleBenchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(ModuleDeviceRows());
        folder_.Map({{ModuleCom, pty_.PortName()}});
    }
    // A test's pause (set without a bench, whose end would reset it) goes with the test.
    void TearDown() override { SetModuleSleep(nullptr); }

    // A bench holding a device of the class on COM 3 (the bench's program
    // folder is the one whose ComPorts.ini maps COM 3 to the pty).
    std::unique_ptr<TDriverBench> Bench(const char* deviceClass)
    {
        auto bench = std::make_unique<TDriverBench>(deviceClass);
        SetProgramFolder(folder_.File(""));
        dynamic_cast<TSerialInterface&>(bench->Device()).SetComPort(ModuleCom);
        return bench;
    }
    // Steps the bench, the model answering, until done holds (5 s at most).
    static bool StepUntil(TDriverBench& bench, TBoardModel& model, const std::function<bool()>& done,
                          int deadlineMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            bench.Step();
            model.Serve();
            if (done())
                return true;
            if (timer.elapsed() > deadlineMs)
                return false;
            QThread::usleep(300);
        }
    }
    // One step, then what the device wrote taken in by the model and its
    // answer through the pty before the next step.
    static void StepServed(TDriverBench& bench, TBoardModel& model, TSerialPort& port, int waitMs = 50)
    {
        bench.Step();
        model.ServeAndDeliver(waitMs, port);
    }

    // The model takes what came and answers inside the device's waits too,
    // each answer through the pty before the wait goes on.
    static void ServeWhileWaiting(TDriverBench& bench, TBoardModel& model, TSerialPort& port)
    {
        for (const auto& each : bench.Device().Ports) {
            const auto idle = each->OnIdle;
            each->OnIdle = [idle, &model, &port] {
                idle();
                model.ServeAndDeliver(0, port);
            };
        }
    }

    TComPortFolder folder_;
    TPtyPair pty_;
};

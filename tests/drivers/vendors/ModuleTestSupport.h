// What the module tests share: the module rows registered, COM 3 mapped to
// a pty whose other end a test-side model of the board serves, and stepping
// a device while the model answers.
#pragma once

#include "drivers/vendors/common/IO_ByteCommand.h"
#include "drivers/vendors/common/IO_SerialMeters.h"
#include "drivers/vendors/conrad/IO_SerRelais.h"
#include "drivers/vendors/elv/IO_ELVInterface.h"
#include "drivers/vendors/elv/IO_IO88.h"
#include "drivers/vendors/elv/IO_M232.h"
#include "drivers/vendors/elv/IO_Wettersensor.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/ClassRegistry.h"
#include "support/ModuleGroups.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr Integer ModuleCom = 3;

inline std::vector<const TDeviceRow*> AllModuleRows()
{
    return ModuleRowsOf(TModuleGroup::SerialModules);
}

// Bytes written as hex pairs, for readable failures: "01 43 10 81".
inline std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// The same bytes as a device gives them.
inline TDeviceBytes DeviceBytes(std::initializer_list<int> values)
{
    return TDeviceBytes(Bytes(values));
}

// A board on the device end of the pty: everything the program wrote is
// handed to Take, which answers through Answer.

// Waits (ms at most) until the port holds count bytes: a pty hands bytes on
// later on a loaded machine, and the next step must find them.
inline void AwaitAvailable(TSerialPort& port, Integer count, int ms = 2000)
{
    QElapsedTimer waited;
    waited.start();
    while (port.Transport().Available() < count && waited.elapsed() < ms)
        QThread::usleep(200);
}
class TBoardModel {
public:
    explicit TBoardModel(const TPtyEnd& end) : end_(end) {}
    virtual ~TBoardModel() = default;

    // What has arrived by now (waiting up to waitMs for a first byte), taken in.
    void Serve(int waitMs = 0)
    {
        std::string bytes = end_.Read(1, waitMs);
        if (!bytes.empty())
            bytes += end_.Read(4096, 0);
        Received += bytes;
        for (const char c : bytes)
            Take(static_cast<unsigned char>(c));
    }
    // Serve, and when the board answered, wait (2 s at most) until the
    // answer is through the pty at the program's port: the pty hands bytes
    // on later on a loaded machine, and the next step must find them.
    void ServeAndDeliver(int waitMs, TSerialPort& port)
    {
        const Integer queued = port.Transport().Available();
        const std::size_t answered = Answered;
        Serve(waitMs);
        AwaitAvailable(port, queued + static_cast<Integer>(Answered - answered));
    }
    void Answer(std::string_view bytes)
    {
        Answered += bytes.size();
        end_.Write(bytes);
    }

    std::string Received;   // every byte the program wrote
    std::size_t Answered = 0;   // bytes answered
    bool Silent = false;    // the board answers nothing

protected:
    virtual void Take(unsigned char byte) = 0;

private:
    const TPtyEnd& end_;
};

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : AllModuleRows())
            RegisterClass(row->Class);
        folder_.Map({{ModuleCom, pty_.PortName()}});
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
    // The device on COM 3, started (its port closes when the device goes).
    static void Start(TSerialInterface& device)
    {
        device.SetComPort(ModuleCom);
        device.SimStart();
    }
    // Steps the device, the model answering, until done holds (5 s at most).
    static bool StepUntil(TIOInterface& device, TBoardModel& model, const std::function<bool()>& done,
                          int deadlineMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            device.MachEsJetzt();
            model.Serve();
            if (done())
                return true;
            if (timer.elapsed() > deadlineMs)
                return false;
            QThread::usleep(300);
        }
    }
    // n steps with the model answering.
    static void Steps(TIOInterface& device, TBoardModel& model, int n)
    {
        for (int i = 0; i < n; ++i) {
            device.MachEsJetzt();
            model.Serve(1);
        }
    }

    TComPortFolder folder_;
    TPtyPair pty_;
};

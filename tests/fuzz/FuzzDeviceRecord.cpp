// The hardware component's record as a project file brings it, with fake
// cards, the port, joystick and handshake-line devices, every link device,
// every instrument and every vendor-library driver family registered as
// device classes (each class has its bench-written record as the seed
// "<class>": fuzz_replay deviceRecord --write-seeds <corpus folder>).
// Input: a selector (0: the record of today with the device class name, 1 and
// up: an older file's record under a legacy name without it, ComponentNames),
// the file version, then the record's bytes. A reader may only end with the
// stream error or the class-not-found error; a record that reads gives a
// component that steps, and that writes, reads into a new component and writes
// again equally; its device then starts, steps and stops on the driver bench
// with what it talks to present (every fake vendor library, the
// pseudo-terminal, the peers on loopback, fake D2XX boards, the simulated port
// space; nothing leaves loopback) and the run raises no test failure.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/DriverInstrumentFamilies.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/common/COM_D.h"
#include "drivers/vendors/common/IO_Joystick.h"
#include "drivers/vendors/common/LPT.h"
#include "drivers/vendors/common/PortRegister.h"
#include "engine/ShellHooks.h"
#include "fakes/FakeCard.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/links/LinkFamilies.h"
#include "platform/Stream.h"
#include "support/DeviceScene.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <iterator>
#include <memory>
#include <vector>

namespace {

// The component names of the selectors; the first stands for today's records.
constexpr const char* ComponentNames[] = {"TBTHardware", "TBTSerai812USB", "TBTLPT",     "TBTPort_W",
                                          "TBTPort_R",   "TBTPort16_W",    "TBTPort16_R", "TBTCOMD"};

// The device families registered; each row's class has a seed.
constexpr std::vector<const TDeviceRow*> (*DeviceFamilies[])() = {
    &LptRows,       &PortRegisterRows, &JoystickRows,     &ComDirectRows,    &LinkDeviceRows,   &DriverInstrumentDeviceRows,
    &DaqDeviceRows, &QuorinDeviceRows, &VendorDeviceRows, &ModuleDeviceRows};

std::vector<Byte> Written(TBTHardware& hardware)
{
    TMemoryStream stream;
    TWriter writer(stream);
    hardware.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

// A few steps reach the transfers of every driver.
constexpr int RunSteps = 4;

// The record's device run as a board runs it, on the bench's fake clock.
void Run(const char* deviceClass, const std::vector<Byte>& record)
{
    // Made once: its pseudo-terminal and peers serve every input.
    static TDeviceScene* const scene = new TDeviceScene(false);
    static_cast<void>(scene);
    TDriverBench bench(deviceClass, EveryFakeLibrary);
    try {
        bench.ReadComponentRecord(record);
    } catch (const EReadError&) {
        return;
    }
    const Integer inputs = bench.Hardware().InputCount;
    bench.Start();
    for (int step = 0; step < RunSteps; ++step) {
        for (Integer i = 0; i < inputs; ++i)
            bench.SetInput(i, step % 2 == 1);
        bench.Step();
    }
    bench.Stop();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    RegisterClass(TBTHardware::StaticClass());
    RegisterFakeCards();
    for (const auto rows : DeviceFamilies)
        for (const TDeviceRow* row : rows())
            RegisterClass(row->Class);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    const Byte version = input.Byte();
    if (selector >= std::size(ComponentNames))
        return 0;
    const std::string_view bytes = input.Rest();
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver(ComponentNames[selector]));
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        hardware->ReadData(stream, reader, version);
    } catch (const EReadError&) {
        return 0;
    } catch (const EClassNotFound&) {
        return 0;
    }
    // Pins and channels agree however the record set the counts.
    hardware->Calculate();
    (void)hardware->GetHintText();
    const std::vector<Byte> first = Written(*hardware);
    std::unique_ptr<TBTHardware> copy(TBTHardware::CreateWithDriver("TBTHardware"));
    TMemoryStream stream(first);
    {
        TReader reader(stream);
        copy->ReadData(stream, reader, 255);
    }
    FUZZ_CHECK(Written(*copy) == first);
    if (hardware->Device()) {
        Run(hardware->Device()->ClassName(), first);
        FUZZ_CHECK(!::testing::Test::HasFailure());
    }
    return 0;
}

// Writes "<class>" for every registered row's class into folder: its record
// as the bench places it; the number of files. A seed already there stays: the
// older ones of the port and joystick devices hold records set otherwise, and
// the rows tests refresh theirs (ZK_WRITE_CORPUS=1).
extern "C" int FuzzWriteSeeds(const char* folder)
{
    int files = 0;
    for (const auto rows : DeviceFamilies)
        for (const TDeviceRow* row : rows()) {
            QFile file(QDir(QString::fromLocal8Bit(folder)).filePath(QLatin1String(row->Class.Name)));
            if (file.exists())
                continue;
            const std::vector<Byte> seed = TDriverBench(row->Class.Name).FuzzSeed();
            FUZZ_CHECK(file.open(QIODevice::WriteOnly) &&
                       file.write(reinterpret_cast<const char*>(seed.data()), qint64(seed.size())) ==
                           qint64(seed.size()));
            ++files;
        }
    return files;
}

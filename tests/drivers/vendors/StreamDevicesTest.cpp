// Every device that listens to a stream it did not ask for, against its
// stream on a pty as it comes: as its Part gives it, a reception that began
// inside a frame, a byte lost, a byte added, a garbled end, garbage before a
// frame, a flood of garbage, duplicates, a frame split over a slow step,
// silence. The device is stepped as the hardware component steps it, on the
// fake clock (the P500 thermometer is not here: it sets its modem lines at
// its start, which a pseudo-terminal does not carry). Whole frames follow and must read right at once on the right
// channel, and keep reading right; a run tells at most one report, none when
// every byte made a frame.
#include "drivers/vendors/ModuleTestSupport.h"

#include "drivers/vendors/bkprecision/IO_BK1856D.h"
#include "drivers/vendors/common/IO_SensorSystems.h"
#include "drivers/vendors/common/IO_UserInterface.h"
#include "drivers/vendors/elv/IO_ELV_SLA1.h"
#include "drivers/vendors/voltcraft/IO_VoltcraftIR365.h"
#include "support/DriverBench.h"

#include <QCoreApplication>

#include <cstdio>
#include <set>

namespace {

// A device and its stream: the bytes of a frame that carries a value, and
// where the device shows it.
struct TStreamDevice {
    const char* Name;
    const char* Class;
    std::vector<const TDeviceRow*> (*Rows)();
    std::string (*Frame)(int value);
    std::size_t ReadPort;            // the port that reads the stream
    Integer Channel;                 // its channel that shows the value
    std::vector<Integer> Still;      // its channels no frame here sets: they stay 0
    char Garbage;                    // a byte that is no part of a frame's structure
    // The cases whose next whole frame is lost too, as the Part's framing
    // makes it: a line has no start of its own, so what comes before its
    // first byte without an end is read as its start.
    std::set<std::string> CostsNext;
};

std::string IR365Frame(int value)
{
    // Tenths in c5 + c4 x 16 + c7 x 256 + c6 x 4096, mode 3, degrees Celsius.
    const int tenths = value * 10;
    const int nibbles[14] = {0, 3, 0, 0, (tenths >> 4) & 15, tenths & 15, (tenths >> 12) & 15, (tenths >> 8) & 15,
                             0, 0, 0, 0, 0, 6};
    std::string bytes;
    for (const int n : nibbles)
        bytes += static_cast<char>(n);
    bytes.back() = static_cast<char>(0xE0 | nibbles[13]);
    return bytes;
}

// Channel 2 (a byte that reads as STX), the value in hundredths, 03h and 10h
// stuffed.
std::string Sla1Frame(int value)
{
    const std::uint32_t raw = static_cast<std::uint32_t>(value * 100);
    std::string bytes("\x02\x02\x00\x00", 4);
    for (int i = 0; i < 4; ++i) {
        const char b = static_cast<char>(raw >> (8 * i));
        if (b == 0x03 || b == 0x10)
            bytes += '\x10';
        bytes += b;
    }
    return bytes + '\x03';
}

// A value line of the humidity sensor and the weather station: channel 1 in
// hundredths, four hex digits.
std::string HygrosensLine(int value)
{
    char line[16];
    std::snprintf(line, sizeof line, "V01%04X\r", value * 100);
    return line;
}

std::string BK1856DLine(int value)
{
    char line[32];
    std::snprintf(line, sizeof line, "%10.2f  Hz\r", double(value));
    return line;
}

std::string UserLine(int value)
{
    return std::to_string(value) + "\r\n";
}

// The receiver's record of an outdoor sensor at address 0 (a device's first
// choice): tenths in
// d1 x 128 + d2, the bytes with their top bit set as the receiver sends them.
std::string WeatherRecord(int value)
{
    const int tenths = value * 10;
    return Bytes({0x02, 0x80, 0x80 | (tenths >> 7), 0x80 | (tenths & 0x7F), 0x80, 0x80, 0x80, 0x03});
}

const TStreamDevice Devices[] = {
    {"IR365", "TIR365RF", IR365Rows, IR365Frame, 0, 0, {1}, '\x7F',
     // Nibbles before a frame's fourteen, with no end byte before them: the
     // frame is refused, as its Part refuses a frame of more nibbles.
     {"Garbage"}},
    {"SLA1", "TELV_SLA1", ElvSla1Rows, Sla1Frame, 0, 2, {0, 1, 3}, '\x7F', {}},
    {"Weather", "TWettersensor", WettersensorRows, WeatherRecord, 0, 0, {}, '\x7F', {}},
    {"Humidity", "THT_Feuchte", SensorSystemRows, HygrosensLine, 0, 0, {1}, '\x7F', {"Garbage", "GarbledEnd", "Flood"}},
    {"WeatherStation", "THT_Wetter", SensorSystemRows, HygrosensLine, 0, 0, {1, 2}, '\x7F',
     {"Garbage", "GarbledEnd", "Flood"}},
    {"BK1856D", "TBK1856D", BK1856DRows, BK1856DLine, 1, 0, {}, '\x7F', {"GarbledEnd", "Flood"}},
    {"User", "TUserInterface", UserInterfaceRows, UserLine, 0, 0, {}, '\x7F', {}},
};

struct TPiece {
    Cardinal PauseMs;
    std::string Bytes;
};

struct TDisturbance {
    std::string Name;
    std::vector<TPiece> Pieces;
    bool Clean;   // every byte makes a frame: nothing to tell
};

// The cases over a device's frames of 41 and 42.
std::vector<TDisturbance> Disturbances(const TStreamDevice& d)
{
    const std::string f41 = d.Frame(41);
    const std::string f42 = d.Frame(42);
    const std::size_t middle = f41.size() / 2;
    std::string garbled = f41;
    garbled.back() = d.Garbage;
    return {
        {"AsGiven", {{0, f41 + f42}}, true},
        {"Duplicates", {{0, f41 + f41 + f42 + f42}}, true},
        {"SplitOverA3sStep", {{0, f42.substr(0, 3)}, {3000, f42.substr(3)}}, true},
        {"Silence", {{5000, ""}, {0, f42}}, true},
        {"ShiftedStart", {{0, f41.substr(middle) + f42}}, false},
        {"LostByte", {{0, f41.substr(0, middle) + f41.substr(middle + 1) + f42}}, false},
        {"ExtraByte", {{0, f41.substr(0, middle + 1) + f41.substr(middle) + f42}}, false},
        {"GarbledEnd", {{0, garbled + f42}}, false},
        {"Garbage", {{0, std::string(2, d.Garbage) + f42}}, false},
        {"Flood", {{0, std::string(600, d.Garbage)}, {0, f42}}, false},
    };
}

TEST(StreamDevicesTest, WholeFramesAfterAnyDisturbanceReadRightAndTheRunTellsAtMostOnce)
{
    for (const TStreamDevice& d : Devices) {
        TDriverBench::RegisterRows(d.Rows());
        for (const TDisturbance& c : Disturbances(d)) {
            SCOPED_TRACE(std::string(d.Name) + " " + c.Name);
            TPtyPair pty;
            TDriverBench bench(d.Class);
            TComPortFolder folder;
            folder.Map({{ModuleCom, pty.PortName()}});
            auto& device = bench.DeviceAs<TSerialInterface>();
            device.SetComPort(ModuleCom);
            auto& port = dynamic_cast<TSerialPort&>(*device.Ports[d.ReadPort]);
            QCoreApplication::processEvents();
            const std::size_t earlierBoxes = bench.Boxes().size();
            bench.Start();
            // The piece through the pty, the pause on the clock, then steps
            // until the device has read it all, and a few more for the
            // devices that take one line a step.
            const auto deliver = [&](const TPiece& piece) {
                const Integer before = port.Transport().Available();
                pty.Device.Write(piece.Bytes);
                QElapsedTimer waited;
                waited.start();
                while (port.Transport().Available() < before + Integer(piece.Bytes.size()) && waited.elapsed() < 2000)
                    QThread::usleep(200);
                bench.Clock().AdvanceMs(piece.PauseMs);
                bench.Step();
                for (int steps = 0; port.Transport().Available() > 0 && steps < 2000; ++steps)
                    bench.Step();
                EXPECT_EQ(port.Transport().Available(), 0);
                bench.Step(4);
            };
            const auto reading = [&] { return port.ChannelAt(d.Channel).GetValue(); };
            for (const TPiece& piece : c.Pieces)
                deliver(piece);
            if (!d.CostsNext.contains(c.Name)) {
                EXPECT_NEAR(double(reading()), 42.0, 1e-9);
            }
            for (const int value : {43, 44, 45}) {
                deliver({1000, d.Frame(value)});
                EXPECT_NEAR(double(reading()), double(value), 1e-9);
                for (const Integer still : d.Still)
                    EXPECT_EQ(port.ChannelAt(still).GetValue(), 0.0L) << still;
            }
            bench.Stop();
            QCoreApplication::processEvents();
            const std::size_t told = bench.Boxes().size() - earlierBoxes;
            if (c.Clean)
                EXPECT_EQ(told, 0u);
            else
                EXPECT_LE(told, 1u);
        }
    }
}

} // namespace

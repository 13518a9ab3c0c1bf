/*
 * Drives the serial line code against one end of a pseudo-terminal, with the test playing the
 * remote side at the other end, and against a fake device for the control and status lines. A test
 * first maps COM numbers to device paths in the settings file, then opens a line by its number and
 * works through that line. Waits that have to block run on a second thread, and Interrupt must
 * release them before the test can end. The mapping to tty flags is checked on its own, with no
 * device open.
 */
#include "platform/SerialLine.h"

#include "fakes/ComPortFolder.h"
#include "fakes/FakeSerialLine.h"
#include "fakes/PtyPair.h"
#include "platform/AnsiText.h"

#include <asm/termbits.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

namespace {

// A program folder whose "ComPorts.ini" names the lines of the test.
class SerialLineTest : public ::testing::Test {
protected:
    void MapCom(std::initializer_list<std::pair<Integer, AnsiString>> entries) { folder_.Map(entries); }

    std::unique_ptr<TSerialLine> Open(Integer com)
    {
        // Starting at -1 makes a successful open write the 0 itself: a line returned with the
        // error left untouched fails the check below. A failed open comes back as null, so callers
        // that need the line assert on it.
        int error = -1;
        auto line = OpenSerialLine(com, error);
        EXPECT_EQ(line != nullptr, error == 0) << com;
        return line;
    }

    // Asks through the pair's own descriptor, not the line's. The settings belong to the tty and
    // not to a descriptor, so what SetLine changed shows here. The termios2 form carries the rates
    // as plain numbers; if the call fails, the zeros remain and no rate matches.
    termios2 Termios() const
    {
        termios2 t{};
        ioctl(pty_.Port.Fd(), TCGETS2, &t);
        return t;
    }

    TComPortFolder folder_;
    TPtyPair pty_;
};

TEST_F(SerialLineTest, ComNumbersNameDevicesThroughTheSettingsFile)
{
    // Number 5 is only asked for its path, so that device need not exist. Number 1 has no entry
    // and falls back to the system name counted from zero, ttyS0.
    MapCom({{5, "/dev/ttyUSB0"}, {12, pty_.PortName()}});
    EXPECT_EQ(SerialDevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath(0), "");
    EXPECT_NE(Open(12), nullptr);
    // The -12 row shows that the sign counts: 12 is mapped and opens, so dropping the minus would
    // return a line. The error starts at 0 here, so the refusal has to set it.
    for (const Integer com : {0, -1, -12}) {
        int error = 0;
        EXPECT_EQ(OpenSerialLine(com, error), nullptr) << com;
        EXPECT_EQ(error, ENOENT) << com;
    }
}

TEST_F(SerialLineTest, ALineIsOpenedOnceAndNotWhenItIsNoTty)
{
    // Three ways to fail that the error must tell apart: a tty already open, a path that exists
    // but is no tty, and a path that does not exist.
    MapCom({{1, pty_.PortName()}, {2, "/dev/null"}, {3, folder_.File("missing")}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    int error = 0;
    EXPECT_EQ(OpenSerialLine(1, error), nullptr);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(OpenSerialLine(2, error), nullptr);
    EXPECT_EQ(error, ENOTTY);
    EXPECT_EQ(OpenSerialLine(3, error), nullptr);
    EXPECT_EQ(error, ENOENT);
    // The claim on the tty ends with the line object, so the same number opens again.
    line.reset();
    EXPECT_NE(Open(1), nullptr);
}

TEST_F(SerialLineTest, EveryByteValueGoesBothWaysAndReadsNeverWait)
{
    MapCom({{1, pty_.PortName()}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    Byte buffer[300];
    EXPECT_EQ(line->Read(buffer, 300), 0);
    EXPECT_EQ(line->InQueue(), 0);

    // All 256 values include NUL, Ctrl-C (3), CR (13) and XON/XOFF (17 and 19), which a tty
    // outside raw mode would translate, act on or swallow.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(line->Write(reinterpret_cast<const Byte*>(all.data()), 256, 1000), 256);
    EXPECT_EQ(pty_.Device.Read(256, 2000), all);

    pty_.Device.Write(all);
    std::string got;
    // The bytes may arrive in pieces and a read that finds none returns 0, so the loop collects
    // and sleeps a millisecond after each empty read. With at most 100 bytes a read, 256 bytes
    // take three reads or more; the 2000 tries keep lost bytes from hanging the test.
    for (int tries = 0; got.size() < 256 && tries < 2000; ++tries) {
        const Integer n = line->Read(buffer, 100);
        ASSERT_GE(n, 0);
        got.append(reinterpret_cast<char*>(buffer), n);
        if (n == 0)
            usleep(1000);
    }
    EXPECT_EQ(got, all);
}

TEST_F(SerialLineTest, SettingsReachTheTtyAndWhatItCannotCarryIsRefused)
{
    MapCom({{1, pty_.PortName()}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    // Some of these rates, such as 14400 and 128000, have no B constant in Linux and reach the tty
    // only as numbers.
    for (const Cardinal baud : {110u, 9600u, 14400u, 56000u, 115200u, 128000u, 256000u, 921600u}) {
        TLineSettings settings;
        settings.BaudRate = baud;
        ASSERT_TRUE(line->SetLine(settings)) << baud;
        EXPECT_EQ(Termios().c_ospeed, baud);
        EXPECT_EQ(Termios().c_ispeed, baud);
    }
    // StopBits is a code, not a count: 0 is one stop bit, 1 is one and a half, 2 is two. One and a
    // half goes only with five data bits.
    TLineSettings fiveAndAHalf;
    fiveAndAHalf.DataBits = 5;
    fiveAndAHalf.StopBits = 1;
    EXPECT_TRUE(line->SetLine(fiveAndAHalf));
    // Taken after the last accepted settings: a refused call must leave the control flags exactly
    // so.
    const termios2 kept = Termios();
    for (const auto& [data, stop] : {std::pair{4, 0}, std::pair{8, 1}, std::pair{9, 0}}) {
        TLineSettings settings;
        settings.DataBits = static_cast<Byte>(data);
        settings.StopBits = static_cast<Byte>(stop);
        EXPECT_FALSE(line->SetLine(settings)) << data << " " << stop;
        EXPECT_EQ(line->LastError, EINVAL);
        EXPECT_EQ(Termios().c_cflag, kept.c_cflag);
    }
}

// A pty keeps only its rate and 8N1, so the rest is checked on the flags.
TEST(SerialLineFlagsTest, ParityDataAndStopBitsMapToTheTtyFlags)
{
    // Parity codes run 0 none, 1 odd, 2 even, 3 mark, 4 space. CMSPAR turns parity into a fixed
    // bit, and PARODD then chooses mark over space.
    struct Case {
        Byte Parity, DataBits, StopBits;
        unsigned Flags;
    };
    for (const Case c : {Case{0, 8, 0, CS8}, Case{1, 7, 2, PARENB | PARODD | CS7 | CSTOPB}, Case{2, 6, 0, PARENB | CS6},
                         Case{3, 8, 0, PARENB | CMSPAR | PARODD | CS8}, Case{4, 8, 2, PARENB | CMSPAR | CS8 | CSTOPB},
                         Case{0, 5, 1, CS5 | CSTOPB}}) {
        TLineSettings settings;
        settings.Parity = c.Parity;
        settings.DataBits = c.DataBits;
        settings.StopBits = c.StopBits;
        unsigned cflag = 0;
        ASSERT_TRUE(LineControlFlags(settings, cflag));
        EXPECT_EQ(cflag & (PARENB | PARODD | CMSPAR | CSIZE | CSTOPB), c.Flags) << int(c.Parity) << int(c.DataBits);
        // BaudRate was not set above, so this also pins the default rate of the settings at 9600.
        EXPECT_EQ(cflag & CBAUD, unsigned(B9600));
    }
    TLineSettings odd;
    odd.BaudRate = 14400;
    unsigned cflag = 0;
    ASSERT_TRUE(LineControlFlags(odd, cflag));
    // A rate without a constant puts BOTHER in the rate field, which tells the kernel to take the
    // number from the speed fields.
    EXPECT_EQ(cflag & CBAUD, unsigned(BOTHER));
    // The last row has a valid frame and fails on its rate alone; on a tty, speed 0 means hang up.
    for (const auto& [data, stop, baud] : {std::tuple{4, 0, 9600u}, std::tuple{8, 1, 9600u}, std::tuple{9, 0, 9600u},
                                          std::tuple{8, 0, 0u}}) {
        TLineSettings settings;
        settings.DataBits = static_cast<Byte>(data);
        settings.StopBits = static_cast<Byte>(stop);
        settings.BaudRate = baud;
        EXPECT_FALSE(LineControlFlags(settings, cflag)) << data << " " << stop << " " << baud;
    }
}

TEST_F(SerialLineTest, EventsComeWithNewBytesAndTheWaitEndsOnInterrupt)
{
    MapCom({{1, pty_.PortName()}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    pty_.Device.Write("ab");
    // Both events are asked for, but "ab" holds no '\r', so only the first comes. The next write
    // brings the '\r' and both. The waits leave the bytes for Read: 2 + 2 are still queued.
    EXPECT_EQ(line->WaitEvent(EV_RXCHAR | EV_RXFLAG, '\r'), Cardinal(EV_RXCHAR));
    pty_.Device.Write("c\r");
    EXPECT_EQ(line->WaitEvent(EV_RXCHAR | EV_RXFLAG, '\r'), Cardinal(EV_RXCHAR | EV_RXFLAG));
    EXPECT_EQ(line->InQueue(), 4);

    // Unread bytes raise no further event: the next wait blocks until the interrupt.
    auto waiting = std::async(std::launch::async, [&] { return line->WaitEvent(EV_RXCHAR, 0); });
    // Still blocked after 50 ms, with four bytes unread. Interrupt then ends the wait with an
    // empty event set.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    line->Interrupt();
    EXPECT_EQ(waiting.get(), 0u);

    Byte buffer[8];
    EXPECT_EQ(line->Read(buffer, 8), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abc\r");
    pty_.Device.Write("xyz");
    // Waiting first makes sure that bytes have arrived for Purge to drop.
    EXPECT_EQ(line->WaitEvent(EV_RXCHAR, 0), Cardinal(EV_RXCHAR));
    line->Purge(true, true);
    EXPECT_EQ(line->InQueue(), 0);
    EXPECT_EQ(line->Read(buffer, 8), 0);
}

// A tty reads as empty when a Read took its bytes between the wait's poll
// and the wait's own read: that is no hang-up, and the bytes after it still
// raise their events. Whether a Read wins that race is up to the scheduler,
// so the reads race the wait for many bytes.
TEST_F(SerialLineTest, BytesAReadTakesFromUnderTheWaitDoNotEndItsWatch)
{
    MapCom({{1, pty_.PortName()}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> events{0};
    // Ends with false at the first EV_ERR, which is how an empty read taken for a hang-up would
    // show, and with true once it is told to stop.
    auto waiter = std::async(std::launch::async, [&] {
        while (!stop) {
            const Cardinal set = line->WaitEvent(EV_RXCHAR | EV_ERR, 0);
            if (set & EV_ERR)
                return false;
            if (set & EV_RXCHAR)
                ++events;
        }
        return true;
    });
    Byte byte = 0;
    for (int i = 0; i < 5000; ++i) {
        pty_.Device.Write("x");
        // Reads late by 0 to 63 us, across the time the wait takes to wake.
        const auto late = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 64);
        while (std::chrono::steady_clock::now() < late) {
        }
        // Takes this round's byte before the next is written, so that none is left over when 'y'
        // is sent. It also gives up when the waiter has ended, since the test would otherwise spin
        // on.
        while (line->Read(&byte, 1) == 0 && waiter.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
        }
    }
    const int before = events;
    pty_.Device.Write("y");
    // The 1 ms wait on the future doubles as the pause between looks at the counter, so a missing
    // event fails after some ten seconds, or at once if the waiter ended.
    for (int ms = 0; ms < 10000 && events == before && waiter.wait_for(std::chrono::milliseconds(1)) ==
                                                          std::future_status::timeout;
         ++ms) {
    }
    EXPECT_GT(events, before);
    EXPECT_EQ(line->Read(&byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    // The flag goes up before the interrupt: a waiter woken first could find it still false and
    // start another wait.
    stop = true;
    line->Interrupt();
    EXPECT_TRUE(waiter.get());
}

TEST_F(SerialLineTest, AHungUpLineReportsOneErrorAndThenWaitsForTheInterrupt)
{
    // A pair of its own, not the fixture's, so that it can be destroyed while the line is open,
    // which the line sees as a hang-up.
    auto pty = std::make_unique<TPtyPair>();
    MapCom({{1, pty->PortName()}});
    auto line = Open(1);
    ASSERT_NE(line, nullptr);
    pty.reset();
    EXPECT_EQ(line->WaitEvent(EV_RXCHAR | EV_ERR, 0) & EV_ERR, Cardinal(EV_ERR));
    auto waiting = std::async(std::launch::async, [&] { return line->WaitEvent(EV_RXCHAR | EV_ERR, 0); });
    // The error is not repeated: a loop around WaitEvent would otherwise spin on a dead line.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    line->Interrupt();
    EXPECT_EQ(waiting.get(), 0u);
    Byte buffer[4];
    // -1 sets a dead line apart from 0, which means that nothing has arrived yet.
    EXPECT_EQ(line->Read(buffer, 4), -1);
    const Byte data[] = {1, 2};
    EXPECT_EQ(line->Write(data, 2, 100), -1);
}

TEST_F(SerialLineTest, AFakeDeviceSeesTheControlLinesAndSetsTheStatusLines)
{
    TFakeSerialLines lines;
    auto device = lines.Add("/dev/fake0");
    MapCom({{7, "/dev/fake0"}});
    auto line = Open(7);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(device->IsOpen());
    int error = 0;
    EXPECT_EQ(OpenSerialLine(7, error), nullptr);
    EXPECT_EQ(error, EBUSY);

    EXPECT_TRUE(line->Escape(SETDTR));
    EXPECT_TRUE(line->Escape(SETBREAK));
    EXPECT_TRUE(device->Dtr());
    EXPECT_TRUE(device->Break());
    // Raising DTR and break leaves RTS alone.
    EXPECT_FALSE(device->Rts());
    device->SetModem(MS_CTS_ON | MS_RLSD_ON);
    Cardinal bits = 0;
    ASSERT_TRUE(line->ModemStatus(bits));
    EXPECT_EQ(bits, Cardinal(MS_CTS_ON | MS_RLSD_ON));
    // The change was made before the wait began and was already read by ModemStatus, yet it still
    // counts as an event. EV_DSR was asked for too but did not change, so it stays out of the
    // result.
    EXPECT_EQ(line->WaitEvent(EV_CTS | EV_RLSD | EV_DSR, 0), Cardinal(EV_CTS | EV_RLSD));
    device->SetFailing(true);
    EXPECT_FALSE(line->Escape(CLRDTR));
    EXPECT_FALSE(line->ModemStatus(bits));
    line.reset();
    EXPECT_FALSE(device->IsOpen());
}

} // namespace

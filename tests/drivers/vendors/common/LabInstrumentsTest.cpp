// The lab instruments against models of them: the power supply's start
// sequence, its changes (the digital supply sent again after every "OUT1"),
// its number texts (fixed notation where the general form would be an
// exponent), its status turns and replies; the frequency counter's
// 23-character line, its read pause and the request sent again when a
// reply never comes; the DIGI 35's three-digit commands and its keyboard.
#include "drivers/vendors/ComDeviceTestSupport.h"

#include <QLocale>

#include <optional>
#include <string_view>
#include <type_traits>

namespace {

// A reply is read from its bytes: a string or a literal handed to a reader
// does not compile.
static_assert(std::is_invocable_v<decltype(&LeadingNumber), const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&LeadingNumber), const std::string&> &&
              !std::is_invocable_v<decltype(&LeadingNumber), std::string_view> &&
              !std::is_invocable_v<decltype(&LeadingNumber), const char*>);
static_assert(std::is_invocable_v<decltype(&DecodeMXGLine), const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&DecodeMXGLine), const std::string&> &&
              !std::is_invocable_v<decltype(&DecodeMXGLine), const char*>);

// The power supply: CR-ended commands; queries answered with a line, set
// commands with "OK".
class TPowerSupply : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::vector<std::string> Commands;
    std::string Vout1 = "12.50", Vout2 = "5.00", Status = "8";
    std::size_t LastAnswer = 0;   // bytes of the answer just given; the test clears it

protected:
    void Take(unsigned char byte) override
    {
        if (byte != '\r') {
            command_ += static_cast<char>(byte);
            return;
        }
        Commands.push_back(std::exchange(command_, {}));
        if (Silent)
            return;
        const std::string& command = Commands.back();
        const std::string answer = command == "VOUT1"    ? Vout1 + "\r\n"
                                   : command == "VOUT2"  ? Vout2 + "\r\n"
                                   : command == "STATUS" ? Status + "\r\n"
                                                         : std::string("OK\r\n");
        Answer(answer);
        LastAnswer = answer.size();
    }

private:
    std::string command_;
};

// The counter: every "D" is answered with the line of the moment.
class TCounter : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    int Requests = 0;
    std::string Line;

protected:
    void Take(unsigned char byte) override
    {
        if (byte != 'D')
            return;
        ++Requests;
        if (!Silent)
            Answer(Line + "\r");
    }
};

// 23 characters: reading (10), prefix, 2 blanks, A/B, blank, gate time (2),
// mode (3), hold, attenuator A, attenuator B.
std::string CounterLine(const std::string& reading, char prefix, char ab, const std::string& gate,
                        const std::string& mode, char hold = ' ', char attA = ' ', char attB = ' ')
{
    std::string line = reading;
    line.resize(10, ' ');
    return line + prefix + "  " + ab + ' ' + gate + mode + hold + attA + attB;
}

std::vector<std::string> Since(const std::vector<std::string>& commands, std::size_t from)
{
    return {commands.begin() + std::ptrdiff_t(std::min(from, commands.size())), commands.end()};
}

class LabInstrumentsTest : public ComDeviceTest {};

TEST_F(LabInstrumentsTest, ThePowerSupplyGetsEverySettingAtStartAndThenItsChanges)
{
    auto device = Make<TMotech_LPS305>("TMotech_LPS305");
    ASSERT_EQ(device->InputCount, 11);
    EXPECT_EQ(device->getInputShortName(10), "LOW");
    EXPECT_EQ(device->getOutputShortName(12), "CCC");
    TPowerSupply supply(pty_.Device);
    supply.Silent = true;
    WaitsMoveTheClock(*device, &supply);
    device->setPinValue(0, 12.5L);
    Start(*device);
    supply.Serve(200);
    EXPECT_EQ(supply.Commands, (std::vector<std::string>{"VSET1 12.5", "VSET2 0", "OUT0", "ISET1 0", "ISET2 0",
                                                         "TRACK0", "VDD0", "BEEP0", "LOWA0"}));

    // The outputs on: "OUT1", then the digital supply again.
    std::size_t from = supply.Commands.size();
    device->setPinValue(2, 5.0L);
    device->MachEsJetzt();   // the control port's turn
    supply.Serve(200);
    EXPECT_EQ(Since(supply.Commands, from), (std::vector<std::string>{"OUT1", "VDD0"}));

    // Both tracking inputs high is no tracking; a tiny voltage goes out in
    // fixed notation.
    from = supply.Commands.size();
    device->setPinValue(5, 5.0L);
    device->setPinValue(6, 5.0L);
    device->setPinValue(0, 0.00001L);
    device->MachEsJetzt();   // the status port's turn
    device->MachEsJetzt();   // the control port's
    supply.Serve(200);
    EXPECT_EQ(Since(supply.Commands, from), (std::vector<std::string>{"VOUT1", "VSET1 0.00", "TRACK0"}));

    // Nothing changed: the control turn sends nothing, and the silent
    // supply's query is still awaited, so it is not asked again yet.
    from = supply.Commands.size();
    device->MachEsJetzt();
    device->MachEsJetzt();
    supply.Serve(200);
    EXPECT_EQ(Since(supply.Commands, from), (std::vector<std::string>{}));
}

TEST_F(LabInstrumentsTest, ThePowerSupplysNumberTexts)
{
    const struct {
        Extended Value;
        int Decimals;
        const char* Text;
    } cases[] = {
        {12.5L, 2, "12.5"},  {30, 2, "30"},         {0, 2, "0"},          {0.0001L, 2, "0.0001"},
        {0.00001L, 2, "0.00"}, {0.000004L, 3, "0.000"}, {0.0000251L, 3, "0.000"}, {1.5e-6L, 2, "0.00"},
    };
    QLocale::setDefault(QLocale(QLocale::German));
    for (const auto& c : cases)
        EXPECT_EQ(TMotech_LPS305ControlPort::NumberText(c.Value, c.Decimals), c.Text) << double(c.Value);
    QLocale::setDefault(QLocale::c());
}

TEST_F(LabInstrumentsTest, TheStatusTurnsCycleVoltagesAndStatusWord)
{
    auto device = Make<TMotech_LPS305>("TMotech_LPS305");
    TPowerSupply supply(pty_.Device);
    WaitsMoveTheClock(*device, &supply);
    Start(*device);
    // The start's nine "OK" lines are through, then gone; within each
    // query's wait its answer reaches the device, however slow the
    // machine: the pty's delay is not what this test is about.
    QElapsedTimer started;
    started.start();
    while (device->Status().Transport().Available() < 9 * 4 && started.elapsed() < 2000)
        QThread::msleep(1);
    device->Status().Transport().Purge();
    supply.LastAnswer = 0;
    const auto idle = [&] {
        clock_.AdvanceMs(1);
        supply.Serve(1);
        if (std::exchange(supply.LastAnswer, 0) == 0)
            return;
        QElapsedTimer timer;
        timer.start();
        while (device->Status().Transport().Available() == 0 && timer.elapsed() < 2000)
            QThread::msleep(1);
    };
    device->Status().OnIdle = idle;
    const auto statusTurn = [&] {
        device->MachEsJetzt();   // status
        device->MachEsJetzt();   // control
    };
    const auto answered = [&] {
        statusTurn();
        return !device->Status().ReplyWait.Awaiting();
    };
    ASSERT_TRUE(answered());
    EXPECT_EQ(device->getOutputValue(0), 12.5L);
    ASSERT_TRUE(answered());
    EXPECT_EQ(device->getOutputValue(1), 5.0L);
    const struct {
        const char* Word;
        Extended Tr1, Tr2, Cc1, Fan;
    } words[] = {{"8", 5, 0, 0, 0}, {"12", 0, 5, 0, 0}, {"4", 0, 0, 0, 0}, {"257", 0, 0, 5, 5}};
    for (const auto& w : words) {
        supply.Status = w.Word;
        ASSERT_EQ(device->Status().QueryState, 2);
        ASSERT_TRUE(answered());   // status word
        EXPECT_EQ(device->getOutputValue(4), w.Tr1) << w.Word;
        EXPECT_EQ(device->getOutputValue(5), w.Tr2) << w.Word;
        EXPECT_EQ(device->getOutputValue(2), w.Cc1) << w.Word;
        EXPECT_EQ(device->getOutputValue(10), w.Fan) << w.Word;
        ASSERT_TRUE(answered());
        ASSERT_TRUE(answered());
    }
    // A query without its reply is awaited for the supply's answer time
    // (the 150 ms its turn leaves) and the machine's latency (200 ms), then
    // given up (and told), and asked again once the line stayed quiet as
    // long: never while its reply may still come.
    constexpr Cardinal GiveUpMs = 150 + 200;
    supply.Silent = true;
    const std::size_t from = supply.Commands.size();
    statusTurn();
    statusTurn();
    supply.Serve(100);
    EXPECT_EQ(Since(supply.Commands, from), (std::vector<std::string>{"STATUS"}));
    clock_.AdvanceMs(GiveUpMs + 1);
    statusTurn();
    EXPECT_FALSE(device->Status().ReplyWait.Awaiting());
    EXPECT_TRUE(device->RefusedReport());
    clock_.AdvanceMs(GiveUpMs + 1);
    statusTurn();
    supply.Serve(100);
    EXPECT_EQ(Since(supply.Commands, from), (std::vector<std::string>{"STATUS", "STATUS"}));
}

// Another module's traffic on the line, a byte every 175 ms that never ends
// a line, while the supply is silent: each byte is kept as a value line's,
// yet the query is given up and asked again within the run, not awaited
// for good.
TEST_F(LabInstrumentsTest, ALineThatNeverEndsDoesNotHoldTheQueryForTheRun)
{
    auto device = Make<TMotech_LPS305>("TMotech_LPS305");
    TPowerSupply supply(pty_.Device);
    WaitsMoveTheClock(*device, &supply);
    Start(*device);
    supply.Silent = true;
    TSerialPort& status = device->Status();
    supply.Serve(100);   // the start's settings
    const std::size_t from = supply.Commands.size();
    const auto queries = [&] {
        std::size_t count = 0;
        for (const std::string& command : Since(supply.Commands, from))
            count += command == "VOUT1" || command == "VOUT2" || command == "STATUS";
        return count;
    };
    // 30 s on the clock: a query's wait, its line's limit of strays and the
    // quiet after it many times over.
    for (int ms = 0; ms < 30000 && queries() < 3; ms += 175) {
        const std::size_t before = status.Transport().Arrived();
        supply.Answer("3");
        QElapsedTimer waited;
        waited.start();
        while (status.Transport().Arrived() == before && waited.elapsed() < 2000)
            QThread::usleep(200);
        clock_.AdvanceMs(175);
        device->MachEsJetzt();   // status
        device->MachEsJetzt();   // control
        supply.Serve(1);
    }
    EXPECT_GE(queries(), 3u) << "the query stayed awaited";
}

TEST_F(LabInstrumentsTest, AReplyInTwoPiecesIsParsedWhole)
{
    TMotech_LPS305StatusPort port;
    port.ReplyWait.Await();
    port.LineBuffer = TDeviceBytes(std::string_view("12."));
    while (const auto line = port.Lines.Take(port.LineBuffer))
        port.ParseReply(*line);
    EXPECT_EQ(port.getPinValue(0), 0.0L);
    port.LineBuffer += TDeviceBytes(std::string_view("75\r\nOK\r\n"));
    while (const auto line = port.Lines.Take(port.LineBuffer))
        port.ParseReply(*line);
    EXPECT_EQ(port.getPinValue(0), 12.75L);
    EXPECT_EQ(port.QueryState, 1);
    EXPECT_TRUE(port.LineBuffer.Empty());
    // "OK" and "ERROR" lines are skipped; a number with a unit counts.
    port.ReplyWait.Await();
    for (const char* line : {"OK", "ERROR 3", " 4.5V"})
        port.ParseReply(TDeviceBytes(std::string_view(line)));
    EXPECT_EQ(port.getPinValue(1), 4.5L);
    // A line feed that came after its reply's CR begins the next line.
    port.LineBuffer = TDeviceBytes(std::string_view("8\r"));
    port.ReplyWait.Await();
    while (const auto line = port.Lines.Take(port.LineBuffer))
        port.ParseReply(*line);
    port.LineBuffer += TDeviceBytes(std::string_view("\n12.25\r\n"));
    port.ReplyWait.Await();
    while (const auto line = port.Lines.Take(port.LineBuffer))
        port.ParseReply(*line);
    EXPECT_EQ(port.getPinValue(0), 12.25L);
}

// Line noise that ends in a CR while a query waits is no reply: the
// voltage keeps what it showed, the run tells it, and the same query is
// asked again.
TEST_F(LabInstrumentsTest, LineNoiseIsNoReply)
{
    for (const char* noise : {"3w\xCC\x04\x06", "\x33\x04", "12.5\x03", "\xCC", "-", "V"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(noise)));
        TMotech_LPS305StatusPort port;
        port.ReplyWait.Start();
        port.ReplyWait.Await();
        port.LineBuffer = TDeviceBytes(std::string(noise) + "\r\n");
        while (const auto line = port.Lines.Take(port.LineBuffer))
            port.ParseReply(*line);
        EXPECT_EQ(port.getPinValue(0), 0.0L);
        EXPECT_EQ(port.QueryState, 0);
        EXPECT_FALSE(port.ReplyWait.Awaiting());
        EXPECT_TRUE(port.RefusedReport());
    }
}

// A reply's number is the one at its start, as the program reads every
// number ("," a decimal point as well); what follows it (a unit, a word)
// adds nothing, and a reply that starts with no digit, or with bytes that
// would spell another script's digits as UTF-8, reads 0.
TEST(LabInstrumentsReplyTest, TheNumberAtTheStartOfAReply)
{
    const struct {
        std::string Bytes;
        Extended Value;
    } cases[] = {
        {"12.50", 12.5L},
        {" \n12,50 V", 12.5L},
        {"+7.5A", 7.5L},
        {"-.5", -0.5L},
        {"1.2.3", 1.2L},
        {"5 TRUE", 5},
        {"257", 257},
        {"V 12", 0},
        {"$10", 0},
        {Bytes({0x81, 0xD9, 0xA1, 0x81, 0xD9, 0xA2}), 0},   // two digits in the program's kept form
        {std::string(5000, '9'), 0},   // beyond what a value holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.Bytes));
        EXPECT_EQ(LeadingNumber(TDeviceBytes(c.Bytes)), c.Value);
    }
}

TEST_F(LabInstrumentsTest, TheCounterLineOfTwentyThreeCharacters)
{
    const std::string line = CounterLine("1.23456789", 'K', 'A', "10", "FRQ");
    ASSERT_EQ(line.size(), 23u);
    const auto reading = DecodeMXGLine(TDeviceBytes(line));
    ASSERT_TRUE(reading);
    EXPECT_NEAR(double(reading->Frequency), 1234.56789, 1e-9);
    EXPECT_EQ(reading->GateTime, 10.0L);
    EXPECT_TRUE(reading->ChannelAB);
    EXPECT_FALSE(reading->Hold);
    EXPECT_FALSE(reading->Attenuator);
    EXPECT_TRUE(DecodeMXGLine(TDeviceBytes(CounterLine("5", 'G', ' ', " 1", "FRQ", 'H', ' ', 'B')))->Attenuator);
    EXPECT_EQ(DecodeMXGLine(TDeviceBytes(CounterLine("5", 'M', ' ', " 1", "FRQ")))->Frequency, 5e6L);
    EXPECT_FALSE(DecodeMXGLine(TDeviceBytes(CounterLine("5", 'M', ' ', " 1", "PER"))));
    EXPECT_FALSE(DecodeMXGLine(TDeviceBytes(line + " ")));
}

TEST_F(LabInstrumentsTest, TheCounterIsReadEveryTwoHundredMillisecondsAndAskedAgainWhenSilent)
{
    auto device = Make<TLabInstrument>("TVoltcraft_MXG9810A");
    EXPECT_EQ(device->InputCount, 0);
    EXPECT_EQ(device->getOutputShortName(4), "ATT");
    TCounter counter(pty_.Device);
    counter.Line = CounterLine("1.23456789", 'K', 'A', "10", "FRQ");
    Start(*device);
    EXPECT_TRUE(device->GetComm().Multimeter());
    const auto stepAndWait = [&] {
        device->MachEsJetzt();
        counter.ServeAndDeliver(100, static_cast<TSerialPort&>(*device->Ports[0]));
    };
    stepAndWait();
    clock_.AdvanceMs(201);
    stepAndWait();
    EXPECT_NEAR(double(device->getOutputValue(0)), 1234.56789, 1e-9);
    EXPECT_EQ(device->getOutputValue(1), 10.0L);
    EXPECT_EQ(device->getOutputValue(2), 5.0L);
    // The answered request is followed by the next; its reply waits for
    // the pause to end.
    counter.Line = CounterLine("2", ' ', ' ', " 1", "FRQ");
    stepAndWait();
    stepAndWait();
    EXPECT_EQ(counter.Requests, 2);
    EXPECT_NEAR(double(device->getOutputValue(0)), 1234.56789, 1e-9);
    clock_.AdvanceMs(201);
    stepAndWait();
    EXPECT_EQ(device->getOutputValue(0), 2.0L);

    // Silent: no further request while a reply could still come (the
    // counter sets no time-out and answers once it measured for the gate
    // time its last reading shows, the line's second on top), the run going
    // on; then the reply is given up (told once), and the counter asked
    // again at its next turn.
    const int gateMs = int(device->getOutputValue(1) * 1000);
    counter.Silent = true;
    stepAndWait();
    const int asked = counter.Requests;
    int silentMs = 0;
    std::optional<TRefusedReport> told;
    while (!told && silentMs < 10000) {
        clock_.AdvanceMs(300);
        silentMs += 300;
        stepAndWait();
        told = device->RefusedReport();
    }
    EXPECT_GT(silentMs, gateMs + 1000);
    EXPECT_LT(silentMs, gateMs + 1000 + 2 * 300);
    EXPECT_TRUE(told);
    EXPECT_EQ(counter.Requests, asked);
    clock_.AdvanceMs(TReplyWait::PatientMs + 1);
    stepAndWait();
    EXPECT_EQ(counter.Requests, asked + 1);
}

TEST_F(LabInstrumentsTest, TheDigi35SendsThreeDigitsAndUnlocksItsKeyboardAtStop)
{
    auto device = Make<TLabInstrument>("TVoltcraft_Digi35CPU");
    EXPECT_EQ(device->InputCount, 3);
    EXPECT_EQ(device->getInputShortName(2), "EN");
    WaitsMoveTheClock(*device);
    device->SetComPort(ModemCom);
    line_->SetModem(0);
    device->SimStart();
    EXPECT_FALSE(line_->Rts());
    EXPECT_FALSE(line_->Dtr());
    EXPECT_EQ(FakeReceived(), "V000\r\nC000\r\nL\r");
    const struct {
        Integer Channel;
        Extended Value;
        const char* Sent;
    } changes[] = {
        {0, 12.34L, "V123\r\n"}, {0, 0.04L, "V000\r\n"}, {0, 40, "V350\r\n"}, {0, -3, "V000\r\n"},
        {1, 1.125L, "C112\r\n"}, {1, 9, "C250\r\n"}, {2, 5, "E\r"},
    };
    for (const auto& c : changes) {
        const std::size_t before = FakeReceived().size();
        device->setPinValue(c.Channel, c.Value);
        device->MachEsJetzt();
        EXPECT_EQ(FakeReceived().substr(before), c.Sent) << double(c.Value);
        // An unchanged value, also an out-of-range one, is not sent again.
        device->MachEsJetzt();
        EXPECT_EQ(FakeReceived().size(), before + std::strlen(c.Sent));
    }
    const std::size_t before = FakeReceived().size();
    device->SimStop();
    EXPECT_EQ(FakeReceived().substr(before), "E\r");
    EXPECT_EQ(TVoltcraft_Digi35CPUStatusPort::ThreeDigits(0.5L), "005");
    EXPECT_EQ(TVoltcraft_Digi35CPUStatusPort::ThreeDigits(35), "350");
}

} // namespace

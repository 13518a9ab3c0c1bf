// The DLP modules on the bench against a model on a pty: one channel per
// step, each input's request and answer, the answers converted by mode,
// sensor and unit, disabled channels, outputs and relays on change, and the
// channel settings page.
#include "drivers/vendors/ModuleBenchSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <string_view>
#include <type_traits>

namespace {

static_assert(std::is_invocable_v<decltype(&DLPAnswerValue), Byte, Integer, Integer, const TDeviceBytes&> &&
              !std::is_invocable_v<decltype(&DLPAnswerValue), Byte, Integer, Integer, std::string_view> &&
              !std::is_invocable_v<decltype(&DLPAnswerValue), Byte, Integer, Integer, const char*>);

TEST(DLPAnswerTest, AnswersConvertedByModeSensorAndUnit)
{
    const struct {
        Byte Mode;
        Integer Sensor, Unit;
        std::initializer_list<int> Answer;
        long double Value;
    } cases[] = {
        {DLPAnalog, 0, 0, {3, 255}, 5.0L},
        {DLPAnalog, 0, 0, {2, 0}, 512 * 5.0L / 1023},
        {DLPDigital, 0, 0, {7}, 5.0L},
        {DLPDigital, 0, 0, {0}, 0.0L},
        {DLPTemperature, 1, 1, {50, 0}, 77.0L},       // DS18S20, 25 °C in °F
        {DLPTemperature, 0, 2, {50, 0}, 298.15L},     // DS1820 in K
        {DLPTemperature, 2, 0, {0x90, 0x01}, 25.0L},  // DS18B20
        {DLPTemperature, 2, 0, {0xF0, 0xFF}, -1.0L},
    };
    for (const auto& c : cases) {
        const std::optional<Extended> value = DLPAnswerValue(c.Mode, c.Sensor, c.Unit, TDeviceBytes(Bytes(c.Answer)));
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(double(*value), double(c.Value), 1e-12) << int(c.Mode) << " " << Hex(Bytes(c.Answer));
    }
    EXPECT_FALSE(DLPAnswerValue(DLPAnalog, 0, 0, TDeviceBytes::Of(0x03)).has_value());
    EXPECT_NEAR(double(512 * 5.0L / 1023), 2.502, 1e-3);
}

TEST(DLPNamesTest, ChannelsAndRelaysNamedInEachLanguage)
{
    const struct {
        Integer Language;
        AnsiString Port, Channel, Relay;
    } cases[] = {
        {0, "Kanäle"_ansi, "Kanal 1", "Relais 1"},
        {1, "Channels", "Channel 1", "Relays 1"},
        {2, "Canaux", "Canal 1", "Relais 1"},
    };
    const Integer kept = LanguageIndex;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        const TDLP_IO8Port channels;
        const TDLP_IOR4Port relays;
        EXPECT_EQ(channels.PortName, c.Port);
        EXPECT_EQ(channels.Pins[0]->Description, c.Channel);
        EXPECT_EQ(relays.PortName, c.Port);
        EXPECT_EQ(relays.Pins[0]->Description, c.Relay);
    }
    LanguageIndex = kept;
}

// Answers analogue requests with Analog, temperature requests with
// Temperature, digital requests with Digital (unless Silent).
class TDLPModel : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    std::string Analog = Bytes({3, 255});
    std::string Temperature = Bytes({0x90, 0x01});
    std::string Digital = Bytes({1});

protected:
    void Take(unsigned char byte) override
    {
        if (Silent)
            return;
        if (std::string_view("ZXCVBNM,").find(char(byte)) != std::string_view::npos)
            Answer(Analog);
        else if (std::string_view("90-=OP[]").find(char(byte)) != std::string_view::npos)
            Answer(Temperature);
        else if (std::string_view("ASDFGHJK").find(char(byte)) != std::string_view::npos)
            Answer(Digital);
    }
};

class DLPTest : public ModuleBenchTest {};

TEST_F(DLPTest, OneChannelPerStepEachInputWithRequestAndAnswer)
{
    auto bench = Bench("TDLP_IO8");
    auto& port = static_cast<TDLP_IO8Port&>(*bench->Device().Ports[0]);
    // CH2 a disabled channel, CH3 digital, CH4 a DS18B20, CH5 a digital output.
    port.Pins[1]->DriverInts[DLPDisabledInt] = 1;
    port.Pins[1]->SetValue(3);
    port.Pins[2]->ChannelMode = DLPDigital;
    port.Pins[3]->ChannelMode = DLPTemperature;
    port.Pins[3]->DriverInts[DLPSensorInt] = 2;
    port.Pins[4]->ChannelMode = DLPDigital;
    port.Pins[4]->Direction = PinHardwareOutput;
    bench->Device().BuildPinList();
    TDLPModel model(pty_.Device);
    bench->Start();
    port.Pins[4]->SetLogic(true);   // CH5 as a wire would set it (the bench's component was made before)
    for (int i = 0; i < 14; ++i)
        StepServed(*bench, model, port, 20);
    // "\" at start; CH1 request, answer; CH2 disabled: one step; CH3, CH4 request and answer; CH5 on; CH6 .. CH8.
    EXPECT_EQ(model.Received, "\\ZD=5NM,");
    EXPECT_EQ(port.Pins[0]->GetValue(), 5.0L);
    EXPECT_EQ(port.Pins[1]->GetValue(), 0.0L);
    EXPECT_EQ(port.Pins[2]->GetValue(), 5.0L);
    EXPECT_EQ(port.Pins[3]->HistoryDepth, 3);
    EXPECT_EQ(port.Pins[3]->GetValue(), 25.0L);
    EXPECT_EQ(port.Channel, 0);
    // The output again only on a change.
    model.Received.clear();
    port.Pins[4]->SetLogic(false);
    for (int i = 0; i < 13; ++i)
        StepServed(*bench, model, port, 20);
    EXPECT_EQ(model.Received, "ZD=TNM,");
}

// No time-out of its own: a module that does not answer keeps the port on
// its channel, asking nothing more, and its answer read when it comes 3 s
// late is that channel's. An answer that never comes is given up, told
// once, and the channel asked again.
TEST_F(DLPTest, ASilentModuleIsWaitedForThreeSecondsThenItsChannelAskedAgain)
{
    auto bench = Bench("TDLP_IO8");
    auto& port = static_cast<TDLP_IO8Port&>(*bench->Device().Ports[0]);
    TDLPModel model(pty_.Device);
    model.Silent = true;
    QCoreApplication::processEvents();
    const std::size_t earlierBoxes = bench->Boxes().size();
    bench->Start();
    StepServed(*bench, model, port, 5);
    EXPECT_EQ(model.Received, "\\Z");
    for (const Int64 lateMs : {1500, 1500}) {
        bench->Clock().AdvanceMs(lateMs);
        for (int i = 0; i < 5; ++i)
            StepServed(*bench, model, port, 5);
    }
    EXPECT_EQ(model.Received, "\\Z");
    EXPECT_EQ(port.Channel, 0);
    EXPECT_TRUE(port.ReplyWait.Awaiting());
    // Counts 3 and 255: 1023 of 1023, the channel's top value.
    model.Answer(model.Analog);
    while (port.Transport().Available() < 2)
        QThread::usleep(200);
    model.Silent = false;
    StepServed(*bench, model, port, 5);
    EXPECT_EQ(port.Channel, 1);
    EXPECT_EQ(port.Pins[0]->GetValue(), 5.0L);
    model.Silent = true;
    StepServed(*bench, model, port, 5);
    EXPECT_EQ(model.Received, "\\ZX");
    for (int i = 0; i < 40 && model.Received == "\\ZX"; ++i) {
        bench->Clock().AdvanceMs(250);
        StepServed(*bench, model, port, 5);
    }
    EXPECT_EQ(model.Received, "\\ZXX");
    EXPECT_EQ(port.Channel, 1);
    bench->Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(bench->Boxes().size(), earlierBoxes + 1);
}

TEST_F(DLPTest, TheIOR4SendsARelayOnlyWhenItChanged)
{
    auto bench = Bench("TDLP_IOR4");
    auto& port = static_cast<TDLP_IOR4Port&>(*bench->Device().Ports[0]);
    TDLPModel model(pty_.Device);
    bench->SetInput(2, true);
    bench->Start();
    for (int i = 0; i < 8; ++i)
        StepServed(*bench, model, port, 5);
    EXPECT_EQ(model.Received, "3");
    bench->SetInput(2, false);
    for (int i = 0; i < 8; ++i)
        StepServed(*bench, model, port, 5);
    EXPECT_EQ(model.Received, "3E");
}

TEST_F(DLPTest, TheChannelPageOffersTheRowsOfItsMode)
{
    auto bench = Bench("TDLP_IO8");
    auto& device = bench->DeviceAs<TDLPModule>();
    TPin& channel = *device.Ports[0]->Pins[2];
    TFormHook hook({[&](TModalForm& form) {
        auto& page = static_cast<TDefault_Dlg&>(form);
        const auto combo = [&](std::size_t row) {
            return static_cast<TComboPropEditor*>(page.Props->Rows[row]->Editor)->Combo;
        };
        EXPECT_FALSE(combo(1)->isEnabled());   // direction only for digital
        EXPECT_FALSE(combo(2)->isEnabled());
        combo(0)->setCurrentIndex(DLPDigital);
        EXPECT_TRUE(combo(1)->isEnabled());
        EXPECT_FALSE(combo(2)->isEnabled());
        combo(1)->setCurrentIndex(1);
        QTest::mouseClick(page.OKBtn, Qt::LeftButton);
    }});
    ASSERT_TRUE(device.ConfigureChannel(channel));
    EXPECT_EQ(channel.ChannelMode, DLPDigital);
    EXPECT_EQ(channel.Direction, PinHardwareOutput);
    bench->Settings(TDriverBench::Ok);
    EXPECT_EQ(device.InputCount, 1);   // the output moved into the component's inputs
    EXPECT_TRUE(bench->RecordReadsBack());
}

} // namespace

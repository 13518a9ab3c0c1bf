// The Mardo channel model against a module model that keeps a channel table:
// the texts of modes, values, sources and pins, every command's frame and
// what the module did with it, over the network on 127.0.0.x and on a COM
// port served through a pty, and replies that break off.
#include "drivers/vendors/quorin/Mardo.h"
#include "drivers/vendors/quorin/MardoModel.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProgressBar>

#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace {

// What a Mardo link receives is the module's bytes, never a string.
static_assert(std::is_same_v<decltype(std::declval<TMardoLink&>().Receive()), TDeviceBytes>);

class MardoModelTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        LanguageIndex = 1;
        // The pauses are recorded, not waited: the replies are awaited by the links.
        mardo_.Pause = [this](Integer ms) { pauses_.push_back(ms); };
        mardo_.ComReadTimeoutMs = 3000;
        mardo_.UdpReadTimeoutMs = 3000;
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        LanguageIndex = 0;
        RavlinNetTest::TearDown();
    }
    void UseNetwork(const char* address)
    {
        mardo_.Udp = &link_.To(address, port_);
    }

    TMardo mardo_;
    TRavlinLink link_;
    std::vector<Integer> pauses_;
};

struct TTextCase {
    const char* Name;
    Integer Language;
    AnsiString Text;
    AnsiString Expected;
};

TEST_F(MardoModelTest, TextsOfModesValuesSourcesAndPins)
{
    const auto texts = [](Integer language, auto make) {
        LanguageIndex = language;
        return make();
    };
    const TTextCase cases[] = {
        {"AdcNotOnB0", 1, texts(1, [] { return TMardo::ModeText(1, 1, true); }), "-"},
        {"AdcOnC0", 1, texts(1, [] { return TMardo::ModeText(7, 1, true); }), "ADC INPUT"},
        {"ServoOnD2Short", 1, texts(1, [] { return TMardo::ModeText(13, 6, false); }), "SERVO OUTPUT"},
        {"ServoOnD2Long", 1, texts(1, [] { return TMardo::ModeText(13, 6, true); }),
         "SERVO OUTPUT (PWM 50Hz; 1...2ms)"},
        {"ServoNotOnC5", 1, texts(1, [] { return TMardo::ModeText(12, 22, true); }), "-"},
        {"AnyChannel", 0, texts(0, [] { return TMardo::ModeText(0, 13, false); }), "SERVO RAMPE AUFWÄRTS"_ansi},
        {"GermanShortTrimmed", 0, texts(0, [] { return TMardo::ModeText(3, 5, false); }), "PWM AUSGANG"},
        {"AfterTheLastMode", 1, texts(1, [] { return TMardo::ModeText(0, 23, true); }), ""},
        {"BlinkTenths", 1, TMardo::ValueText(7, 5), "T=1.0 s"},
        {"BlinkSeconds", 1, TMardo::ValueText(8, 3), "T=6.0 s"},
        {"PulseTenths", 1, TMardo::ValueText(9, 25), "TH=2.5 s"},
        {"PulseSeconds", 1, TMardo::ValueText(10, 255), "TH=255.0 s"},
        {"SweepFromZero", 1, TMardo::ValueText(12, 0), "D=1.0 s"},
        {"BlinkOff", 1, TMardo::ValueText(7, 0), "---"},
        {"Adc", 1, TMardo::ValueText(1, 200), "MSB=200"},
        {"DigitalHigh", 1, TMardo::ValueText(3, 9), "HIGH"},
        {"DigitalLow", 1, TMardo::ValueText(4, 0), "LOW"},
        {"Servo", 1, TMardo::ValueText(6, 17), "POS=17"},
        {"Disabled", 1, TMardo::ValueText(0, 17), ""},
        {"UnknownMode", 1, TMardo::ValueText(23, 1), ""},
        {"PulseFallingEnglish", 1, texts(1, [] { return TMardo::SourceText(9, 2); }), "B1 falling"},
        {"RampFallingGerman", 0, texts(0, [] { return TMardo::SourceText(21, 6); }), "B5 fallend"},
        {"RampFrench", 2, texts(2, [] { return TMardo::SourceText(11, 1); }), "B0"},
        {"PwmFromAdc", 1, TMardo::SourceText(5, 6), "ADC5 (C5)"},
        {"Software", 1, TMardo::SourceText(6, 0), "Software"},
        {"SweepHasNoSource", 1, TMardo::SourceText(12, 1), ""},
        {"BeyondTheInputs", 1, TMardo::SourceText(5, 7), ""},
        {"PinB0", 1, TMardo::PinName(1), "B0"},
        {"PinC5", 1, TMardo::PinName(12), "C5"},
        {"PinD2", 1, TMardo::PinName(13), "D2"},
        {"PinD7", 1, TMardo::PinName(18), "D7"},
        {"NoPin", 1, TMardo::PinName(19), ""},
    };
    for (const TTextCase& c : cases)
        EXPECT_EQ(c.Text, c.Expected) << c.Name;

    // Iterating a channel's modes ends at the first empty text.
    LanguageIndex = 1;
    Integer count = 0;
    while (!TMardo::ModeText(1, count, false).empty())
        ++count;
    EXPECT_EQ(count, MardoModeCount);

    // Times with the system's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(TMardo::ValueText(7, 5), "T=1,0 s");
}

// A command, its request as it went out, what the module logged and the
// pauses around it.
struct TCommandCase {
    const char* Name;
    std::function<void(TMardo&)> Run;
    std::string Logged;
    std::vector<Integer> Pauses;
};

// Runs the commands against a module whose table is set beforehand and checks
// what the model and the module hold afterwards.
void RunCommands(TMardo& mardo, TMardoModelBase& model, std::vector<Integer>& pauses)
{
    model.With([](TMardoChannels& c, auto&) {
        for (std::size_t k = 0; k < 18; ++k) {
            c.Modes[k] = static_cast<unsigned char>(k % 5);
            c.Values[k] = static_cast<unsigned char>(100 + k);
            c.Sources[k] = static_cast<unsigned char>(k % 7);
        }
        c.Names[9] = "PUMP";
        c.Vref = 3;
        return 0;
    });
    const TCommandCase cases[] = {
        {"ReadModes", [](TMardo& m) { m.ReadModes(); }, "E 0", {100}},
        {"ReadValues", [](TMardo& m) { m.ReadValues(); }, "T 0", {100}},
        {"ReadSources", [](TMardo& m) { m.ReadSources(); }, "G 0", {100}},
        {"ReadName", [](TMardo& m) { m.ReadName(10); }, "O 10", {100}},
        {"ReadVref", [](TMardo& m) { m.ReadVref(); }, "W 0", {100}},
        {"WriteModes", [](TMardo& m) { m.Modes[9] = 9; m.WriteModes(10); }, "D 10", {100}},
        {"WriteValues", [](TMardo& m) { m.Values[0] = 77; m.WriteValues(1); }, "S 1", {100}},
        {"WriteSources", [](TMardo& m) { m.Sources[17] = 6; m.WriteSources(18); }, "F 18", {100}},
        {"WriteName", [](TMardo& m) { m.SetName(3, "A NAME OF 22 CHARS"); m.WriteName(3); }, "N 3 A NAME OF 22 CHAR",
         {100}},
        {"WriteVref", [](TMardo& m) { m.Vref = 2; m.WriteVref(); }, "V 3", {100}},
        {"SaveAndExit", [](TMardo& m) { m.SaveAndExit(); }, "Y 0", {100, 2000}},
        {"ExitWithoutSave", [](TMardo& m) { m.ExitWithoutSave(); }, "X 0", {100, 500}},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        pauses.clear();
        c.Run(mardo);
        EXPECT_FALSE(mardo.NoResponse);
        EXPECT_EQ(model.Log().back(), c.Logged);
        EXPECT_EQ(pauses, c.Pauses);
    }
    const TMardoChannels module = model.Channels();
    EXPECT_EQ(module.Log.size(), std::size(cases));
    // The model's table as read and written.
    EXPECT_EQ(mardo.Modes[9], 9);
    EXPECT_EQ(mardo.Modes[4], 4);
    EXPECT_EQ(module.Modes[9], 9);
    EXPECT_EQ(module.Modes[4], 4);   // all 18 mode bytes went with "D"
    EXPECT_EQ(module.Written[0], 77);
    EXPECT_EQ(module.Written[1], 101);
    EXPECT_EQ(mardo.Values[0], 100);   // the module reports its own values
    EXPECT_EQ(module.Sources[17], 6);
    EXPECT_EQ(mardo.Sources[6], 6);
    EXPECT_EQ(mardo.Name(10), "PUMP");
    EXPECT_EQ(module.Names[2], "A NAME OF 22 CHAR");
    EXPECT_EQ(mardo.Name(3), "A NAME OF 22 CHAR");
    // The internal reference goes out as 3 and stays 3 in the table; read
    // back, the module's 3 is the table's 2.
    EXPECT_EQ(module.Vref, 3);
    EXPECT_EQ(mardo.Vref, 3);
    mardo.ReadVref();
    EXPECT_EQ(mardo.Vref, 2);
}

TEST_F(MardoModelTest, EveryCommandOverTheNetwork)
{
    TMardoNetModel model("127.0.0.80", port_);
    ASSERT_TRUE(model.Module.Bound());
    UseNetwork("127.0.0.80");
    RunCommands(mardo_, model, pauses_);
    // Each frame inside a data frame of 20 bytes expecting 20.
    const std::string request = model.Module.Requests().front();
    EXPECT_EQ(request.substr(0, 6), "TXDATA");
    EXPECT_EQ(request.size(), 6u + 20u + 2u);
    EXPECT_EQ(request[6 + 20], 20);
}

// The module keeps a name as 17 single bytes: a name goes whole up to 17
// characters, each letter beyond Windows-1252 as '?', never a mark of the
// program's texts; what the module holds reads back byte for byte, each
// byte one character.
TEST_F(MardoModelTest, ANameReachesTheModuleOneByteACharacter)
{
    TMardoNetModel model("127.0.0.80", port_);
    ASSERT_TRUE(model.Module.Bound());
    UseNetwork("127.0.0.80");
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    const struct {
        const char* Typed;
        AnsiString Module;
    } cases[] = {
        {"Напряжение входа 1"_utf8, "?????????? ????? "},
        {"Привет мир"_utf8, "?????? ???"},
        {"Motor 😀😀😀"_utf8, "Motor ???"},
        {"Gr\u00FC\u00DFe"_utf8, "Gr\xFC\xDF" "e"},
        {"A NAME OF 22 CHARS", "A NAME OF 22 CHAR"},
    };
    for (const auto& c : cases) {
        mardo_.SetName(2, typed(c.Typed));
        mardo_.WriteName(2);
        mardo_.SetName(2, "");
        mardo_.ReadName(2);
        EXPECT_EQ(model.Channels().Names[1], c.Module) << c.Typed;
        EXPECT_EQ(mardo_.Name(2), c.Module) << c.Typed;
    }
    // A byte 0x81 a device sent is that byte in the module and reads back
    // as the same character.
    mardo_.SetName(2, typed("Z\u0081hler"_utf8));
    mardo_.WriteName(2);
    mardo_.SetName(2, "");
    mardo_.ReadName(2);
    EXPECT_EQ(model.Channels().Names[1], "Z\x81hler");
    EXPECT_EQ(AnsiToQString(mardo_.Name(2)), QString::fromUtf8("Z\u0081hler"_utf8));
    // The name written as typed comes back as typed, whatever its bytes
    // would spell in the program's own form.
    const struct {
        const char* Typed;
        std::string Module;
    } asBytes[] = {
        {"Kessel \u0081" "041F"_utf8, "Kessel \x81" "041F"},
        {"\u0081\u00D0\u2013 1"_utf8, HexBytes("81 D0 96") + " 1"},
        {"Halle \u0081\u00C4\u203A"_utf8, HexBytes("48 61 6C 6C 65 20 81 C4 9B")},
    };
    for (const auto& b : asBytes) {
        mardo_.SetName(5, typed(b.Typed));
        mardo_.WriteName(5);
        mardo_.SetName(5, "");
        mardo_.ReadName(5);
        EXPECT_EQ(model.Channels().Names[4], b.Module) << b.Typed;
        EXPECT_EQ(AnsiToQString(mardo_.Name(5)), QString::fromUtf8(b.Typed));
    }
}

TEST_F(MardoModelTest, EveryCommandOnAComPort)
{
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    TMardoSerialModel model(pty.Device);
    TComTransport line(3);
    line.SetLine({.Baud = 11});
    ASSERT_TRUE(line.Open());
    mardo_.Comm = &line;
    mardo_.Udp = &link_.To("127.0.0.1", port_);   // the COM port wins
    RunCommands(mardo_, model, pauses_);
    mardo_.Comm = nullptr;
}

TEST_F(MardoModelTest, AChangeOnC3GoesOutWithItsChannelAndAllModes)
{
    TMardo mardo;
    for (std::size_t k = 0; k < MardoChannels; ++k)
        mardo.Modes[k] = Byte(k + 1);
    const TMardoFrame frame = mardo.Request(TMardoCommand::WriteModes, 10);
    EXPECT_EQ(frame.Bytes[0], 'D');
    EXPECT_EQ(frame.Bytes[1], 10);
    for (std::size_t k = 0; k < MardoChannels; ++k)
        EXPECT_EQ(frame.Data()[k], k + 1);
    // A request without data carries zero bytes.
    const TMardoFrame read = mardo.Request(TMardoCommand::ReadModes, 0);
    EXPECT_EQ(std::string(read.View()), std::string("E") + std::string(19, '\0'));
}

TEST_F(MardoModelTest, WithoutTransportNothingIsSentAndNoResponseIsSet)
{
    TMardo mardo;
    mardo.Pause = [this](Integer ms) { pauses_.push_back(ms); };
    mardo.ReadModes();
    EXPECT_TRUE(mardo.NoResponse);
    EXPECT_EQ(mardo.Modes, TMardo::TChannelBytes{});
    EXPECT_TRUE(pauses_.empty());
    // Save and exit leaves no failure behind.
    mardo.SaveAndExit();
    EXPECT_FALSE(mardo.NoResponse);
}

// A reply that is missing or breaks off leaves the table as it was: the next
// single-channel change sends the module its own modes back, not zeros.
TEST_F(MardoModelTest, AMissingOrShortReplyKeepsTheTables)
{
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    TMardoSerialModel serial(pty.Device);
    TComTransport line(3);
    ASSERT_TRUE(line.Open());
    TMardoNetModel net("127.0.0.81", port_);
    ASSERT_TRUE(net.Module.Bound());
    struct TRig {
        const char* Name;
        TMardoModelBase& Model;
        bool Com;
    };
    for (const TRig& rig : {TRig{"Com", serial, true}, TRig{"Network", net, false}}) {
        SCOPED_TRACE(rig.Name);
        TMardo mardo;
        mardo.Pause = [](Integer) {};
        mardo.ComReadTimeoutMs = 300;
        mardo.UdpReadTimeoutMs = 300;
        mardo.Udp = &link_.To("127.0.0.81", port_);
        mardo.Comm = rig.Com ? &line : nullptr;
        rig.Model.With([](TMardoChannels& c, auto& scripted) {
            c.Modes.fill(4);
            scripted = {"", std::string("E\0\4\4\4", 5)};
            return 0;
        });
        mardo.Modes.fill(4);   // as read before
        mardo.ReadModes();   // silence
        EXPECT_TRUE(mardo.NoResponse);
        mardo.ReadModes();   // five bytes
        EXPECT_TRUE(mardo.NoResponse);
        EXPECT_EQ(mardo.Modes[17], 4);
        mardo.Modes[2] = 5;
        mardo.WriteModes(3);
        EXPECT_FALSE(mardo.NoResponse);
        const TMardoChannels module = rig.Model.Channels();
        EXPECT_EQ(module.Modes[0], 4);
        EXPECT_EQ(module.Modes[2], 5);
        EXPECT_EQ(module.Modes[17], 4);
        EXPECT_EQ(mardo.Modes[17], 4);
        mardo.Comm = nullptr;
    }
}

TEST_F(MardoModelTest, AllNamesAreReadWithTheProgressBarMoving)
{
    TMardoNetModel model("127.0.0.82", port_);
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TMardoChannels& c, auto&) {
        for (std::size_t k = 0; k < 18; ++k)
            c.Names[k] = "N" + std::to_string(k + 1);
        return 0;
    });
    UseNetwork("127.0.0.82");
    QProgressBar bar;
    std::vector<int> positions;
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) { positions.push_back(value); });
    MardoProgressBar = &bar;
    mardo_.ReadAllNames();
    MardoProgressBar = nullptr;
    EXPECT_EQ(positions,
              (std::vector<int>{6, 12, 18, 24, 29, 35, 41, 47, 53, 59, 65, 71, 76, 82, 88, 94, 100, 0}));
    for (Integer k = 1; k <= 18; ++k)
        EXPECT_EQ(mardo_.Name(k), "N" + std::to_string(k));
    const auto log = model.Log();
    ASSERT_EQ(log.size(), 18u);
    EXPECT_EQ(log.front(), "O 1");
    EXPECT_EQ(log.back(), "O 18");
}

} // namespace

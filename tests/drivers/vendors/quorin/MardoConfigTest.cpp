// The Mardo configuration dialog, offscreen, driven by object name against a
// module model on 127.0.0.x or on a pty: connecting, the grid, one frame per
// change, the live refresh on the program's clock, no answer, leaving with
// and without saving, the language, the recent file, and a module of another
// type that never gets the dialog's frames.
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/MardoModel.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Clock.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class MardoConfigTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        LanguageIndex = 1;
    }
    void TearDown() override
    {
        LanguageIndex = 0;
        RavlinNetTest::TearDown();
    }

    template <class W>
    static W& Child(TMardoConfigForm& form, const char* name)
    {
        W* widget = form.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }
    // A choice as the user makes it.
    static void Choose(TMardoConfigForm& form, const char* combo, int index)
    {
        auto& box = Child<QComboBox>(form, combo);
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
    static QStringList Items(TMardoConfigForm& form, const char* combo)
    {
        QStringList items;
        auto& box = Child<QComboBox>(form, combo);
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return items;
    }
    static QString Cell(TMardoConfigForm& form, int row, int column)
    {
        return Child<QTableWidget>(form, "sGrid").item(row, column)->text();
    }
    // The dialog on the network model: the first tick probes and reads it.
    void Connect(TMardoConfigForm& form, const char* address)
    {
        Child<QLineEdit>(form, "IP_Edit").setText(address);
        Child<QLineEdit>(form, "Port_Edit").setText(QString::number(port_));
        form.Timer1Timer();
    }
    // What the module logged since `from`.
    static std::vector<std::string> Since(TMardoModelBase& model, std::size_t from)
    {
        const auto log = model.Log();
        return {log.begin() + std::ptrdiff_t(std::min(from, log.size())), log.end()};
    }
    static void Preset(TMardoModelBase& model)
    {
        model.With([](TMardoChannels& c, auto&) {
            c.Modes[0] = 4;     // B0 output
            c.Modes[7] = 2;     // C1 input
            c.Modes[14] = 6;    // D4 servo
            c.Values[14] = 90;
            c.Names[14] = "ARM";
            c.Vref = 1;
            return 0;
        });
    }

    TFakeClock clock_{1'000'000'000};
    TScopedClock clockScope_{clock_};
};

TEST_F(MardoConfigTest, ConnectsOverTheNetworkAndShowsTheGrid)
{
    TMardoNetModel model("127.0.0.90", port_);
    ASSERT_TRUE(model.Module.Bound());
    Preset(model);
    TMardoConfigForm form;
    EXPECT_NE(MardoDialogModel, nullptr);
    auto& grid = Child<QTableWidget>(form, "sGrid");
    EXPECT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.rowCount(), 19);
    Connect(form, "127.0.0.90");
    auto log = model.Log();
    ASSERT_EQ(log.size(), 20u);   // the names, the reference, then the values
    EXPECT_EQ(log[0], "O 1");
    EXPECT_EQ(log[18], "W 0");
    EXPECT_EQ(log[19], "T 0");
    EXPECT_EQ(Child<QComboBox>(form, "VrefCombo").currentIndex(), 1);
    EXPECT_TRUE(Child<QLabel>(form, "NoResponseLabel").isHidden());
    EXPECT_TRUE(Child<QPushButton>(form, "SaveExitBtn").isEnabled());
    const QStringList headers = {"ID", "I/O", "MODE", "VALUE", "TRIGGER", "NAME"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(Cell(form, 0, column), headers[column]);
    EXPECT_EQ(Cell(form, 15, 0), "D4");
    EXPECT_EQ(Cell(form, 15, 5), "ARM");
    // The modes come with the next channel choice; the values with every tick.
    Choose(form, "ChannelCombo", 14);
    EXPECT_EQ(Cell(form, 1, 1), "OUT");
    EXPECT_EQ(Cell(form, 8, 1), "IN");
    EXPECT_EQ(Since(model, 20), (std::vector<std::string>{"E 0", "T 0", "G 0"}));
    EXPECT_EQ(Cell(form, 15, 2), "SERVO OUTPUT");
    EXPECT_EQ(Cell(form, 15, 3), "POS=90");
    EXPECT_EQ(grid.currentRow(), 15);
}

TEST_F(MardoConfigTest, ConnectsOnAComPort)
{
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{4, pty.PortName()}});
    TMardoSerialModel model(pty.Device);
    Preset(model);
    TMardoConfigForm form;
    MardoDialogModel->ComReadTimeoutMs = 2000;
    Child<QComboBox>(form, "ComCombo").setCurrentIndex(4);
    Child<QRadioButton>(form, "rbUSB").click();
    ASSERT_NE(form.Comm(), nullptr);
    EXPECT_TRUE(form.Comm()->IsOpen());
    EXPECT_FALSE(Child<QLineEdit>(form, "IP_Edit").isEnabled());
    EXPECT_EQ(model.Log().size(), 19u);
    EXPECT_EQ(Cell(form, 15, 5), "ARM");
    form.Timer1Timer();
    EXPECT_EQ(model.Log().back(), "T 0");
    // Back to the network: the port is closed and freed.
    Child<QRadioButton>(form, "rbNET").click();
    EXPECT_EQ(form.Comm(), nullptr);
    EXPECT_TRUE(Child<QLineEdit>(form, "IP_Edit").isEnabled());
}

// Each edit is one frame; the choices follow the channel and its mode.
TEST_F(MardoConfigTest, EditsGoOutOneFrameEach)
{
    TMardoNetModel model("127.0.0.91", port_);
    ASSERT_TRUE(model.Module.Bound());
    Preset(model);
    TMardoConfigForm form;
    Connect(form, "127.0.0.91");

    // B0 cannot run the ADC or the servo modes; choosing one writes mode 0.
    Choose(form, "ChannelCombo", 0);
    const QStringList modes = Items(form, "ModeCombo");
    ASSERT_EQ(modes.size(), 23);
    EXPECT_EQ(modes[1], "-");
    EXPECT_EQ(modes[6], "-");
    EXPECT_EQ(modes[4], "DIGITAL OUTPUT (5V LOGIC)");
    EXPECT_EQ(Items(form, "ParamCombo"), (QStringList{"LOW", "HIGH"}));
    std::size_t from = model.Log().size();
    Choose(form, "ModeCombo", 6);
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"D 1"}));
    EXPECT_EQ(model.Channels().Modes[0], 0);
    EXPECT_EQ(model.Channels().Modes[14], 6);   // all modes went along, unchanged

    // D4 in servo mode: positions and sources; with ADC2 the value box goes at the next tick.
    Choose(form, "ChannelCombo", 14);
    const QStringList values = Items(form, "ParamCombo");
    ASSERT_EQ(values.size(), 256);
    EXPECT_EQ(values.front(), "POS=0");
    EXPECT_EQ(values.back(), "POS=255");
    EXPECT_EQ(Child<QComboBox>(form, "ParamCombo").currentIndex(), 90);
    EXPECT_EQ(Items(form, "SourceCombo"), (QStringList{"Software", "ADC0 (C0)", "ADC1 (C1)", "ADC2 (C2)", "ADC3 (C3)",
                                                       "ADC4 (C4)", "ADC5 (C5)"}));
    from = model.Log().size();
    Choose(form, "SourceCombo", 3);
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"F 15"}));
    EXPECT_EQ(model.Channels().Sources[14], 3);
    EXPECT_FALSE(Child<QComboBox>(form, "ParamCombo").isHidden());
    form.Timer1Timer();
    EXPECT_TRUE(Child<QComboBox>(form, "ParamCombo").isHidden());
    from = model.Log().size();
    Choose(form, "ParamCombo", 200);
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"S 15"}));
    EXPECT_EQ(model.Channels().Written[14], 200);

    // C1 as an output offers LOW and HIGH; as an input no value and "IN".
    Choose(form, "ChannelCombo", 7);
    Choose(form, "ModeCombo", 4);
    EXPECT_EQ(Items(form, "ParamCombo"), (QStringList{"LOW", "HIGH"}));
    EXPECT_TRUE(Child<QComboBox>(form, "SourceCombo").isHidden());
    Choose(form, "ModeCombo", 2);
    EXPECT_TRUE(Child<QComboBox>(form, "ParamCombo").isHidden());
    EXPECT_EQ(Cell(form, 8, 1), "IN");

    // Enter in the name box sends a new name once, an unchanged one never.
    auto& name = Child<QComboBox>(form, "NameCombo");
    EXPECT_EQ(Items(form, "NameCombo"), (QStringList{"C1", "DIGITAL INPUT", "C1: DIGITAL INPUT"}));
    from = model.Log().size();
    const auto enter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(name.lineEdit(), &press);
    };
    enter();
    EXPECT_EQ(Since(model, from), std::vector<std::string>{});
    name.setEditText("FLOW SENSOR OF TANK 2");
    enter();
    enter();
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"N 8 FLOW SENSOR OF TA"}));
    form.Timer1Timer();
    EXPECT_EQ(Cell(form, 8, 5), "FLOW SENSOR OF TA");

    // The reference of all ADC channels, internal going out as 3.
    from = model.Log().size();
    Choose(form, "VrefCombo", 2);
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"V 3"}));
}

// The module keeps a name as 17 single bytes: a typed name goes out as its
// first 17 characters, each letter the module cannot hold as '?', and the
// box and the grid then show what the module holds.
TEST_F(MardoConfigTest, ATypedNameGoesOutAsSeventeenCharactersOfOneByteEach)
{
    TMardoNetModel model("127.0.0.93", port_);
    ASSERT_TRUE(model.Module.Bound());
    TMardoConfigForm form;
    form.show();
    Connect(form, "127.0.0.93");
    Choose(form, "ChannelCombo", 2);
    auto& name = Child<QComboBox>(form, "NameCombo");
    struct TTypedName {
        const char* Typed;   // UTF-8
        std::string Module;
    };
    std::vector<TTypedName> cases = {
        {"\u010Cerpadlo sklep 12", "?erpadlo sklep 12"},
        {"\u0422\u0435\u043C\u043F\u0435\u0440\u0430\u0442\u0443\u0440\u0430", std::string(11, '?')},
        {"\u0398\u03B5\u03C1\u03BC\u03BF\u03BA\u03C1\u03B1\u03C3\u03AF\u03B1", std::string(11, '?')},
        {"Gr\u00FC\u00DFe Halle 1 links", "Gr\xFC\xDF" "e Halle 1 lin"},
        // 17 characters, one of them beyond the 16-bit plane (two UTF-16 units).
        {"Pumpe \U0001F600 Keller 12", "Pumpe ? Keller 12"},
    };
    // Every script: what a receiver of single bytes gets, its first 17.
    for (const TSweepText& script : SweepTexts)
        cases.push_back({script.Utf8, script.Bytes.substr(0, 17)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Module);
        name.lineEdit()->selectAll();
        // Letters as a keyboard of the script sends them, one key each.
        for (const char32_t letter : QString::fromUtf8(c.Typed).toUcs4()) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&letter, 1));
            QApplication::sendEvent(name.lineEdit(), &key);
        }
        QTest::keyClick(name.lineEdit(), Qt::Key_Return);
        EXPECT_EQ(model.Channels().Names[2], c.Module);
        const QString held = AnsiToQString(AnsiFromDeviceBytes(c.Module));
        EXPECT_EQ(name.currentText(), held);
        EXPECT_EQ(Cell(form, 3, 5), held);
    }
}

// The grid is refreshed every 2 s on the program's clock, and never while
// an edit waits for its reply.
TEST_F(MardoConfigTest, TheRefreshFollowsTheClockAndNeverOverlapsAnEdit)
{
    TMardoNetModel model("127.0.0.92", port_);
    ASSERT_TRUE(model.Module.Bound());
    Preset(model);
    TMardoConfigForm form;
    Connect(form, "127.0.0.92");
    Choose(form, "ChannelCombo", 14);
    form.Timer1.SetEnabled(true);
    const auto ticks = [&] {
        std::size_t n = 0;
        for (const std::string& line : model.Log())
            n += line == "T 0";
        return n;
    };
    const std::size_t before = ticks();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 1000)
        QApplication::processEvents();
    EXPECT_EQ(ticks(), before);   // the clock stood still
    clock_.AdvanceMs(2000);
    waited.restart();
    while (ticks() == before && waited.elapsed() < 5000)
        QApplication::processEvents();
    EXPECT_EQ(ticks(), before + 1);

    // A period passes while the edit waits: that tick is left out.
    clock_.AdvanceMs(2000);
    const std::size_t from = model.Log().size();
    Choose(form, "ParamCombo", 10);
    EXPECT_EQ(Since(model, from), (std::vector<std::string>{"S 15"}));
    form.Timer1.SetEnabled(false);
}

TEST_F(MardoConfigTest, NoResponseEmptiesTheGridAndDisablesEditing)
{
    TMardoNetModel model("127.0.0.93", port_);
    ASSERT_TRUE(model.Module.Bound());
    Preset(model);
    TMardoConfigForm form;
    MardoDialogModel->UdpReadTimeoutMs = 200;
    Connect(form, "127.0.0.93");
    EXPECT_EQ(Cell(form, 15, 5), "ARM");
    model.With([](TMardoChannels&, auto& scripted) {
        scripted.assign(30, "");
        return 0;
    });
    form.Timer1Timer();
    EXPECT_FALSE(Child<QLabel>(form, "NoResponseLabel").isHidden());
    EXPECT_EQ(Child<QLabel>(form, "NoResponseLabel").text(), " NO RESPONSE! ");
    EXPECT_EQ(Cell(form, 15, 0), "D4");
    EXPECT_EQ(Cell(form, 15, 5), "");
    for (const char* name : {"ChannelCombo", "ModeCombo", "ParamCombo", "SourceCombo", "NameCombo"})
        EXPECT_FALSE(Child<QComboBox>(form, name).isEnabled()) << name;
    EXPECT_FALSE(Child<QPushButton>(form, "SaveExitBtn").isEnabled());
    EXPECT_FALSE(Child<QTableWidget>(form, "sGrid").isEnabled());
    // The failures are counted; the eleventh probes the module again.
    for (int i = 0; i < 10; ++i)
        form.Timer1Timer();
    EXPECT_EQ(form.FailedTicks(), 10);
    form.Timer1Timer();
    EXPECT_EQ(form.FailedTicks(), 0);
    EXPECT_EQ(form.Module(), nullptr);
}

TEST_F(MardoConfigTest, LeavingWithAndWithoutSaving)
{
    TMardoNetModel model("127.0.0.94", port_);
    ASSERT_TRUE(model.Module.Bound());
    struct TLeaveCase {
        const char* Button;
        std::string Logged;
        Integer Result;
    };
    for (const TLeaveCase& c : {TLeaveCase{"SaveExitBtn", "Y 0", mrOk}, TLeaveCase{"ExitBtn", "X 0", mrCancel}}) {
        SCOPED_TRACE(c.Button);
        TMardoConfigForm form;
        Integer result = -1;
        TFormHook hook({[&](TModalForm& shown) {
            Connect(form, "127.0.0.94");
            EXPECT_TRUE(form.Timer1.Enabled());
            Child<QPushButton>(static_cast<TMardoConfigForm&>(shown), c.Button).click();
        }});
        result = form.ShowModal();
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(model.Log().back(), c.Logged);
        // Closed: no timer runs and no port or socket stays open.
        EXPECT_FALSE(form.Timer1.Enabled());
        EXPECT_EQ(form.Comm(), nullptr);
        EXPECT_FALSE(form.Link.IsOpen());
    }
}

TEST_F(MardoConfigTest, TheLanguageButtonNamesTheOtherLanguage)
{
    TMardoConfigForm form;
    auto& button = Child<QPushButton>(form, "SpracheBtn");
    EXPECT_EQ(button.text(), "DE");
    EXPECT_EQ(Child<QLabel>(form, "Label1").text(), "CHANNEL CONFIGURATION");
    button.click();
    EXPECT_EQ(LanguageIndex, 0);
    EXPECT_EQ(button.text(), "UK");
    EXPECT_EQ(Child<QLabel>(form, "Label1").text(), "KANAL-KONFIGURATION");
    EXPECT_EQ(Child<QLabel>(form, "NoResponseLabel").text(), " KEINE VERBINDUNG ");
    EXPECT_EQ(Child<QPushButton>(form, "ExitBtn").text(), "&Abbrechen");
    EXPECT_EQ(Cell(form, 0, 2), "MODUS");
    EXPECT_EQ(Cell(form, 0, 3), "WERT");
    button.click();
    EXPECT_EQ(LanguageIndex, 1);
    EXPECT_EQ(button.text(), "DE");
    EXPECT_EQ(Cell(form, 0, 2), "MODE");
}

// A module of another type at a new address never gets the dialog's frames.
TEST_F(MardoConfigTest, AModuleOfAnotherTypeIsLeftAlone)
{
    TMardoNetModel mardo("127.0.0.95", port_);
    // A Garlo, and a type byte of 85h: the whole byte must read 5.
    TMardoNetModel garlo("127.0.0.96", port_, rmtDigitalIO);
    TMardoNetModel marked("127.0.0.97", port_, 0x80 | rmtPwmServo);
    ASSERT_TRUE(mardo.Module.Bound() && garlo.Module.Bound() && marked.Module.Bound());
    for (TMardoNetModel* other : {&garlo, &marked}) {
        TMardoConfigForm form;
        MardoDialogModel->UdpReadTimeoutMs = 200;
        Connect(form, "127.0.0.95");
        ASSERT_EQ(MardoDialogModel->Udp, form.Link.Get());
        Connect(form, other == &garlo ? "127.0.0.96" : "127.0.0.97");
        EXPECT_EQ(MardoDialogModel->Udp, nullptr);
        form.Timer1Timer();
        Choose(form, "ChannelCombo", 3);
        Choose(form, "ModeCombo", 4);
        for (const std::string& request : other->Module.Requests())
            EXPECT_NE(request.substr(0, 6), "TXDATA");
        EXPECT_TRUE(other->Log().empty());
    }
}

TEST_F(MardoConfigTest, TheRecentFileHoldsLanguageComAddressAndTransport)
{
    const TMardoRecent recent{0, 12, "10.0.0.9", "4000", true};
    const std::string bytes = WriteMardoRecent(recent);
    // Typed values, no header: 0, the language, the COM index, the texts, the radio.
    const std::string expected = std::string("\x02\x00\x02\x00\x02\x0C", 6) + "\x06\x08" "10.0.0.9" + "\x06\x04" "4000" +
                                 "\x09";
    EXPECT_EQ(bytes, expected);
    const auto back = ReadMardoRecent(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Host, "10.0.0.9");
    EXPECT_TRUE(back->UseCom);
    EXPECT_FALSE(ReadMardoRecent(bytes.substr(0, bytes.size() - 1)));

    QTemporaryDir dir;
    const AnsiString file = dir.path().toStdString() + "/Recent_Config.MARDO";
    std::ofstream(file, std::ios::binary) << bytes;
    TMardoConfigForm form;
    form.LoadRecentConfig(file);
    EXPECT_EQ(LanguageIndex, 0);
    EXPECT_EQ(Child<QPushButton>(form, "SpracheBtn").text(), "UK");
    EXPECT_EQ(Child<QComboBox>(form, "ComCombo").currentIndex(), 12);
    EXPECT_EQ(Child<QLineEdit>(form, "IP_Edit").text(), "10.0.0.9");
    EXPECT_TRUE(Child<QRadioButton>(form, "rbUSB").isChecked());
    form.SaveRecentConfig(file + "2");
    std::ifstream saved(file + "2", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), bytes);
    EXPECT_FALSE(TMardoConfigForm::IsStandalone());
}

// The dialog and the tool (the same form) with a module connected and
// without an answer, in German and English.
TEST_F(MardoConfigTest, DialogToLookAt)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    TMardoNetModel model("127.0.0.97", port_);
    ASSERT_TRUE(model.Module.Bound());
    Preset(model);
    for (const Integer language : {0, 1}) {
        LanguageIndex = language;
        TMardoConfigForm form;
        MardoDialogModel->UdpReadTimeoutMs = 200;
        TFormHook hook({[&](TModalForm&) {
            Connect(form, "127.0.0.97");
            Choose(form, "ChannelCombo", 14);
            QCoreApplication::processEvents();
            form.grab().save(look + "/MardoConfigForm-connected-" + QString::number(language) + ".png");
            model.With([](TMardoChannels&, auto& scripted) {
                scripted.assign(1, "");
                return 0;
            });
            form.Timer1Timer();
            QCoreApplication::processEvents();
            form.grab().save(look + "/MardoConfigForm-noResponse-" + QString::number(language) + ".png");
            form.done(mrCancel);
        }});
        form.ShowModal();
    }
}

} // namespace

// The Kalvo configuration dialog: what each channel shows, the defaults a
// chosen mode brings, the labels of limits and ranges, the reference rules,
// the files with and without trailer, the language switch, the upload over
// a port of its own, and the serial device's "Konfiguration" row.
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/KalvoModel.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/SystemLocale.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <limits>

namespace {

class KalvoFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        SetProgramFolder(folder_.path().toStdString() + "/");
        LanguageIndex = 0;
    }
    void TearDown() override
    {
        SetModuleSleep(nullptr);
        SetProgramFolder("");
        ResetGlobals();
    }
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static void Choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static AnsiString Text(QLabel* label) { return QStringToAnsi(label->text()); }

    QTemporaryDir folder_;
};

// The name and unit edits keep whole letters up to their six and two
// characters, whatever script the user types in.
TEST_F(KalvoFormTest, NamesAndUnitsKeepWholeLetters)
{
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    TKalvoConfigForm form;
    Choose(form.channel_combo, 8);
    Choose(form.Mode_Combo, kmAdc);
    ASSERT_TRUE(form.Name_Edit->isEnabled());
    const struct {
        const char* Typed;
        const char* Name;
    } names[] = {
        {"Пт"_utf8, "Пт"_utf8}, {"Привет!"_utf8, "Привет"_utf8}, {"Ωμέγα 5"_utf8, "Ωμέγα "_utf8},
        {"😀😀😀😀"_utf8, "😀😀😀"_utf8},   // six UTF-16 units the edit holds
    };
    for (const auto& n : names) {
        Type(form.Name_Edit, n.Typed);
        EXPECT_EQ(form.Config.Channel(8).Name, typed(n.Name)) << n.Typed;
    }
    const struct {
        const char* Typed;
        const char* Unit;
    } units[] = {{"мВ"_utf8, "мВ"_utf8}, {"Ωm²"_utf8, "Ωm"_utf8}, {"°C"_utf8, "°C"_utf8}};
    for (const auto& u : units) {
        Type(form.SensUnit_Edit, u.Typed);
        EXPECT_EQ(form.Config.Channel(8).SensorUnit, typed(u.Unit)) << u.Typed;
    }
}

TEST_F(KalvoFormTest, ChannelsShowTheirGroupsAndModesBringTheirDefaults)
{
    TKalvoConfigForm form;
    Choose(form.channel_combo, 3);
    EXPECT_EQ(form.Mode_Combo->count(), 5);   // B channels: no converter
    Choose(form.channel_combo, 8);
    EXPECT_EQ(form.Mode_Combo->count(), 6);
    EXPECT_EQ(form.lbChannelSelect->currentRow(), 3);

    // C2 to the converter by hand: its defaults.
    Choose(form.Mode_Combo, kmAdc);
    const TChannelData& c2 = form.Config.Channel(8);
    EXPECT_EQ(c2.Name, "C2-ADC");
    EXPECT_EQ(c2.HighLimit, 4);
    EXPECT_EQ(c2.LowLimit, 1);
    EXPECT_EQ(c2.SensorUnit, "V");
    EXPECT_EQ(form.Name_Edit->text(), "C2-ADC");
    EXPECT_FALSE(form.VrefGroup->isHidden());

    Choose(form.channel_combo, 13);   // DIFF C0-C2
    EXPECT_FALSE(form.Mode_Combo->isEnabled());
    EXPECT_FALSE(form.Name_Edit->isEnabled());
    EXPECT_FALSE(form.LimitsGroup->isHidden());
    EXPECT_FALSE(form.SensorGroup->isHidden());
    EXPECT_FALSE(form.SensorGroup->isEnabled());
    EXPECT_TRUE(form.lbChannelSelect->selectedItems().isEmpty());

    // A mode from a file changes nothing else.
    TKalvoConfig loaded;
    loaded.Channel(9).Mode = kmAdc;
    loaded.Channel(9).Name = "Druck";
    loaded.Channel(9).HighLimit = 3;
    form.Config.Assign(loaded);
    form.lbChannelSelectClick(2);   // C3
    EXPECT_EQ(form.Channel(), 9);
    EXPECT_EQ(form.Name_Edit->text(), "Druck");
    EXPECT_EQ(form.High_Edit->text(), "3");
}

TEST_F(KalvoFormTest, LabelsSayWhatTheLimitsMeanAndTheReferenceFollowsItsSource)
{
    TKalvoConfigForm form;
    Choose(form.channel_combo, 6);
    Choose(form.Mode_Combo, kmAdc);
    Type(form.High_Edit, "2.5");
    EXPECT_EQ(Text(form.HighLimitLabel), "2.50 V = 0200h");
    Type(form.Low_Edit, "-1");
    EXPECT_EQ(Text(form.LowLimitLabel), "-1.00 V = FFFFFF33h");
    Type(form.Low_Edit, "none");
    EXPECT_EQ(form.Config.Channel(6).LowLimit, 1);   // as before its typing: the mode's default
    EXPECT_EQ(Text(form.HighRangeLabel), "5.00 V");

    Choose(form.VRefCombo, 1);
    EXPECT_FALSE(form.VrefSpin->isEnabled());
    EXPECT_EQ(form.VrefSpin->Value(), 1100);
    EXPECT_EQ(form.Config.Channel(6).VrefMillivolts, 1100);
    EXPECT_EQ(Text(form.HighRangeLabel), "1.10 V");
    Choose(form.VRefCombo, 2);
    EXPECT_TRUE(form.VrefSpin->isEnabled());
    EXPECT_EQ(form.Config.Channel(6).VrefMillivolts, 5000);

    Choose(form.channel_combo, 0);
    Choose(form.Mode_Combo, kmDS18B20);
    Type(form.Factor_Edit, "2");
    Type(form.Offset_Edit, "5");
    EXPECT_EQ(Text(form.HighRangeLabel), "255.00 °"_ansi);
    EXPECT_EQ(Text(form.LowRangeLabel), "-105.00 °"_ansi);
    // A text that is no number leaves the factor its typing began with.
    Type(form.Factor_Edit, "x");
    EXPECT_EQ(form.Config.Channel(0).Factor, 2);
}

// A number the channel cannot hold (a limit beyond a double, a factor or
// offset beyond a float) is no number of the field: the field keeps what it
// held before its typing (here the mode's defaults), as for any other text
// that is no number, never an infinity that the upload would send to the
// module. The reference typed beyond its
// 1..5500 mV is the nearest end of the range, as the spin shows it.
TEST_F(KalvoFormTest, NumbersBeyondTheirFieldAreNoNumbersOfIt)
{
    TKalvoConfigForm form;
    Choose(form.channel_combo, 6);
    Choose(form.Mode_Combo, kmAdc);
    const TChannelData& c6 = form.Config.Channel(6);
    const struct {
        QLineEdit* Edit;
        const char* Typed;
        std::function<double()> Held;
        double Expected;
    } rows[] = {
        {form.High_Edit, "1e400", [&] { return c6.HighLimit; }, c6.DefaultHighLimit()},
        {form.Low_Edit, "-1e400", [&] { return c6.LowLimit; }, c6.DefaultLowLimit()},
        {form.Factor_Edit, "1e39", [&] { return double(c6.Factor); }, 1},
        {form.Offset_Edit, "-1e39", [&] { return double(c6.Offset); }, 0},
        // A float holds 0 for it: no factor of 0.
        {form.Factor_Edit, "1e-50", [&] { return double(c6.Factor); }, 1},
        // A float rounds it down to its largest value.
        {form.Factor_Edit, "3.4028235e38", [&] { return double(c6.Factor); }, std::numeric_limits<float>::max()},
    };
    for (const auto& row : rows) {
        Type(row.Edit, row.Typed);
        EXPECT_EQ(row.Held(), row.Expected) << row.Typed;
    }

    Choose(form.VRefCombo, 2);
    form.VrefSpin->setFocus();
    form.VrefSpin->SelectAll();
    QTest::keyClicks(form.VrefSpin, "9999");
    EXPECT_EQ(c6.VrefMillivolts, 5500);
    form.com_Spin->setFocus();
    form.com_Spin->SelectAll();
    QTest::keyClicks(form.com_Spin, "300");
    const AnsiString file = folder_.path().toStdString() + "/typed.KALVO";
    ASSERT_TRUE(form.SaveToFile(file));
    TFileStream in(file, TFileMode::fmOpenRead);
    TKalvoConfig stored;
    EXPECT_EQ(ReadKalvoFile(in, stored).Com, 100);
    EXPECT_EQ(stored.Channel(6).VrefMillivolts, 5500);
}

// Limits typed as the locale writes them or with a point are numbers under
// every system locale; only a text that is no number brings the default.
class KalvoFormInLocale : public KalvoFormTest, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(KalvoFormInLocale);

TEST_P(KalvoFormInLocale, LimitsAreReadAsTyped)
{
    TKalvoConfigForm form;
    Choose(form.channel_combo, 6);
    Choose(form.Mode_Combo, kmAdc);
    const TChannelData& c6 = form.Config.Channel(6);
    for (const char* typed : {"2,5", "2.5"}) {
        Type(form.High_Edit, typed);
        EXPECT_EQ(c6.HighLimit, 2.5) << typed;
        EXPECT_EQ(Text(form.HighLimitLabel), Localised("2.50 V = 0200h")) << typed;
    }
    Type(form.Factor_Edit, "0,5");
    EXPECT_EQ(c6.Factor, 0.5f);
    Type(form.Low_Edit, "1.000,5");
    EXPECT_EQ(c6.LowLimit, 1);   // no one number: the mode's default

    // Shown again in the locale's way, and read back as shown.
    Choose(form.channel_combo, 7);
    Choose(form.channel_combo, 6);
    EXPECT_EQ(QStringToAnsi(form.High_Edit->text()), Localised("2.5"));
    EXPECT_EQ(QStringToAnsi(form.Factor_Edit->text()), Localised("0.5"));
    Type(form.High_Edit, form.High_Edit->text().toLatin1().constData());
    EXPECT_EQ(c6.HighLimit, 2.5);
}

TEST_F(KalvoFormTest, FilesLanguageAndTheRecentFile)
{
    const AnsiString file = folder_.path().toStdString() + "/tank.KALVO";
    {
        TKalvoConfigForm form;
        Choose(form.channel_combo, 7);
        Choose(form.Mode_Combo, kmDigitalOut);
        form.com_Spin->SetValue(9);
        form.cbSprache->setCurrentIndex(1);
        form.cbMemSel->setCurrentIndex(1);
        ASSERT_TRUE(form.SaveToFile(file));
        Choose(form.cbSprache, 1);
        EXPECT_EQ(LanguageIndex, 1);   // the whole program's
        EXPECT_EQ(form.Caption(), "Ulmo /Kalvo - Configuration");
        EXPECT_EQ(form.Mode_Combo->itemText(3), "Digital output");
        form.OKBtnClick();
    }
    LanguageIndex = 0;
    {
        // The recent file of OK comes back with the next form.
        TKalvoConfigForm form;
        EXPECT_EQ(form.Config.Channel(7).Mode, kmDigitalOut);
        EXPECT_EQ(form.com_Spin->Value(), 9);
        form.com_Spin->SetValue(1);
        ASSERT_TRUE(form.LoadFromFile(file));
        EXPECT_EQ(form.com_Spin->Value(), 9);
        EXPECT_EQ(form.cbSprache->currentIndex(), 1);
        EXPECT_EQ(form.cbMemSel->currentIndex(), 1);

        // Without trailer: COM 3, German, RAM; a network file: COM 0.
        const struct {
            const char* Name;
            std::optional<TKalvoFileTrailer> Trailer;
            Integer Com;
        } cases[] = {{"NoTrailer", std::nullopt, 3},
                     {"Network", TKalvoFileTrailer{.Com = 0, .Host = "10.1.1.1", .Port = "37155"}, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            {
                TFileStream out(file, TFileMode::fmCreate);
                if (c.Trailer)
                    WriteKalvoFile(out, form.Config, *c.Trailer);
                else {
                    TWriter writer(out);
                    form.Config.WriteToStream(writer);
                }
            }
            ASSERT_TRUE(form.LoadFromFile(file));
            EXPECT_EQ(form.com_Spin->Value(), c.Com);
            EXPECT_EQ(form.cbSprache->currentIndex(), 0);
            EXPECT_EQ(form.cbMemSel->currentIndex(), 0);
        }

        // Not a configuration: the error shown, nothing changed.
        QFile other(QString::fromStdString(file));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
        other.write("TPF0 a project, not a module");
        other.close();
        TModalHook boxes({TModalAnswer::Button(IDOK)});
        EXPECT_FALSE(form.LoadFromFile(file));
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(form.Config.Channel(7).Mode, kmDigitalOut);
    }
}

TEST_F(KalvoFormTest, UploadGoesOverAPortOfItsOwnWithProgress)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock scope(clock);
    SetModuleSleep([&clock](Cardinal ms) {
        clock.AdvanceMs(ms);
        QThread::usleep(100);
    });
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{5, pty.PortName()}});
    TKalvoSerialModel model(pty.Device);
    TKalvoConfigForm form;
    form.com_Spin->SetValue(5);
    form.Config.OnProgress = nullptr;
    EXPECT_TRUE(form.UploadToDevice());
    EXPECT_EQ(model.Blocks().size(), 25u);
    EXPECT_TRUE(form.ConnectLabel->isHidden());
    EXPECT_EQ(form.Progress->value(), 125);
    EXPECT_TRUE(form.Progress->isHidden());
    EXPECT_FALSE(form.Config.OnProgress);

    // No port: false at once, the label stays.
    form.com_Spin->SetValue(0);
    EXPECT_FALSE(form.UploadToDevice());
    EXPECT_FALSE(form.ConnectLabel->isHidden());
}

// The form as the tool: the program file carries the tool's name.
class TKalvoTool : public TKalvoConfigForm {
public:
    TKalvoTool() : TKalvoConfigForm(nullptr, ToolName()) {}

private:
    static const char* ToolName()
    {
        static const std::string name = ProgramFileName();
        return name.c_str();
    }
};

TEST_F(KalvoFormTest, AsTheToolOkUploadsAndAFailedUploadIsReported)
{
    EXPECT_FALSE(TKalvoConfigForm().IsStandalone());
    const struct {
        Integer Language;
        const char* Caption;
        AnsiString Text;
    } cases[] = {{0, "Upload", "Übertragung zum Gerät fehlgeschlagen!"_ansi}, {1, "Upload to device failed", "Upload!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        LanguageIndex = c.Language;
        TKalvoTool tool;
        ASSERT_TRUE(tool.IsStandalone());
        tool.com_Spin->SetValue(0);   // no port: the upload fails at once
        TModalHook boxes({TModalAnswer::Button(IDOK)});
        tool.OKBtnClick();
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Caption, c.Caption);
        EXPECT_EQ(boxes.Requests()[0].Text, c.Text);
        EXPECT_EQ(tool.result(), mrNone);
        EXPECT_FALSE(QFile::exists(AnsiToQString(ProgramFolder() + "Recent_Config.Kalvo")));
    }
}

// Showing the form and cancelling it leaves the program in its language,
// even with a recent file saved in German; the box starts at the program's
// language (English texts for French), and only a choice in it switches.
TEST_F(KalvoFormTest, ShowingTheFormKeepsTheProgramsLanguage)
{
    {
        TKalvoConfigForm german;
        ASSERT_TRUE(german.SaveToFile(ProgramFolder() + "Recent_Config.Kalvo"));
    }
    const struct {
        Byte Language;
        int Box;
        const char* Caption;
        const char* Permanent;
    } cases[] = {{0, 0, "Ulmo /Kalvo - Konfiguration", "Dauerhaft in EEPROM übertragen"_utf8},
                 {1, 1, "Ulmo /Kalvo - Configuration", "Upload permanent to EEPROM"},
                 {2, 1, "Ulmo /Kalvo - Configuration", "Upload permanent to EEPROM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Language));
        LanguageIndex = c.Language;
        TKalvoConfigForm form;
        TFormHook cancel({[&](TModalForm& shown) {
            auto& kalvo = dynamic_cast<TKalvoConfigForm&>(shown);
            EXPECT_EQ(kalvo.cbSprache->currentIndex(), c.Box);
            EXPECT_EQ(QString(AnsiToQString(kalvo.Caption())), QString::fromUtf8(c.Caption));
            EXPECT_EQ(kalvo.cbMemSel->itemText(1), QString::fromUtf8(c.Permanent));
        }});
        form.ShowModal();
        EXPECT_EQ(LanguageIndex, c.Language);
    }
    LanguageIndex = 2;
    TKalvoConfigForm form;
    TFormHook choose({[](TModalForm& shown) { Choose(dynamic_cast<TKalvoConfigForm&>(shown).cbSprache, 0); }});
    form.ShowModal();
    EXPECT_EQ(LanguageIndex, 0);
}

// The tool has no language but its own: it starts in its recent file's.
TEST_F(KalvoFormTest, TheToolShowsTheLanguageOfItsRecentFile)
{
    const AnsiString recent = ProgramFolder() + "Recent_Config.Kalvo";
    {
        TKalvoConfigForm english;
        english.cbSprache->setCurrentIndex(1);
        ASSERT_TRUE(english.SaveToFile(recent));
    }
    LanguageIndex = 0;
    TKalvoTool tool;
    ASSERT_TRUE(tool.LoadFromFile(recent));
    TFormHook look({[](TModalForm& shown) {
        EXPECT_EQ(QString(AnsiToQString(shown.Caption())), QString("Ulmo /Kalvo - Configuration"));
    }});
    tool.ShowModal();
    EXPECT_EQ(LanguageIndex, 1);
    LanguageIndex = 0;
}

TEST_F(KalvoFormTest, TheSerialDevicesRowHandsItsConfigurationToTheDialogAndBack)
{
    TDriverBench::RegisterRows(QuorinDeviceRows());
    TDriverBench bench("TQUORIN_Kalvo");
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    kalvo.Kalvo.Config.Channel(2).Name = "Pumpe";
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        TFormHook dialog({[](TModalForm& shown) {
            auto& form = dynamic_cast<TKalvoConfigForm&>(shown);
            EXPECT_EQ(form.Config.Channel(2).Name, "Pumpe");
            EXPECT_EQ(form.com_Spin->Value(), 0);
            form.Config.Channel(4).Mode = kmDigitalOut;
            form.com_Spin->SetValue(7);
            form.OKBtnClick();
        }});
        for (const auto& row : page.Dialog().Props->Rows)
            if (auto* konfig = dynamic_cast<TDialogProp*>(row.get()); konfig && row->Caption == "Konfiguration")
                konfig->EditValue();
        ASSERT_EQ(dialog.Shown().size(), 1u);
    });
    EXPECT_EQ(kalvo.Kalvo.Config.Channel(4).Mode, kmDigitalOut);
    EXPECT_EQ(kalvo.ComNumber, 7);
}

} // namespace

// Every row of the sensor systems, lab instruments, robotics interface and
// I/O boards: created by its name and its older component name, its line
// on the shared object, its names in three languages, its record read back
// equal (and cut short, the stream error), its settings page (pictures of
// the pages and symbols under ZK_LOOK_DIR) and the rows that change it.
#include "ComDeviceTestSupport.h"
#include "DeviceRowChecks.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the captions in the order of the rows on the page, so a test can pick a row by position:
// "COM" stands at 0 and the device's own first row at 1.
std::vector<AnsiString> Captions(const TDefault_Dlg& dlg)
{
    std::vector<AnsiString> captions;
    for (const auto& row : dlg.Props->Rows)
        captions.push_back(row->Caption);
    return captions;
}

// Adds nothing to ComDeviceTest; the name of its own keeps these tests together as one suite.
class ComDeviceRowsTest : public ComDeviceTest {};

TEST_F(ComDeviceRowsTest, EveryRowReadsBackItsOwnRecord)
{
    CheckRecordsReadBack(ComModuleRows());
}

TEST_F(ComDeviceRowsTest, TheOlderComponentNamesGiveTheirDevices)
{
    // Each pair holds the older component name, then the class expected for it. The second can't
    // be derived from the first by dropping a prefix: TBTMotech300 gives TMotech_LPS305, and
    // TBTIntelligent gives TFT_Intelligent. Rows such as THT_Wetter or TK8056 have no pair here.
    CheckOlderNames({
        {"TBTP500", "TP500"},
        {"TBTHT_Feuchte", "THT_Feuchte"},
        {"TBTHT_Temp16", "THT_Temp16"},
        {"TBTMotech300", "TMotech_LPS305"},
        {"TBTVoltcraft_MXG9810A", "TVoltcraft_MXG9810A"},
        {"TBTVoltcraft_DIGI_35_CPU", "TVoltcraft_Digi35CPU"},
        {"TBTIntelligent", "TFT_Intelligent"},
        {"TBTIntelligentExtension", "TFT_IntelligentExtension"},
    });
}

TEST_F(ComDeviceRowsTest, EachRowSetsItsLineWhenItTakesANumber)
{
    struct TCase {
        const char* Class;
        Cardinal Baud;
        TStopBits Stop;
        bool Multimeter;
    } cases[] = {
        {"THT_Temp16", 4800, TStopBits::_1, false},
        {"THT_Feuchte", 4800, TStopBits::_1, false},
        {"THT_Wetter", 4800, TStopBits::_1, false},
        {"TP500", 2400, TStopBits::_2, false},
        {"TMotech_LPS305", 2400, TStopBits::_1, false},
        {"TVoltcraft_MXG9810A", 9600, TStopBits::_1, true},
        {"TVoltcraft_Digi35CPU", 9600, TStopBits::_1, false},
        {"TFT_Intelligent", 9600, TStopBits::_1, false},
        {"TFT_IntelligentExtension", 9600, TStopBits::_1, false},
        {"TRavar_USB_IO24", 9600, TStopBits::_1, false},
        {"TK8056", 2400, TStopBits::_1, false},
    };
    // A row added to ComModuleRows() stops the test here until the table gets its line settings
    // too. Only the number is compared, so a renamed class has to be changed in the table by hand.
    ASSERT_EQ(std::size(cases), ComModuleRows().size());
    for (const TCase& c : cases) {
        auto device = Make<TSerialInterface>(c.Class);
        // Gives each device a port number of its own, 20 plus its place in the table: TP500, at
        // index 3, gets 23. The loop must take c by reference, since the subtraction needs an
        // address inside cases.
        device->SetComPort(20 + Integer(&c - cases));
        const TCate& comm = device->GetComm();
        // BaudRate() is an index into BaudRateTable, not the rate itself, so it is looked up
        // before being compared with the table's 2400, 4800 or 9600.
        EXPECT_EQ(BaudRateTable[comm.BaudRate()], c.Baud) << c.Class;
        EXPECT_EQ(comm.Databits(), TDataBits::_8) << c.Class;
        EXPECT_EQ(comm.Parity(), TParity::None) << c.Class;
        EXPECT_EQ(comm.Stopbits(), c.Stop) << c.Class;
        EXPECT_EQ(comm.Multimeter(), c.Multimeter) << c.Class;
        EXPECT_FALSE(comm.BisteGDM()) << c.Class;
    }
}

TEST_F(ComDeviceRowsTest, NamesInThreeLanguages)
{
    // Both arrays are indexed by LanguageIndex: 0 German, 1 English, 2 French. A text that doesn't
    // follow the language is repeated in all three places, like the first output of TK8056.
    struct TCase {
        const char* Class;
        const char* BiboName[3];
        const char* FirstOutput[3];
    } cases[] = {
        {"THT_Feuchte",
         {"HYGROSENS Feuchte-\rTemperatursensor", "HYGROSENS humidity-\rtemperature sens.",
          "Capteur humidité-\rtempérature HYGROSENS"_ansi},
         {"Temperatur", "Temperature", "Température"_ansi}},
        {"THT_Wetter", {"HYGROSENS\rWetter", "HYGROSENS\rWeather", "HYGROSENS\rMétéo"_ansi},
         {"Air temperature [°C]"_ansi, "Air temperature [°C]"_ansi, "Air temperature [°C]"_ansi}},
        {"TMotech_LPS305", {"MOTECH LPS\r300 Serie", "MOTECH LPS\r300 Series", "Série 300\rMOTECH LPS"_ansi},
         {"Spannung V1(+)", "Voltage V1(+)", "Tension V1(+)"}},
        {"TFT_IntelligentExtension",
         {"fischertechnik\r30402 + 16554", "fischertechnik\r30402 + 16554", "fischertechnik\r30402 + 16554"},
         {"Digitaleingang E1", "Digital input E1", "Entrée digitale E1"_ansi}},
        {"TK8056",
         {"Velleman K8056\rRelaiskarte", "Velleman K8056\rRelay card", "Carte relais\rVelleman K8056"},
         {"Pin nicht vorhanden!", "Pin nicht vorhanden!", "Pin nicht vorhanden!"}},
    };
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TCase& c : cases) {
            auto device = Make<TSerialInterface>(c.Class);
            EXPECT_EQ(device->BiboName(), c.BiboName[language]) << c.Class << int(language);
            EXPECT_EQ(device->getOutputLongName(0), c.FirstOutput[language]) << c.Class << int(language);
        }
    }
    // The supply's voltage range: 30 V in German, 32 V elsewhere.
    for (const auto& [language, max] : {std::pair{0, 30.0L}, {1, 32.0L}, {2, 32.0L}}) {
        // Set before the supply is constructed, and a new supply is built in each round, so the
        // limits are those of a device made in that language. The control and status channels must
        // agree on them.
        LanguageIndex = Byte(language);
        TMotech_LPS305 device;
        EXPECT_EQ(device.Control().Pins[0]->Max, max);
        EXPECT_EQ(device.Status().Pins[1]->Max, max);
    }
}

TEST_F(ComDeviceRowsTest, TheSettingsPagesAndSymbolsInThreeLanguages)
{
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TDeviceRow* row : ComModuleRows()) {
            SCOPED_TRACE(row->Class.Name);
            const std::vector<AnsiString> captions =
                SettingsCaptions(Make<TSerialInterface>(row->Class.Name).release(), row->Class.Name);
            // front() on an empty vector is undefined, so an empty page has to end the test before
            // the next line.
            ASSERT_FALSE(captions.empty());
            EXPECT_EQ(captions.front(), "COM");
        }
    }
}

// Expects German to be the current language on entry: the captions compared below are the German
// ones, and the test doesn't set LanguageIndex itself.
TEST_F(ComDeviceRowsTest, TheRowsOfTheSettingsChangeTheDevice)
{
    // The channel count applies at once; Cancel takes it back.
    std::unique_ptr<TBTHardware> temp(TBTHardware::CreateHolding(Make<THT_Temp16>("THT_Temp16").release()));
    auto& system = static_cast<THT_Temp16&>(*temp->Device());
    // Cancel has to come first. It must bring back the initial 20 channels, whereas after an OK
    // the device would already stand at 5 and a restored value couldn't be told from a kept one.
    for (const bool ok : {false, true}) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            ASSERT_NE(system.ChannelRow(), nullptr);
            EXPECT_EQ(Captions(dlg)[1], "Kanäle"_ansi);
            system.ChannelRow()->Spin->SetValue(5);
            // Calls the row's handler directly, so the new count reaches the device whether or not
            // SetValue() reports the change itself. The check is needed because a row may have no
            // handler.
            if (system.ChannelRow()->Spin->OnChange)
                system.ChannelRow()->Spin->OnChange(nullptr);
            // Checked while the page is still open, before either button is clicked: this shows
            // that the count is applied by the row and not by OK.
            EXPECT_EQ(system.GetOutputCount(), 5);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        temp->EditProperties();
        EXPECT_EQ(system.GetOutputCount(), ok ? 5 : 20);
    }
    // The humidity sensor's two channels are fixed.
    std::unique_ptr<TBTHardware> humid(TBTHardware::CreateHolding(Make<THT_Feuchte>("THT_Feuchte").release()));
    auto& sensor = static_cast<THT_Feuchte&>(*humid->Device());
    TFormHook fixedHook({[&](TModalForm& form) {
        ASSERT_NE(sensor.ChannelRow(), nullptr);
        // The row is still present for a fixed count, but locked, and OK must leave the two
        // channels as they are.
        EXPECT_FALSE(sensor.ChannelRow()->Spin->isEnabled());
        QTest::mouseClick(static_cast<TDefault_Dlg&>(form).OKBtn, Qt::LeftButton);
    }});
    humid->EditProperties();
    EXPECT_EQ(sensor.GetOutputCount(), 2);

    // The port directions.
    std::unique_ptr<TBTHardware> board(TBTHardware::CreateHolding(Make<TRavar_USB_IO24>("TRavar_USB_IO24").release()));
    TFormHook directionHook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        // Compares the whole list, because the lookup by position below depends on this order of
        // rows.
        EXPECT_EQ(Captions(dlg), (std::vector<AnsiString>{"COM", "Digital", "Port A", "Port B", "Port C",
                                                          "Zur Laufzeit einstellbar"}));
        // Index 0 is COM and 1 is Port A, so 2 is Port B. Choosing its second entry makes that
        // port alone an input: the device then counts 8 inputs and the first is named B0.
        auto* combo = dlg.findChildren<QComboBox*>().at(2);   // COM, then the ports
        combo->setCurrentIndex(1);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    board->EditProperties();
    EXPECT_EQ(board->InputCount, 8);
    EXPECT_EQ(board->Device()->getInputShortName(0), "B0");

    // The card address.
    std::unique_ptr<TBTHardware> relays(TBTHardware::CreateHolding(Make<TK8056>("TK8056").release()));
    auto& card = static_cast<TK8056&>(*relays->Device());
    TFormHook addressHook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(Captions(dlg)[1], "Adresse (Karte)");
        dlg.findChildren<TUCLSpinEdit*>().at(0)->SetValue(42);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    relays->EditProperties();
    EXPECT_EQ(card.KartenAdresse, 42);
    // The address is held twice, by the card and by its port, and OK has to update both.
    EXPECT_EQ(card.Port().CardAddress, 42);
}

} // namespace

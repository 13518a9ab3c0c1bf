// The channel pages of the vendor-library and module families, opened as the
// user opens them (the settings' pin editor, a channel, "Configure"): the rows
// each shows in the program's language, how rows follow one another while
// the page is open, and what OK stores on the channel.
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "support/DriverBench.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a page may change on a channel, as "name=value" for each that differs.
std::vector<std::string> PageChannelState(const TPin& channel)
{
    std::vector<std::string> state;
    const auto add = [&state](const std::string& name, long double value) {
        std::ostringstream text;
        text << name << '=' << value;
        state.push_back(text.str());
    };
    add("Direction", channel.Direction);
    add("ChannelMode", channel.ChannelMode);
    add("DriverByte1", channel.DriverByte1);
    add("DriverByte2", channel.DriverByte2);
    for (std::size_t i = 0; i < channel.DriverInts.size(); ++i)
        add("DriverInts[" + std::to_string(i) + "]", channel.DriverInts[i]);
    add("Min", channel.Min);
    add("Max", channel.Max);
    return state;
}

std::vector<std::string> PageChanges(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (i >= before.size() || before[i] != after[i])
            changed.push_back(after[i]);
    return changed;
}

// A row as "caption=value", a choice with "/count" of its texts, " -" when
// the row is disabled.
AnsiString PageRowText(const TProp& row)
{
    AnsiString text = row.Caption + "=";
    const QWidget* widget = row.Editor;
    if (const auto* combo = qobject_cast<const TComboPropEditor*>(row.Editor)) {
        widget = combo->Combo;
        text += std::to_string(combo->Combo->currentIndex()) + "/" + std::to_string(combo->Combo->count());
    } else if (const auto* check = qobject_cast<const TCheckPropEditor*>(row.Editor)) {
        widget = check->Check;
        text += check->Check->isChecked() ? "1" : "0";
    } else if (const auto* spin = qobject_cast<const TSpinPropEditor*>(row.Editor)) {
        text += std::to_string(spin->Spin->Value());
    }
    return widget->isEnabled() ? text : text + " -";
}

TPin* PageChannel(const TIOInterface& device, const char* shortName, Integer& port)
{
    for (std::size_t p = 0; p < device.Ports.size(); ++p)
        for (const auto& pin : device.Ports[p]->Pins)
            if (pin->ShortName == shortName) {
                port = Integer(p);
                return pin;
            }
    return nullptr;
}

TEST(ChannelPagesTest, EachFamilysPageShowsItsRowsFollowsItselfAndStoresWhatOkConfirms)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    TDriverBench::RegisterRows(ModuleDeviceRows());
    TDriverBench::RegisterRows(QuorinDeviceRows());
    TDriverBench::RegisterRows(VendorDeviceRows());
    const struct {
        const char* Class;
        const char* Channel;   // its short name
        Integer Language;
        std::vector<std::pair<AnsiString, Integer>> Sets;   // in order, by caption
        std::vector<AnsiString> Rows;                       // as the page stands before OK
        std::vector<std::string> Stored;
    } cases[] = {
        // A digital channel is the one with a direction; the temperature rows wait.
        {"TDLP_IO8", "CH3", 2, {{"Mode", 1}, {"Direction", 1}},
         {"Mode=1/3", "Direction=1/2", "Capteur=0/3 -", "Unité=0/3 -"_ansi, "Canal désactiver=0"_ansi},
         {"Direction=1", "ChannelMode=1"}},
        // A disabled channel's rows all wait; the direction goes back to input with the mode.
        {"TDLP_IO8", "CH3", 0, {{"Modus", 1}, {"Richtung", 1}, {"Modus", 2}, {"Kanal deaktivieren", 1}},
         {"Modus=2/3 -", "Richtung=0/2 -", "Sensor=0/3 -", "Einheit=0/3 -", "Kanal deaktivieren=1"},
         {"ChannelMode=2", "DriverInts[3]=1"}},
        // The U3's flexible line: a digital function has no negative channel.
        {"TLabJack_U3", "EIO2", 1, {{"Neg. Channel", 3}, {"Flexible mode", 1}},
         {"Flexible mode=1/3", "Neg. Channel=0/19 -", "Disable channel=0"},
         {"Direction=1", "ChannelMode=1", "DriverInts[2]=1"}},
        {"TLabJack_U3", "EIO2", 1, {{"Neg. Channel", 3}},
         {"Flexible mode=2/3", "Neg. Channel=3/19", "Disable channel=0"},
         {"DriverInts[3]=3"}},
        {"TLabJack_U3", "CIO1", 1, {{"Direction", 1}, {"Disable channel", 1}},
         {"Direction=1/2", "Disable channel=1"},
         {"Direction=1", "DriverInts[2]=1", "DriverInts[4]=1"}},
        {"TLabJack_U3", "DAC0", 1, {{"Disable channel", 1}}, {"Disable channel=1"}, {"DriverInts[4]=1"}},
        // The U6: an even input starts a pair, an odd one has no mode.
        {"TLabJack_U6", "AIN2", 1, {{"Mode", 1}, {"Range", 3}},
         {"Mode=1/2", "Range=3/4", "Disable channel=0"},
         {"DriverInts[3]=1", "DriverInts[6]=3"}},
        {"TLabJack_U6", "AIN3", 1, {{"Disable channel", 1}},
         {"Range=0/4", "Disable channel=1"},
         {"DriverInts[4]=1"}},
        // The UE9: a bipolar input spans -5..5 V in the first range only.
        {"TLabJack_UE9", "AI0", 0, {{"Bereich", 2}, {"Polarität"_ansi, 1}},
         {"Polarität=1/2"_ansi, "Bereich=0/4 -", "Kanal deaktivieren=0"},
         {"DriverByte2=1", "Min=-5"}},
        {"TLabJack_UE9", "AI0", 1, {{"Range", 2}},
         {"Polarity=0/2", "Range=2/4", "Disable channel=0"},
         {"DriverInts[2]=2", "Max=1.25"}},
        {"TLabJack_UE9", "FIO2", 1, {{"Direction", 1}},
         {"Direction=1/2", "Disable channel=0"},
         {"Direction=1"}},
        {"TQUORIN_ADC", "CH0", 1, {{"Disable channel", 1}}, {"Disable channel=1"}, {"DriverInts[8]=1"}},
        {"TQUORIN_ADC_PT100", "T2", 1, {{"R shunt [OHM]", 470}},
         {"Disable channel=0", "R shunt [OHM]=470"},
         {"DriverInts[5]=470"}},
        {"TPMD1608", "CH0", 1, {{"Range", 3}}, {"Range=3/4"}, {"DriverInts[1]=3", "Min=-1", "Max=1"}},
        {"TPMD_31xx", "CH0", 1, {{"Range ( InstaCal )", 1}}, {"Range ( InstaCal )=1/3"},
         {"DriverInts[2]=1", "Min=-10"}},
        {"TPMD_31xx", "DIO0", 2, {{"Direction", 1}}, {"Direction=1/2"}, {"Direction=1"}},
        {"TPMD_Temp", "T0", 1, {{"Unit", 2}, {"Filter", 1}}, {"Unit=2/3", "Filter=1"},
         {"DriverInts[1]=2", "DriverInts[2]=1024"}},
        {"TME4600", "AD1", 2, {{"Gamme", 1}, {"Polarité"_ansi, 1}, {"Mode", 1}},
         {"Gamme=1/2", "Polarité=1/2"_ansi, "Mode=1/2"},
         {"DriverByte1=1", "DriverByte2=1", "DriverInts[0]=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " " + c.Channel + " in language " + std::to_string(c.Language));
        LanguageIndex = c.Language;
        TDriverBench bench(c.Class, EveryFakeLibrary);
        std::vector<AnsiString> rows;
        std::vector<std::string> before;
        std::vector<std::string> after;
        bool shown = false;
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
            Integer port = 0;
            TPin* channel = PageChannel(bench.Device(), c.Channel, port);
            ASSERT_NE(channel, nullptr);
            before = PageChannelState(*channel);
            TPinEdit& editor = *PinPortDlg().PinEdit;
            editor.ShowPort(port);
            editor.ShowPin(channel);
            TFormHook hook({[&](TModalForm& form) {
                auto& page = static_cast<TDefault_Dlg&>(form);
                shown = true;
                TSettingsPage settings(page);
                for (const auto& [caption, value] : c.Sets)
                    settings.Set(caption, value);
                for (const auto& row : page.Props->Rows)
                    rows.push_back(PageRowText(*row));
                QTest::mouseClick(page.OKBtn, Qt::LeftButton);
            }});
            QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
            after = PageChannelState(*channel);
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(PageChanges(before, after), c.Stored);
    }
    LanguageIndex = 0;
}

// A record may hold any number in a channel's settings, also one outside
// every choice of its row, which the row then shows as no choice: every
// family's page closed with OK untouched stores no such row's "no choice"
// (-1, as a byte 255) in its place.
TEST(ChannelPagesTest, AnUntouchedOkStoresNoChoiceForANumberOutsideTheChoices)
{
    std::vector<const TDeviceRow*> rows;
    for (const auto& family : {DaqDeviceRows(), ModuleDeviceRows(), QuorinDeviceRows(), VendorDeviceRows()}) {
        TDriverBench::RegisterRows(family);
        rows.insert(rows.end(), family.begin(), family.end());
    }
    std::size_t pages = 0;
    for (const TDeviceRow* row : rows) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name, EveryFakeLibrary);
        for (const auto& port : bench.Device().Ports)
            for (TPin* channel : port->Pins) {
                channel->ChannelMode = channel->DriverByte1 = channel->DriverByte2 = 0xEE;
                channel->DriverInts.fill(99);
            }
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage&) {
            TPinEdit& editor = *PinPortDlg().PinEdit;
            if (!editor.OnConfigure)
                return;
            for (std::size_t p = 0; p < bench.Device().Ports.size(); ++p)
                for (TPin* channel : bench.Device().Ports[p]->Pins) {
                    if (!channel->Configurable)
                        continue;
                    SCOPED_TRACE(channel->ShortName);
                    editor.ShowPort(Integer(p));
                    editor.ShowPin(channel);
                    const std::vector<std::string> before = PageChannelState(*channel);
                    TFormHook hook({[&](TModalForm& form) {
                        ++pages;
                        QTest::mouseClick(static_cast<TDefault_Dlg&>(form).OKBtn, Qt::LeftButton);
                    }});
                    QTest::mouseClick(editor.KonfigBtn, Qt::LeftButton);
                    for (const std::string& changed : PageChanges(before, PageChannelState(*channel)))
                        EXPECT_FALSE(changed.ends_with("=-1") || changed.ends_with("=255")) << changed;
                }
        });
    }
    EXPECT_GT(pages, 0u);
}

} // namespace

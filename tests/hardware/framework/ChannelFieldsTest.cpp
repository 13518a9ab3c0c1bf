// A channel's own page from its field list: rows in the program's language
// for the fields that apply to the channel, captioned with the channel's
// description; OK hands the choices over, Cancel changes nothing.
#include "hardware/framework/ChannelFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/IO_Port.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <vector>

namespace {

// The range applies to every channel, the direction to a line (ChannelMode 1) only.
const TChannelField Fields[] = {
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"10 V", "5 V", "1 V"}; },
     .Get = [](const TPin& channel) { return channel.DriverInts[0]; },
     .Set = [](TPin& channel, Integer range) { channel.DriverInts[0] = range; }},
    {.Caption = {"Richtung", "Direction", "Direction"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"In", "Out"}; },
     .Get = [](const TPin& channel) { return Integer(channel.Direction); },
     .Set = [](TPin& channel, Integer direction) { channel.Direction = Byte(direction); },
     .Shown = [](const TIOPort&, const TPin& channel) { return channel.ChannelMode == 1; }},
};

// A tick that disables the choice before it and sets it back to its first.
enum { FollowGainRow, FollowOffRow };
// The order of the entries must match the enum above, since Follow looks up the tick in the page
// by its row number. If a row is inserted or moved, the enum has to change with it.
const TChannelField FollowingFields[] = {
    {.Caption = {"Verstärkung"_ansi},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"1", "10"}; },
     .Get = [](const TPin& channel) { return channel.DriverInts[0]; },
     .Set = [](TPin& channel, Integer gain) { channel.DriverInts[0] = gain; },
     .Follow = [](const TChannelPage& page) {
         // With the tick set, the row is disabled and goes to choice 0; without it, the default
         // state leaves the choice usable.
         return page[FollowOffRow] ? TChannelRowState{false, 0} : TChannelRowState{};
     }},
    {.Caption = {"Aus", "Off", "Arrêt"_ansi},
     .Kind = TChannelRowKind::Tick,
     .Get = [](const TPin& channel) { return channel.DriverInts[1]; },
     .Set = [](TPin& channel, Integer off) { channel.DriverInts[1] = off; }},
};

TEST(ChannelFieldsTest, ThePageShowsTheFieldsThatApplyAndOkAloneHandsTheChoicesOver)
{
    // Range starts at 1 and Direction at 0, and the hook picks the last choice of each row shown.
    // OK therefore gives 2 and 1, Cancel leaves 1 and 0, and in mode 0 the direction has no row
    // and stays 0.
    const struct {
        const char* Name;
        Byte Mode;
        bool Ok;
        std::vector<AnsiString> Rows;
        Integer Range;
        Byte Direction;
    } cases[] = {
        {"line, OK", 1, true, {"Range", "Direction"}, 2, 1},
        {"line, Cancel", 1, false, {"Range", "Direction"}, 1, 0},
        {"analogue, OK", 0, true, {"Range"}, 2, 0},
    };
    // Index 1 selects the second caption of each field, which the expected rows use. The index is
    // global, so the test sets it back to 0 at its end for the tests that follow.
    LanguageIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPin channel;
        channel.Description = "Kanal 3";
        channel.ChannelMode = c.Mode;
        channel.DriverInts[0] = 1;
        channel.Direction = 0;
        AnsiString caption;
        std::vector<AnsiString> rows;
        // The hook works on the page while EditChannelFields is waiting for it. Caption and rows
        // are copied into locals, so they can be compared after the call has returned.
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            caption = dialog.Caption();
            for (const auto& row : dialog.Props->Rows) {
                rows.push_back(row->Caption);
                auto* combo = qobject_cast<TComboPropEditor*>(row->Editor);
                ASSERT_NE(combo, nullptr);
                // The last choice differs from the starting value in both rows, so a value that
                // was not handed over shows up in the checks.
                combo->Combo->setCurrentIndex(combo->Combo->count() - 1);
            }
            (c.Ok ? dialog.OKBtn : dialog.CancelBtn)->click();
        }});
        EXPECT_EQ(EditChannelFields(TIOPort(), channel, Fields), c.Ok);
        EXPECT_EQ(caption, "Kanal 3");
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(channel.DriverInts[0], c.Range);
        EXPECT_EQ(channel.Direction, c.Direction);
    }
    LanguageIndex = 0;
}

TEST(ChannelFieldsTest, ARowFollowsTheTickWhileThePageIsOpenAndOkHandsBothOver)
{
    TPin channel;
    // The gain starts at its second choice and the tick is off, so both the reset to 0 and the new
    // tick are visible in the channel afterwards.
    channel.DriverInts[0] = 1;
    channel.DriverInts[1] = 0;
    std::vector<bool> enabled;
    TFormHook hook({[&](TModalForm& form) {
        auto& dialog = static_cast<TDefault_Dlg&>(form);
        auto* gain = qobject_cast<TComboPropEditor*>(dialog.Props->Rows.at(0)->Editor);
        auto* off = qobject_cast<TCheckPropEditor*>(dialog.Props->Rows.at(1)->Editor);
        ASSERT_TRUE(gain && off);
        // The state is taken before and after the tick with the page still open, which shows that
        // the row reacts to the tick itself and not only to OK.
        enabled.push_back(gain->Combo->isEnabled());
        off->Check->setChecked(true);
        enabled.push_back(gain->Combo->isEnabled());
        dialog.OKBtn->click();
    }});
    EXPECT_TRUE(EditChannelFields(TIOPort(), channel, FollowingFields));
    EXPECT_EQ(enabled, (std::vector<bool>{true, false}));
    // Nothing in the test touches the gain row, so this 0 can come only from the Follow rule,
    // passed on to the channel by OK.
    EXPECT_EQ(channel.DriverInts[0], 0);
    EXPECT_EQ(channel.DriverInts[1], 1);
}

} // namespace

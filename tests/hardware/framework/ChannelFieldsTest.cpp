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

#include <QComboBox>
#include <QPushButton>

#include <vector>

namespace {

// The range applies to every channel, the direction to a line (ChannelMode 1) only.
const TChannelField Fields[] = {
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TPin&) { return std::vector<AnsiString>{"10 V", "5 V", "1 V"}; },
     .Get = [](const TPin& channel) { return channel.DriverInts[0]; },
     .Set = [](TPin& channel, Integer range) { channel.DriverInts[0] = range; }},
    {.Caption = {"Richtung", "Direction", "Direction"},
     .Choices = [](const TPin& channel) {
         return channel.ChannelMode == 1 ? std::vector<AnsiString>{"In", "Out"} : std::vector<AnsiString>{};
     },
     .Get = [](const TPin& channel) { return Integer(channel.Direction); },
     .Set = [](TPin& channel, Integer direction) { channel.Direction = Byte(direction); }},
};

TEST(ChannelFieldsTest, ThePageShowsTheFieldsThatApplyAndOkAloneHandsTheChoicesOver)
{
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
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            caption = dialog.Caption();
            for (const auto& row : dialog.Props->Rows) {
                rows.push_back(row->Caption);
                auto* combo = qobject_cast<TComboPropEditor*>(row->Editor);
                ASSERT_NE(combo, nullptr);
                combo->Combo->setCurrentIndex(combo->Combo->count() - 1);
            }
            (c.Ok ? dialog.OKBtn : dialog.CancelBtn)->click();
        }});
        EXPECT_EQ(EditChannelFields(channel, Fields), c.Ok);
        EXPECT_EQ(caption, "Kanal 3");
        EXPECT_EQ(rows, c.Rows);
        EXPECT_EQ(channel.DriverInts[0], c.Range);
        EXPECT_EQ(channel.Direction, c.Direction);
    }
    LanguageIndex = 0;
}

} // namespace

/*
 * Builds a modal page from a list of field descriptions and writes the values back to the channel
 * on OK. Get fills a working copy for each shown row, the row edits that copy, and Set runs only
 * after OK, so cancelling leaves the channel as it was. Meanwhile the Follow functions adjust rows
 * to the current choices and ticks. All the working arrays share one index, the field's place in
 * the list.
 */
#include "hardware/framework/ChannelFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Port.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <memory>

bool EditChannelFields(const TIOPort& device, TPin& channel, std::span<const TChannelField> fields,
                       Integer helpContext)
{
    const std::size_t count = fields.size();
    // The rows' copies, one per field; a tick's row writes a bool. They
    // outlive the page, whose rows write into them.
    std::vector<Integer> chosen(count);
    // A vector of bool packs its elements into bits and has no real bool for a row to write into,
    // hence the plain array.
    const auto ticked = std::make_unique<bool[]>(count);
    std::vector<bool> shown(count);
    std::vector<QComboBox*> combos(count);
    std::vector<QCheckBox*> checks(count);
    TDefault_Dlg dialog;
    dialog.SetHelpContext(helpContext);
    dialog.SetCaption(channel.Description);
    dialog.PinBtn->hide();
    TPropScrollbox& props = *dialog.Props;
    for (std::size_t i = 0; i < count; ++i) {
        const TChannelField& field = fields[i];
        // A hidden row keeps its place with the value 0, so the indexes Follow uses stay valid.
        shown[i] = !field.Shown || field.Shown(device, channel);
        if (!shown[i])
            continue;
        chosen[i] = field.Get(channel);
        const AnsiString caption = RowText(field.Caption);
        switch (field.Kind) {
        case TChannelRowKind::Choice:
            combos[i] = props.AddCombo(caption, chosen[i], field.Choices(device, channel), field.Width)->Combo;
            break;
        case TChannelRowKind::Tick:
            ticked[i] = chosen[i] != 0;
            checks[i] = props.AddCheck(caption, ticked[i])->Check;
            break;
        case TChannelRowKind::Number:
            props.AddSpin(caption, chosen[i], field.Min, field.Max, field.Width);
            break;
        }
    }
    // The rows that follow the others, each time a choice or a tick changes.
    const auto follow = [&] {
        // Choices and ticks are read from the widgets, so the result does not depend on whether a
        // row's own handler has already updated its copy. Numbers come from chosen.
        std::vector<Integer> values = chosen;
        for (std::size_t i = 0; i < count; ++i)
            if (combos[i])
                values[i] = combos[i]->currentIndex();
            else if (checks[i])
                values[i] = checks[i]->isChecked() ? 1 : 0;
        const TChannelPage page(std::move(values));
        for (std::size_t i = 0; i < count; ++i) {
            if (!fields[i].Follow || !shown[i])
                continue;
            const TChannelRowState state = fields[i].Follow(page);
            if (combos[i]) {
                combos[i]->setEnabled(state.Enabled);
                // A changed index emits the signal and runs follow again inside this call; it ends
                // once the values settle, so two rows must not keep changing each other.
                if (state.Value)
                    combos[i]->setCurrentIndex(*state.Value);
            } else if (checks[i]) {
                checks[i]->setEnabled(state.Enabled);
                if (state.Value)
                    checks[i]->setChecked(*state.Value != 0);
            }
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        if (combos[i])
            QObject::connect(combos[i], &QComboBox::currentIndexChanged, combos[i], follow);
        else if (checks[i])
            QObject::connect(checks[i], &QCheckBox::toggled, checks[i], follow);
    // Brings the rows in line with the stored values before the page is first seen.
    follow();
    if (dialog.ShowModal() != mrOk)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        // A record may hold a number outside a choice's texts; its row then
        // shows no choice, and what was stored stays unless one is chosen.
        if (!shown[i] || (fields[i].Kind == TChannelRowKind::Choice && chosen[i] < 0))
            continue;
        // A tick's result is in ticked; its chosen entry still holds the value from opening.
        fields[i].Set(channel, fields[i].Kind == TChannelRowKind::Tick ? Integer(ticked[i]) : chosen[i]);
    }
    return true;
}

TChannelField LineDirectionField(Integer width)
{
    return {.Caption = {"Richtung", "Direction", "Direction"},
            .Choices = [](const TIOPort&, const TPin&) {
                // The order matters: Set takes index 1 as output and any other as input.
                return std::vector<AnsiString>{Translate("Eingang"), Translate("Ausgang")};
            },
            .Get = [](const TPin& channel) { return Integer(channel.Direction); },
            .Set = [](TPin& channel, Integer direction) {
                channel.Direction = direction == 1 ? PinHardwareOutput : PinHardwareInput;
            },
            .Width = width};
}

#include "hardware/framework/ChannelFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/IO_Port.h"

#include <QToolButton>

bool EditChannelFields(TPin& channel, std::span<const TChannelField> fields)
{
    TDefault_Dlg dialog;
    dialog.SetHelpContext(0);
    dialog.SetCaption(channel.Description);
    dialog.PinBtn->hide();
    // The rows' copies, one per field (a field without choices keeps its value).
    std::vector<Integer> chosen(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::vector<AnsiString> choices = fields[i].Choices(channel);
        if (choices.empty())
            continue;
        chosen[i] = fields[i].Get(channel);
        dialog.Props->AddCombo(RowText(fields[i].Caption), chosen[i], choices, fields[i].Width);
    }
    if (dialog.ShowModal() != mrOk)
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].Choices(channel).empty())
            fields[i].Set(channel, chosen[i]);
    return true;
}

/*
 * Sets the address range the Meilhaus card drivers share, builds the card captions and connects a
 * device to the pin editor, whose hook asks the device for the text under a shown channel.
 */
#include "drivers/vendors/meilhaus/MeilhausCard.h"

#include "dialogs/DLG_Default.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiText.h"

#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <string>

TMeilhausCard::TMeilhausCard(const TDeviceRow& row, const TLibraryBinding& binding) : TLibraryInterface(row, binding)
{
    Address = 0;
    // A connection entry names no card beyond the library's.
    AddressLimit = Cards - 1;
}

const std::vector<AnsiString>& MeilhausCardChoices(const TIOPort&)
{
    // Refilled on every call so the captions follow the language in use; a reference handed out
    // earlier shows the latest fill.
    static std::vector<AnsiString> cards;
    cards = MeilhausCardList();
    return cards;
}

void TMeilhausCard::LinkPinEditor()
{
    if (PinPages()) {
        OfferChannelPages();
        // The hook holds a bare this, so it must be replaced or cleared before the device goes
        // away.
        PinPortDlg().PinEdit->OnChange = [this](TPinEdit* sender) {
            // The editor may show no pin, hence the null test before Configurable is read.
            if (const TPin* channel = sender->ShownPin(); channel && channel->Configurable) {
                const AnsiString text = DescribePin(*channel);
                if (!text.empty())
                    sender->InfoLabel->setText(AnsiToQString(text));
            }
        };
    }
    SetPinEditorPorts(Ports);
}

bool TMeilhausCard::RunPinPage(const TPin& channel, const std::function<void(TDefault_Dlg&)>& fill,
                               Integer helpContext)
{
    TDefault_Dlg page;
    page.SetHelpContext(helpContext);
    page.SetCaption(channel.Description);
    page.PinBtn->hide();
    fill(page);
    return page.ShowModal() == mrOk;
}

std::vector<AnsiString> MeilhausCardList()
{
    std::vector<AnsiString> cards;
    for (Integer i = 1; i <= TMeilhausCard::Cards; ++i)
        cards.push_back(Translate("Karte") + " #" + std::to_string(i));
    return cards;
}

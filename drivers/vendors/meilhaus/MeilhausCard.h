// What the Meilhaus card drivers share: the card index 0..31 as the address
// (shown 1-based as "Karte #1" .. "Karte #32", and limited to it when read
// from a connection entry), the library's check, and the pin editor's link:
// its ports and its hooks for a channel's own page, put back in one place
// after any page is freed (freeing a settings page clears the editor's hooks
// and ports).
#pragma once

#include "hardware/framework/LibraryInterface.h"

#include <functional>
#include <vector>

class TDefault_Dlg;
class TPinEdit;

class TMeilhausCard : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TMeilhausCard, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer Cards = 32;

    TMeilhausCard() = default;
    // Loads the library silently; card index 0.
    TMeilhausCard(const TDeviceRow& row, const TLibraryBinding& binding);

    // The pin editor's configure button on the channel it shows: EditPin,
    // then the editor's link back and the channel shown again.
    void ConfigureShownPin(TPinEdit& editor);

protected:
    // The editor gets the ports; with PinPages its configure button and the
    // line under a shown channel come to this device.
    void LinkPinEditor();
    // A channel's page captioned with the channel's description, filled by
    // fill; true on OK.
    bool RunPinPage(const TPin& channel, const std::function<void(TDefault_Dlg&)>& fill, Integer helpContext = 0);
    // The card row's address, limited to the card indexes.
    Integer ChosenCard() const;

    virtual bool PinPages() const { return false; }
    virtual void EditPin(TPin& channel) {}
    // The text under a shown channel; empty: the editor's own.
    virtual AnsiString DescribePin(const TPin& channel) const { return {}; }
};

// "Karte #1" .. "Karte #32" in the program's language: row i is card i - 1.
std::vector<AnsiString> MeilhausCardList();

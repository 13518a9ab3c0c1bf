// What the Meilhaus card drivers share: the card index 0..31 as the address
// (shown 1-based as "Karte #1" .. "Karte #32", and limited to it when read
// from a connection entry), the library's check, and the pin editor's link:
// its ports and its hooks for a channel's own page, put back in one place
// after any page is freed (freeing a settings page clears the editor's hooks
// and ports).
#pragma once

#include "engine/AnsiLiteral.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/LibraryInterface.h"

#include <algorithm>

#include <functional>
#include <vector>

class TDefault_Dlg;

class TMeilhausCard : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TMeilhausCard, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer Cards = 32;

    TMeilhausCard() = default;
    // Loads the library silently; card index 0.
    TMeilhausCard(const TDeviceRow& row, const TLibraryBinding& binding);

protected:
    // The editor gets the ports; with PinPages its configure button opens
    // EditPin (the base's channel pages) and the line under a shown channel
    // comes from this device.
    void LinkPinEditor();
    // A channel's page captioned with the channel's description, filled by
    // fill; true on OK.
    bool RunPinPage(const TPin& channel, const std::function<void(TDefault_Dlg&)>& fill, Integer helpContext = 0);

    virtual bool PinPages() const { return false; }
    // The text under a shown channel; empty: the editor's own.
    virtual AnsiString DescribePin(const TPin& channel) const { return {}; }
};

// "Karte #1" .. "Karte #32" in the program's language: row i is card i - 1.
std::vector<AnsiString> MeilhausCardList();
const std::vector<AnsiString>& MeilhausCardChoices(const TIOPort&);

// The InstaCal board row of the boxes (the base record holds the number):
// "Board #0" .. "Board #127"; a row that shows no choice takes board 0.
inline constexpr TDeviceField InstaCalBoardRow = {
    .Access = {[](const TIOPort& device) { return device.Address; },
               [](TIOPort& device, Integer board) {
                   device.Address = std::clamp<Integer>(board, 0, Integer(BoardNumberList().size()) - 1);
               }},
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Gerät (InstaCal Bd#)"_ansi, "Device (InstaCal Bd#)", "Appareil (InstaCal Bd#)"},
    .Width = 100,
    .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& { return BoardNumberList(); },
};

// The card row (the base record holds the index): a row that shows no
// choice takes the first card, as any index outside the cards is limited.
constexpr TDeviceField MeilhausCardRow(Integer width)
{
    return {.Access = {[](const TIOPort& device) { return device.Address; },
                       [](TIOPort& device, Integer card) {
                           device.Address = std::clamp(card, 0, TMeilhausCard::Cards - 1);
                       }},
            .Place = TFieldPlace::InBaseRecord,
            .Caption = {"Karte", "Card", "Carte"},
            .Width = width,
            .Choices = MeilhausCardChoices};
}

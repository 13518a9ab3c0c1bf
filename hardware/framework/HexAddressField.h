// The base record's address as a settings row of four hexadecimal digits,
// for the cards and boxes chosen by their address.
#pragma once

#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Port.h"

// Shown as AddressHex gives it; a text handed over is read as HexToWord reads
// it (its last four digits, a character that is no digit as 0).
inline constexpr TFieldAccess HexAddressText = {
    .GetText = [](const TIOPort& device) { return AddressHex(device.Address); },
    .SetText = [](TIOPort& device, const AnsiString& text) { device.Address = HexToWord(text); },
    .Kind = TFieldKind::Text,
};

// The base address row of the cards on direct port I/O.
inline constexpr TDeviceField BaseAddressHexField = {
    .Access = HexAddressText,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Basisadresse [hex]", "Base address [hex]", "Adresse de base [hex]"},
    .Width = 50,
    .MaxLength = 4,
};

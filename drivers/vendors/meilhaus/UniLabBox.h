// What every box on the Universal Library shares: the board number the user
// gave it in the maker's configuration tool as its address (a settings row
// over "Board #0" .. "Board #127", the "Device" key of the connection), the
// library's check, and the auxiliary digital lines with a direction each.
#pragma once

#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "hardware/framework/LibraryInterface.h"

class TUniLabBox : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TUniLabBox, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer BoardNumbers = 128;

    TUniLabBox() = default;
    // Loads the library silently; board 0.
    explicit TUniLabBox(const TDeviceRow& row);

    // The board row and the ports in the pin editor, whose configure button
    // opens a page of the channel's own: a line's direction, which reaches the
    // box at the next apply or start; any other channel's rows ConfigurePin
    // adds.
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;

protected:
    // The page of a channel that is not a line; a box without such
    // channels has none.
    virtual void ConfigurePin(TPin& channel) {}

private:
    void EditPin(TPin& channel) override;
};

// The auxiliary digital lines, line by line: an input line is read every
// step, an output line written when its level changed since it was last
// sent (kept across runs); one pause after all lines.
class TUniLabLinesPort : public TIOPort {
    ZK_CLASS(TUniLabLinesPort, TIOPort)

public:
    // Eight lines "Digital IO" + i, every line an input.
    explicit TUniLabLinesPort(const AnsiString& portName = "Digital IO", const AnsiString& shortName = "IO");

    // Each line's direction to the box.
    void SetConfig();
    void MachEsJetzt() override;
};

/*
 * Turns a falling edge at the single input into one call to the front-panel window, passing a
 * number that carries both the page and the print request. The settings sheet splits that number
 * into a page and a check box and joins them again afterwards, while the record stores it joined.
 */
#include "components/system/BT_FrontplatteAktivieren.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/PanelInterfaces.h"
#include "panel/framework/Frontplatte.h"
#include "platform/Stream.h"

#include <string>

namespace {

const TComponentRow FrontplatteAktivierenRowTable[] = {
    {.Class = RowClass<TBTFPActivate>("TBTFPActivate"),
     .TypeName = {"Frontplatte\raktivieren/drucken", "Front Panel\rActivate/Print",
                  "Activation/Imprimer\rPanneau de contr."},
     .Designator = "FPA",
     .HelpContext = 18580,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "|CLK"},
     .Outputs = {.Count = 0}},
};

} // namespace

TBTFPActivate::TBTFPActivate(const TComponentRow& row) : TAnalogBT(row) {}

// The panel window of this program: the page message goes to no other
// program's window.
void TBTFPActivate::Calculate()
{
    const bool clock = InputLogic(0);
    const bool falling = LastClock && !clock;
    // Stored before the early return so that rising edges are remembered too: levels 1, 0, 0 call
    // the window in the second step alone.
    LastClock = clock;
    if (!falling)
        return;
    // Without a window that has this interface the cast gives null, and the edge is dropped, not
    // kept for later.
    if (auto* panel = dynamic_cast<IPanelOperation*>(PanelWindow))
        panel->wm_FPActivate(PanelCode);
}

void TBTFPActivate::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "FPA", 35, CentreX() - 30, CentreY() - 34);
}

AnsiString TBTFPActivate::GetHintText()
{
    return TAnalogBT::GetHintText() + "\r# " + std::to_string(PanelCode & PageMask);
}

Integer TBTFPActivate::EditProperties()
{
    Integer page = PanelCode & PageMask;
    bool print = (PanelCode & PrintFlag) != 0;
    TSettingsSheet sheet(*this);
    sheet.Props().AddSpin(Translate("Frontplatte") + " #", page, 1, MaxPage, 64);
    sheet.Props().AddCheck(Translate("Drucken"), print);
    const Integer result = sheet.Show();
    // The flag lies above the page bits, so the sum keeps both apart: page 3 with printing gives
    // 4099, and 4099 & 4095 is 3 again.
    PanelCode = page + (print ? PrintFlag : 0);
    return result;
}

void TBTFPActivate::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    writer.WriteInteger(PanelCode);
}

// Any number is harmless: the window shows only pages it has.
void TBTFPActivate::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    PanelCode = reader.ReadInteger();
}

TRowList FrontplatteAktivierenRows()
{
    return RowList(FrontplatteAktivierenRowTable);
}

/*
 * Implements a macro component, a block whose circuit is a board of its own, and the labelled pin
 * component TBTPin. The macro's Board holds either the host board or the inner one; InnerBoard
 * tells them apart by the owner, and HostBoard gives the host in both cases. Drawing takes pin
 * levels from the driver lists. Stored records consist of the base data, a short text and, for a
 * macro, the circuit passed through the OnWriteInner and OnReadInner hooks, which have to be set
 * before a macro with its circuit is written or read.
 */
#include "engine/Makro.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "engine/SelectionColor.h"
#include "engine/ShellHooks.h"
#include "platform/AnsiChars.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/Stream.h"

#include <string>

namespace {

// The driver lists may be shorter than the pin lists; a pin beyond their end counts as undriven.
TBauteilPin* DriverAt(const std::vector<TBauteilPin*>& drivers, std::size_t i)
{
    return i < drivers.size() ? drivers[i] : nullptr;
}

} // namespace

TMakro::TMakro()
{
    SetInputCount(1);
    SetOutputCount(1);
    HasPropertyDialog = true;
    HelpContext = 13010;
    Designator = "MCR";
}

TMakro::~TMakro()
{
    // The links to the macro's outputs are cleared while its board is known;
    // then the inner board goes, and the base class finds no board any more.
    ForgetOutputLinks();
    delete InnerBoard();
    Board = nullptr;
}

void TMakro::FreeInnerBoard()
{
    TPlatine* inner = InnerBoard();
    if (!inner)
        return;
    // ParentBoard must be read before the delete; afterwards Board is the host again, so HostBoard
    // answers as before and a second call does nothing.
    Board = inner->ParentBoard;
    delete inner;
}

TPlatine* TMakro::InnerBoard() const
{
    return Board && Board->OwnerMacro() == this ? Board : nullptr;
}

TPlatine* TMakro::HostBoard() const
{
    if (TPlatine* inner = InnerBoard())
        return inner->ParentBoard;
    return Board;
}

// Half the pins are inputs and half outputs, so an odd count is rounded up: 5 becomes 6, three of
// each; negative counts become 0.
void TMakro::SetPinCount(Integer n)
{
    n = std::max(n, 0);
    if (n % 2 != 0)
        ++n;
    PinCount = n;
    SetInputCount(n / 2);
    SetOutputCount(n / 2);
}

// Pins count from 1, inputs first: with 6 pins, 3 is the last input and 4 gives output index 4 - 3
// - 1 = 0. Numbers out of range, or beyond the existing pins, give null.
TBauteilPin* TMakro::MacroPin(Integer k)
{
    if (k < 1 || k > PinCount)
        return nullptr;
    if (k <= PinCount / 2)
        return k - 1 < InputCount ? &Inputs[k - 1] : nullptr;
    const Integer o = k - InputCount - 1;
    return o >= 0 && o < OutputCount ? &Outputs[o] : nullptr;
}

void TMakro::SetPinName(Integer k, const AnsiString& name)
{
    if (TBauteilPin* pin = MacroPin(k))
        pin->Name = name;
}

namespace {

// Edits one short text in the property sheet: the text after the sheet closes.
template <std::size_t N>
Integer EditShortText(const TIOBauteil& object, TShortString<N>& text)
{
    AnsiString value = text;
    const Integer result = ShellHooks.TextRowDialog ? ShellHooks.TextRowDialog(object.GetTypeName(), object.HelpContext, Translate("Bezeichnung"), value,
                                           static_cast<Integer>(N), 64)
                           : 0;
    // Written back whatever the dialog returned; without a dialog value is unchanged and the
    // result is 0.
    text = value;
    return result;
}

} // namespace

Integer TMakro::EditProperties()
{
    const Integer result = EditShortText(*this, Name);
    // Called whatever the result, so a listener cannot take it as proof of a change.
    if (OnEdited)
        OnEdited(this);
    return result;
}

Integer TBTPin::EditProperties()
{
    const Integer result = EditShortText(*this, Label);
    if (OnEdited)
        OnEdited(this);
    return result;
}

AnsiString TMakro::GetTypeName() const
{
    // The property sheet and the hint use this too, so a named macro shows its own name there in
    // place of the type.
    if (!Name.empty())
        return Name;
    return ByLanguage("Makro", "Macro", "Macro");
}

AnsiString TMakro::GetHintText()
{
    return GetTypeName() + " " + std::to_string(Number) + CR + Name;
}

void TMakro::Draw(TCanvas& canvas)
{
    canvas.Font.Name = ArialFamily;
    canvas.Font.Height = 26;
    canvas.Font.Style = fsItalic;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 3;
    auto drawPin = [&](const TBauteilPin& pin, bool isInput) {
        // Inputs are on the left and outputs on the right; mirroring swaps them.
        const bool left = isInput != Mirrored;
        // Printing in black and white overrides the selection, and the selection overrides the
        // connection state.
        canvas.Pen.Color = PrintBlackWhite ? clBlack : Selected ? SelectionColor : pin.Connected ? clBlack : clSilver;
        canvas.MoveTo(pin.X, pin.Y);
        canvas.LineTo(left ? pin.X + 40 : pin.X - 40, pin.Y);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font.Color = PrintBlackWhite ? clBlack : Selected ? SelectionColor : pin.Connected ? clMaroon : clSilver;
        const AnsiString name = pin.Name;
        // A name on the left ends 6 units before the body, which takes its measured width, so the
        // font must be set by now.
        const Integer x = left ? BodyRect.Left - canvas.TextWidth(name) - 6 : BodyRect.Right + 6;
        canvas.TextOut(x, pin.Y - 26, name);
    };
    for (const TBauteilPin& pin : Inputs)
        drawPin(pin, true);
    for (const TBauteilPin& pin : Outputs)
        drawPin(pin, false);
    canvas.Font.Style = 0;
    if (ShowLineStates)
        DrawPinLevels(canvas);

    canvas.Pen.Width = 8;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(PrintBlackWhite ? clWhite : clBlack);
    const Integer l = BodyRect.Left, t = BodyRect.Top, r = BodyRect.Right, b = BodyRect.Bottom;
    const Integer c = (l + r) / 2;
    // A block with a notch in the middle of its top edge (bottom when mirrored).
    if (!Mirrored)
        canvas.Polygon({TPoint{l, t}, TPoint{c - 20, t}, TPoint{c - 20, t + 20}, TPoint{c + 20, t + 20},
                        TPoint{c + 20, t}, TPoint{r, t}, TPoint{r, b - 1}, TPoint{l, b - 1}, TPoint{l, t}});
    else
        canvas.Polygon({TPoint{r, b}, TPoint{c + 20, b}, TPoint{c + 20, b - 20}, TPoint{c - 20, b - 20},
                        TPoint{c - 20, b}, TPoint{l, b}, TPoint{l, t}, TPoint{r, t}, TPoint{r, b}});
    // The caption comes after the filled block, which would cover it, and the clear brush keeps
    // the fill visible behind the letters.
    canvas.Brush.Style = TBrushStyle::bsClear;
    DrawVerticalCaption(canvas, Name, PrintBlackWhite ? clBlack : clWhite);

    if (!Designator.empty()) {
        const AnsiString text = AnsiLeftStr(Designator + std::to_string(Number), 20);
        canvas.Font.Height = 26;
        canvas.Font.Style = fsItalic;
        canvas.Font.Color = PrintBlackWhite ? clBlack : clSilver;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.TextOut(l + (BodyRect.Width() - canvas.TextWidth(text)) / 2, b - 30, text);
        canvas.Font.Style = 0;
    }
}

void TMakro::DrawPinLevels(TCanvas& canvas)
{
    // Levels are shown without asking whether the simulation runs, and an undriven pin counts as
    // high.
    auto high = [](const TBauteilPin* driver) { return !driver || driver->Value >= LogicThreshold; };
    for (std::size_t i = 0; i < Inputs.size(); ++i)
        TGrundBT::DrawLevelLine(*this, canvas, Inputs[i], high(DriverAt(InputDrivers, i)), true);
    for (std::size_t i = 0; i < Outputs.size(); ++i)
        TGrundBT::DrawLevelLine(*this, canvas, Outputs[i], high(DriverAt(OutputDrivers, i)), false);
}

void TMakro::DrawLiveState(TCanvas& canvas)
{
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        const TBauteilPin* driver = DriverAt(InputDrivers, i);
        const bool high = SimulationRunning && (!driver || driver->Value >= LogicThreshold);
        TGrundBT::DrawStateMark(*this, canvas, Inputs[i], high, true);
    }
    for (std::size_t i = 0; i < Outputs.size(); ++i) {
        const TBauteilPin* driver = DriverAt(OutputDrivers, i);
        // An undriven output is low here while an undriven input is high; when the simulation
        // stands still, all marks are low.
        const bool high = SimulationRunning && driver && driver->Value >= LogicThreshold;
        TGrundBT::DrawStateMark(*this, canvas, Outputs[i], high, false);
    }
}

void TMakro::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    writer.WriteString(Name);
    if (!OnWriteInner) {
        // The macro palette's library holds its macros without their circuits;
        // anywhere else the record would be cut short.
        if (const TPlatine* host = HostBoard(); host && host->WritingLibrary)
            return;
        // By now the base data and the name have gone to the writer, so the exception leaves a
        // partial record behind.
        throw EFilerError("Makro ohne Platine");
    }
    OnWriteInner(this, stream, writer);
}

void TMakro::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TIOBauteil::ReadData(stream, reader, version);
    // The order mirrors WriteData: base data, name, circuit.
    Name = reader.ReadString();
    if (!OnReadInner) {
        // A palette entry of the macro library comes without its circuit.
        if (LibraryLoading)
            return;
        throw EReadError("Makro ohne Platine");
    }
    OnReadInner(this, stream, reader, version);
}

TBTPin::TBTPin()
{
    SetInputCount(1);
    SetOutputCount(0);
    Designator = "Pin";
    HasPropertyDialog = true;
    HelpContext = 18520;
}

void TBTPin::InputsCreated()
{
    for (TBauteilPin& pin : Inputs)
        pin.Name = "";
}

AnsiString TBTPin::GetTypeName() const
{
    return ByLanguage("Pin (Makros)", "Macro pin", "Broche macro");
}

AnsiString TBTPin::GetHintText()
{
    AnsiString text = TIOBauteil::GetHintText();
    if (!Label.empty())
        text += CR + Label;
    return text;
}

void TBTPin::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    canvas.Font.Name = ArialFamily;
    canvas.Font.Height = 26;
    canvas.Font.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsClear;
    const AnsiString label = Label;
    const Integer centreY = BodyRect.Top + BodyRect.Height() / 2;
    // A label 40 wide in a body 100 wide starts 30 to the right of its left edge.
    canvas.TextOut(BodyRect.Left + (BodyRect.Width() - canvas.TextWidth(label)) / 2, centreY - 24, label);
}

void TBTPin::WriteData(TStream& stream, TWriter& writer)
{
    TIOBauteil::WriteData(stream, writer);
    writer.WriteString(Label);
}

void TBTPin::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TIOBauteil::ReadData(stream, reader, version);
    // Must stay after the base data, where WriteData puts it.
    Label = reader.ReadString();
}

/*
 * Creates board objects by class name and gives components their pin lists, geometry, stream
 * records and writes to shared nets. Creation has two phases, constructor then AfterConstruction,
 * because defaults such as the caption need virtual calls that reach the final class. A changed
 * pin count rebuilds the whole list on that side, so links to old outputs are cleared first and a
 * new layout follows. Body and pin positions derive from X, Y, the counts and Mirrored, and
 * LayoutPins has to run after a change to any of them.
 */
#include "engine/Bauteil.h"

#include "engine/Coordinates.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "engine/SelectionColor.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/Fonts.h"
#include "platform/Stream.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

void TBauteilPin::SetText(const AnsiString& text)
{
    Text = text;
    Value = StrToValue(text);
    if (text == "True")
        Value = HighLevel;
    // A text pin takes its level from Text and other pins from Value, so both must be set before
    // this call.
    UpdateLevel();
}

void TBauteil::WriteData(TStream&, TWriter& writer)
{
    writer.WriteInteger(DataVersion);
}

void TBauteil::ReadData(TStream&, TReader& reader, Byte)
{
    DataVersion = reader.ReadInteger();
}

TBauteil* CreateBauteil(std::string_view className)
{
    const TClassInfo& info = FindClass(className);
    // The class is checked before anything is created: a rejected name leaves no object to free,
    // and the static_cast below relies on the result.
    if (!info.InheritsFrom(TBauteil::StaticClass()))
        throw EReadError(SInvalidPropertyValue);
    auto* object = static_cast<TBauteil*>(CreateObjectByName(className));
    object->AfterConstruction();
    return object;
}

TIOBauteil* CreateComponent(std::string_view className)
{
    // The holder owns the object until the cast succeeds; for a board object without pins the
    // result is nullptr and the object is deleted on return.
    std::unique_ptr<TBauteil> object(CreateBauteil(className));
    auto* component = dynamic_cast<TIOBauteil*>(object.get());
    if (component)
        object.release();
    return component;
}

void ForEachRegisteredComponent(const std::function<void(const TClassInfo&, TIOBauteil&)>& f)
{
    for (const TClassInfo* info : RegisteredClasses()) {
        if (!info->Create || !info->InheritsFrom(TIOBauteil::StaticClass()))
            continue;
        std::unique_ptr<TPersistent> object(info->Create(*info));
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (!component)
            continue;
        // The factory is called directly here, not through CreateBauteil, so the second
        // construction phase must be run before f sees the instance.
        component->AfterConstruction();
        f(*info, *component);
    }
}

TIOBauteil::TIOBauteil()
{
    X = 300;
    Y = 300;
    // A virtual call in a constructor stops at this class, so this layout uses the base BodyWidth;
    // AfterConstruction repeats it with the final override.
    LayoutPins();
}

TIOBauteil::TIOBauteil(const TComponentRow& row) : Row(&row)
{
    X = 300;
    Y = 300;
    Designator = row.Designator;
    HelpContext = row.HelpContext;
    HasPropertyDialog = row.HasDialog;
    PanelElementClass = row.ElementClass;
    // Row is already set by the initialiser list, so the pins get the row's names. The
    // InputsCreated and OutputsCreated overrides of derived classes are not reached yet.
    SetInputCount(row.Inputs.Count);
    SetOutputCount(row.Outputs.Count);
    LayoutPins();
}

TIOBauteil::~TIOBauteil()
{
    // Must happen while Outputs still exists, because the board is given the addresses of its
    // pins.
    ForgetOutputLinks();
}

void TIOBauteil::AfterConstruction()
{
    if (Row) {
        InputsCreated();
        OutputsCreated();
    }
    // The type name is the most derived class's, so it can only be taken now.
    if (Caption.empty())
        Caption = GetTypeName();
    LayoutPins();
}

void TIOBauteil::ForgetOutputLinks() const
{
    // The Referenced flags spare the board a search when nothing points at these outputs.
    const bool referenced =
        std::any_of(Outputs.begin(), Outputs.end(), [](const TBauteilPin& p) { return p.Referenced; });
    if (!referenced)
        return;
    if (TPlatine* host = HostBoard())
        host->RootBoard()->ForgetPins(Outputs.data(), Outputs.size());
}

void TIOBauteil::RebuildPins(TPinList& pins, Integer n, char prefix, const char* names)
{
    PinLinksChanged();
    // Clearing before the resize gives every pin its default state; a resize alone would keep the
    // old links, values and inversions of the surviving pins.
    pins.clear();
    pins.resize(static_cast<std::size_t>(n));
    if (!names) {
        for (Integer i = 0; i < n; ++i)
            pins[i].Name = std::string(1, prefix) + std::to_string(i);
        return;
    }
    // Takes one name per pin up to the next comma. With "A,B" and n = 3 the pins are called A, B
    // and the empty string; names beyond n are ignored.
    std::string_view rest = names;
    for (Integer i = 0; i < n && !rest.empty(); ++i) {
        const std::size_t comma = rest.find(',');
        pins[i].Name = AnsiString(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
}

void TIOBauteil::SetInputCount(Integer n)
{
    // The same count keeps the pins and the wires on them.
    n = std::max(n, 0);
    if (n == InputCount)
        return;
    // Listeners are called while the old pins and the old count are still in place.
    if (OnBeforePinsChange)
        OnBeforePinsChange(this);
    InputCount = n;
    RebuildPins(Inputs, n, 'E', Row ? Row->Inputs.Names : nullptr);
    // The hook runs after the default names are set, so an override can replace them, and the
    // layout is finished before OnPinsChanged is called.
    InputsCreated();
    LayoutPins();
    if (OnPinsChanged)
        OnPinsChanged(this);
}

void TIOBauteil::SetOutputCount(Integer n)
{
    n = std::max(n, 0);
    if (n == OutputCount)
        return;
    if (OnBeforePinsChange)
        OnBeforePinsChange(this);
    // Inputs and wired groups elsewhere hold raw pointers to these pins. They must be cleared
    // before RebuildPins destroys the pins, or they would dangle.
    ForgetOutputLinks();
    OutputCount = n;
    RebuildPins(Outputs, n, 'A', Row ? Row->Outputs.Names : nullptr);
    OutputsCreated();
    LayoutPins();
    if (OnPinsChanged)
        OnPinsChanged(this);
}

Integer TIOBauteil::BodyWidth() const
{
    const Integer m = std::max(InputCount, OutputCount);
    if (m <= 4)
        return 100;
    if (m <= 8)
        return 140;
    return 160;
}

namespace {

// A line break becomes one blank, whether it came as CR, LF or CR LF.
AnsiString OneLine(const AnsiString& text)
{
    AnsiString line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is dropped and its LF becomes the blank, so "A\r\nB" gives "A B"
        // with a single blank.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

} // namespace

void TIOBauteil::SetCaption(const AnsiString& text)
{
    // The type name is the default caption as it stands, a line break in it
    // included: a component saved with it reads back unchanged.
    const bool typeName = text == GetTypeName() ||
                          (Row && std::any_of(std::begin(Row->TypeName), std::end(Row->TypeName),
                                              [&](const char* name) { return name && text == name; }));
    Caption = typeName ? text : OneLine(text);
}

void TIOBauteil::SetSelected(bool selected)
{
    TBauteil::SetSelected(selected);
    TPlatine* host = HostBoard();
    // Stubs are board objects with a flag of their own, so the selection is passed on to each.
    // Without a host board the flags still change, but no repaint is requested.
    for (TPinList* pins : {&Inputs, &Outputs})
        for (TBauteilPin& pin : *pins)
            if (pin.Stub) {
                pin.Stub->Selected = selected;
                if (host)
                    host->InvalidateObject(pin.Stub);
            }
}

bool TIOBauteil::HitTest(TPoint devicePoint, const TCanvas& canvas) const
{
    return canvas.Mapping().LPtoDP(GetBounds()).Contains(devicePoint);
}

void TIOBauteil::MoveBy(TPoint offset)
{
    X += offset.X;
    Y += offset.Y;
    LayoutPins();
}

TRect TIOBauteil::GetBounds() const
{
    TRect r{BodyRect.Left - 8, BodyRect.Top - 8, BodyRect.Right + 8, BodyRect.Bottom + 8};
    // These references alias the edges of r, so the code below widens the correct side in either
    // orientation. With the body from 300 to 400 and pins on both sides, the bounds run from 300 -
    // 8 - 60 = 232 to 468.
    Integer& inputSide = Mirrored ? r.Right : r.Left;
    Integer& outputSide = Mirrored ? r.Left : r.Right;
    if (InputCount > 0)
        inputSide += Mirrored ? 60 : -60;
    if (OutputCount > 0)
        outputSide += Mirrored ? -60 : 60;
    if (InputCount == 0 && OutputCount == 0)
        r.Left -= 60;
    return r;
}

// Places the pins of each side 40 units apart and centres them as far as rounding allows. With 4
// inputs, 1 output and PinSpacing 20, m is 4 and the body is 200 high: the inputs start at 2 * 10
// / 5 / 2 * 20 = 40, and the single output sits at 10 / 2 * 20 = 100, the middle.
void TIOBauteil::LayoutPins()
{
    const Integer m = std::max({InputCount, OutputCount, 1});
    BodyRect = {X, Y, X + BodyWidth(), Y + 40 * (m + 1)};
    // Offset of the first pin from the top: 2(m+1)/(n+1) pin spacings,
    // rounded to the nearest whole number, halves to even.
    auto firstOffset = [&](Integer n) {
        const Integer num = 2 * (m + 1);
        const Integer den = n + 1;
        Integer q = num / den;
        // Comparing twice the remainder with the divisor rounds without fractions. For n = 3, m =
        // 4 gives 10/4 = 2.5 and stays at 2, while m = 6 gives 14/4 = 3.5 and becomes 4.
        const Integer twiceRest = 2 * (num % den);
        if (twiceRest > den || (twiceRest == den && (q & 1)))
            ++q;
        return q * PinSpacing;
    };
    auto place = [&](TPinList& pins, bool topDown, Integer x) {
        const Integer n = static_cast<Integer>(pins.size());
        if (n == 0)
            return;
        const Integer offset = firstOffset(n);
        for (Integer i = 0; i < n; ++i) {
            const Integer k = topDown ? i : n - 1 - i;
            pins[i].X = x;
            pins[i].Y = Y + offset + 40 * k;
            pins[i].StubLength = 40;
        }
    };
    const Integer left = BodyRect.Left - 40;
    const Integer right = BodyRect.Right + 40;
    if (!Mirrored) {
        place(Inputs, true, left);
        place(Outputs, false, right);   // the last output on top
    } else {
        // Mirroring swaps the sides and also the direction of counting: inputs now run bottom up
        // and outputs top down.
        place(Inputs, false, right);
        place(Outputs, true, left);
    }
}

void TIOBauteil::SetMirrored(bool mirrored)
{
    Mirrored = mirrored;
    LayoutPins();
}

void TIOBauteil::WriteData(TStream& stream, TWriter& writer)
{
    TBauteil::WriteData(stream, writer);
    writer.WriteInteger(X);
    writer.WriteInteger(Y);
    writer.WriteInteger(InputCount);
    writer.WriteInteger(OutputCount);
    writer.WriteBoolean(Mirrored);
    // The flags carry no count of their own; the reader relies on the pin counts written above to
    // know how many follow.
    for (const TBauteilPin& pin : Inputs)
        writer.WriteBoolean(pin.Inverted);
    for (const TBauteilPin& pin : Outputs)
        writer.WriteBoolean(pin.Inverted);
    writer.WriteBoolean(RuntimeAdjustable);
    writer.WriteString(GetCaption());
}

namespace {

// A count outside what the component's row allows is a damaged record.
Integer ReadPinCount(TReader& reader, const TPinSide* side)
{
    const Integer n = reader.ReadInteger();
    // Rejecting the count here keeps a damaged record from causing a huge allocation.
    if (n < 0 || n > MaxPinCount || (side && !side->Allows(n)))
        throw EReadError(SInvalidPropertyValue);
    return n;
}

} // namespace

void TIOBauteil::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TBauteil::ReadData(stream, reader, version);
    X = ReadBoardCoordinate(reader);
    Y = ReadBoardCoordinate(reader);
    // Both counts are read and checked before either is applied, so a bad output count throws
    // while the pin lists are still untouched.
    const Integer inputs = ReadPinCount(reader, Row ? &Row->Inputs : nullptr);
    const Integer outputs = ReadPinCount(reader, Row ? &Row->Outputs : nullptr);
    SetInputCount(inputs);
    SetOutputCount(outputs);
    SetMirrored(reader.ReadBoolean());
    // Unchanged counts make the setters return early without advancing the generation, yet the
    // inversions are overwritten below, so a compiled step must be invalidated here.
    PinLinksChanged();
    // Records below fvPages hold no inversion flags. Reading them anyway would consume the fields
    // that follow.
    if (version < fvPages) {
        for (TBauteilPin& pin : Inputs)
            pin.Inverted = false;
        for (TBauteilPin& pin : Outputs)
            pin.Inverted = false;
    } else {
        for (TBauteilPin& pin : Inputs)
            pin.Inverted = reader.ReadBoolean();
        for (TBauteilPin& pin : Outputs)
            pin.Inverted = reader.ReadBoolean();
    }
    if (version < fvLooks) {
        RuntimeAdjustable = false;
        Caption = GetTypeName();
    } else {
        RuntimeAdjustable = reader.ReadBoolean();
        // The caption is read even when it is not used, so that the reader stands at the next
        // field.
        const AnsiString caption = reader.ReadString();
        // Library entries keep their type names.
        if (!LibraryLoading)
            SetCaption(caption);
    }
    LayoutPins();
}

AnsiString TIOBauteil::GetTypeName() const
{
    if (!Row)
        return {};
    return ByLanguage(Row->TypeName[0], Row->TypeName[1], Row->TypeName[2]);
}

TColor TIOBauteil::FigureColor() const
{
    return Selected ? SelectionColor : SymbolColor;
}

AnsiString TIOBauteil::StateSection(const AnsiString& boardSection) const
{
    return boardSection + "." + AnsiString(Designator) + std::to_string(Number);
}

AnsiString TIOBauteil::GetHintText()
{
    AnsiString text;
    if (!Designator.empty())
        text = Designator + " " + std::to_string(Number) + CR;
    const AnsiString caption = GetCaption();
    const AnsiString typeName = GetTypeName();
    // An unchanged default caption is left out, since the type name follows anyway.
    if (caption != typeName)
        text += caption + CR;
    return text + typeName;
}

AnsiString TIOBauteil::InputString(Integer i) const
{
    const TBauteilPin* source = Inputs[i].Source;
    if (!source)
        return {};
    // Text is passed on as it stands and other values are formatted; the input's inversion has no
    // effect here.
    if (source->IsTextPin())
        return source->Text;
    return ValueToStr(source->Value);
}

void TIOBauteil::WriteWiredOr(TBauteilPin& pin, Extended level)
{
    // OwnValue keeps each output's share apart from Value, which holds the result of the whole
    // net. With shares 5 and 0 all members read 5; when the first then writes 0, no high share is
    // left and the net falls. Testing Value instead would hold it high.
    pin.OwnValue = level;
    bool high = false;
    for (const TBauteilPin* member : pin.WiredGroup)
        high = high || member->OwnValue > LogicThreshold;
    const Extended result = high ? HighLevel : LowLevel;
    for (TBauteilPin* member : pin.WiredGroup)
        member->SetValue(result);
}

void TIOBauteil::WriteWiredSum(TBauteilPin& pin, Extended v)
{
    // The share is replaced, not added: shares 2 and 3 give 5 on every member, and rewriting the
    // first as 1 gives 4.
    pin.OwnValue = v;
    Extended sum = 0.0L;
    for (const TBauteilPin* member : pin.WiredGroup)
        sum += member->OwnValue;
    for (TBauteilPin* member : pin.WiredGroup)
        member->SetValue(sum);
}

void TIOBauteil::DrawRotatedText(TCanvas& canvas, Integer x, Integer y, Integer angle, const AnsiString& text) const
{
    const TFont saved = canvas.Font;
    canvas.Font.Name = ArialFamily;
    // Escapement counts tenths of a degree, so 90 degrees becomes 900. The font height is left as
    // the caller set it.
    canvas.Font.Escapement = angle * 10;
    canvas.Font.Weight = 400;
    canvas.Font.Style = 0;
    canvas.TextOut(x, y, text);
    canvas.Font = saved;
}

void TIOBauteil::DrawVerticalCaption(TCanvas& canvas, const AnsiString& caption, TColor colour) const
{
    // A device name with a line break ("CodeMercs" CR "IO-Warrior 56") reads as one line.
    const AnsiString text = OneLine(caption);
    canvas.Font.Name = ArialFamily;
    canvas.Font.Height = 32;
    const Integer centreX = BodyRect.Left + BodyRect.Width() / 2;
    const Integer centreY = BodyRect.Top + BodyRect.Height() / 2 - 10;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const Integer textHeight = canvas.TextHeight(text);
    const Integer room = BodyRect.Height() - 75;
    // Shrinks the font one unit at a time until the text, measured horizontally, fits the body
    // height less 75; a body 200 high leaves 125. The limit of 5 ends the loop when no size fits.
    while (canvas.TextWidth(text) > room && canvas.Font.Height > 5)
        --canvas.Font.Height;
    --canvas.Font.Height;
    canvas.Font.Color = Selected ? 255 : colour;
    const Integer width = canvas.TextWidth(text);
    // Text that is still too long is not drawn at all. Turned by 90 degrees it runs upwards, so it
    // starts half its width below the centre.
    if (width <= room)
        DrawRotatedText(canvas, centreX - textHeight / 2, centreY + width / 2, 90, text);
}

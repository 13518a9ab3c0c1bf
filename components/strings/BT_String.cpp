/*
 * Supplies what the text components share: storage for number inputs read as text, the body label,
 * and the choice lists for settings. InputsCreated sizes the storage to the pins, and NumberText
 * fills it when InputText meets a source that is not a text pin.
 */
#include "components/strings/BT_String.h"

#include "platform/Canvas.h"
#include "platform/DeviceBytes.h"

#include <algorithm>

void TStrBT::InputsCreated()
{
    // NumberText indexes this list without a check, so a derived class that overrides
    // InputsCreated has to call this one too.
    numberTexts_.assign(Inputs.size(), AnsiString());
}

const AnsiString& TStrBT::NumberText(Integer i)
{
    AnsiString& text = numberTexts_[static_cast<std::size_t>(i)];
    // A slot per input lets a caller hold references to several inputs at once; reading the same
    // input again overwrites its text.
    text = InputString(i);
    return text;
}

void TStrBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TColor colour = FigureColor();
    const AnsiString label = label_;
    canvas.Pen.Color = colour;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 38;
    canvas.Font.Style = 0;
    canvas.Font.Color = colour;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    // TextWidth measures with the font set above, so the font must be chosen first.
    canvas.TextOut(cx - canvas.TextWidth(label) / 2, cy - 24, label);
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

std::vector<AnsiString> TStrBT::SeparatorChoices()
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::vector<AnsiString> choices;
    choices.reserve(256);
    for (int code = 0; code < 256; ++code) {
        AnsiString entry = "$";
        // The upper four bits give the first digit and the lower four the second: code 59 is 3 and
        // 11, hence "$3B".
        entry += hex[code >> 4];
        entry += hex[code & 15];
        entry += " - ";
        entry += SeparatorText(code);
        choices.push_back(std::move(entry));
    }
    return choices;
}

AnsiString TStrBT::SeparatorText(Integer code)
{
    return TDeviceBytes::Of(static_cast<Byte>(code)).Text();
}

std::vector<AnsiString> TStrBT::CountChoices()
{
    std::vector<AnsiString> counts;
    for (Integer n = MinCount; n <= MaxCount; ++n)
        counts.push_back(std::to_string(n));
    return counts;
}

Integer TStrBT::ClampSeparator(Integer code)
{
    return std::clamp<Integer>(code, 0, 255);
}

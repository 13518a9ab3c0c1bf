#include "panel/elements/FP_NumEingabe.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/elements/ImageMapPage.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "platform/VirtualKeys.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QPainter>

#include <cmath>

namespace {

// The RETURN key's arrow: down from the upper right, then left to a head.
// Drawn pixel by pixel on a key colour, which the button takes from the
// lower left pixel and leaves out.
QImage ReturnGlyph()
{
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(255, 0, 255));
    QPainter p(&glyph);
    p.fillRect(11, 3, 2, 8, Qt::black);
    p.fillRect(6, 9, 6, 2, Qt::black);
    for (int i = 0; i < 4; ++i)
        p.fillRect(2 + i, 10 - i, 1, 2 * i + 2, Qt::black);
    return glyph;
}

// Characters that would end the form's value attribute or start a tag.
AnsiString HtmlAttribute(const AnsiString& text)
{
    AnsiString out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

TNumEingabe::TNumEingabe()
{
    resize(96, 21);
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BorderWidth = 0;
    HintergrundFarbe = 0;

    Edit = new TUCLEdit(this);
    Edit->SetCtlXP(false);
    Edit->SetCtl3D(false);
    Edit->Bevel().SetWidthInner(0);
    Edit->Bevel().SetWidthOuter(0);
    Edit->Bevel().SetMode(TUCLBevelMode::bmStandard);
    Edit->setFont(QFont(QStringLiteral("Arial")));
    // The element's focus is the edit's: a click beside the text (the
    // button's, which the element also sees) does not end the entry.
    setFocusProxy(Edit);
    Edit->OnChange = [this](TPersistent*) { MarkUnaccepted(); };
    Edit->OnKeyDown = [this](TPersistent*, Word& key, Byte) { EditKeyDown(key); };
    Edit->OnEnter = [this](TPersistent*) { Edit->SetIntegerOption(2, 0); };
    Edit->OnExit = [this](TPersistent*) { AcceptInput(); };
    Edit->OnDblClick = [this](TPersistent*) {
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
        }
    };

    ReturnButton = new TUCLSpeedButton(this);
    ReturnButton->SetGlyph(ReturnGlyph());
    // A click confirms; the focus stays in the edit.
    ReturnButton->setFocusPolicy(Qt::NoFocus);
    ReturnButton->OnClick = [this](TPersistent*) { AcceptInput(); };

    Edit->SetText(AnsiToQString(ShownText(0)));
    ApplyColours();
    SetHint(ByLanguage<AnsiString>("Numerische Eingabe", "Numeric input", "Entr\xE9" "e num\xE9rique"));
    Fresh = true;
    CreateHotkeys(HotkeyCount);
    ExtraList = {" ---", "= NUL", "= RST"};
    Layout();
}

TNumEingabe::~TNumEingabe() = default;

AnsiString TNumEingabe::ShownText(double value)
{
    AnsiString text = FloatToText(value);
    text.insert(text.begin(), ' ');
    return text;
}

// ---- Layout and colours

void TNumEingabe::Layout()
{
    const Integer fw = FrameWidth();
    const Integer h = std::max(height() - 2 * fw, 0);
    const Integer editWidth = std::max(width() - 2 * fw - ButtonWidth, 0);
    Edit->setGeometry(fw, fw, editWidth, h);
    ReturnButton->setGeometry(fw + editWidth, fw, ButtonWidth, h);
    QFont font = Edit->font();
    font.setPixelSize(std::max(h - 4, 1));
    Edit->setFont(font);
}

void TNumEingabe::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    TFP_Element::SetBounds(left, top, width, height);
    Layout();
}

void TNumEingabe::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    Layout();
}

void TNumEingabe::ApplyColours()
{
    Edit->SetColor(HintergrundFarbe);
    Edit->SetFontColor(TextColor);
}

void TNumEingabe::SetHintergrundFarbe(TColor color)
{
    // The panel's paint passes the colour on every paint: an unconfirmed
    // text keeps its marking.
    if (Edit && color != HintergrundFarbe)
        Edit->SetColor(color);
    TFP_Element::SetHintergrundFarbe(color);
}

void TNumEingabe::MarkUnaccepted()
{
    Edit->SetColor(~TextColor & 0xFFFFFF);
}

// ---- Entry

void TNumEingabe::EditKeyDown(Word key)
{
    if (key == VK_RETURN) {
        AcceptInput();
        return;
    }
    // The first key after an accepted value starts a new number.
    if (Fresh) {
        Edit->SelectAll();
        Edit->ReplaceSelection(QString());
    }
    Fresh = false;
}

void TNumEingabe::AcceptInput()
{
    const auto typed = static_cast<double>(TextToFloat(QStringToAnsi(Edit->GetText())));
    if (std::isfinite(typed))
        Value = typed;
    Edit->SetText(AnsiToQString(ShownText(Value)));
    if (OnSetWert)
        OnSetWert(this);
    ApplyColours();
    Fresh = true;
    update();
}

void TNumEingabe::Take(long double value)
{
    const auto v = static_cast<double>(value);
    Edit->SetText(AnsiToQString(ShownText(std::isfinite(v) ? v : Value)));
    AcceptInput();
}

void TNumEingabe::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case ToZero: Take(0.0); break;
    case ToDefault: Take(DefaultValue); break;
    default: Take(Value); break;
    }
}

// ---- Run-time state

void TNumEingabe::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // The text as shown, also one not yet confirmed.
    file.WriteString(StateSection(prefix), "Value", QStringToAnsi(Edit->GetText()));
}

bool TNumEingabe::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "Value");
    Take(TextToFloat(file.ReadString(section, "Value", "0")));
    return true;
}

// ---- The record

void TNumEingabe::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    writer.WriteInteger(width());
    writer.WriteInteger(height());
    WriteRawDouble(writer, DefaultValue);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawLong(writer, TextColor);
}

void TNumEingabe::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = std::clamp(reader.ReadInteger(), 0, MaxElementExtent);
    const Integer h = std::clamp(reader.ReadInteger(), 0, MaxElementExtent);
    const double preset = ReadRawDouble(reader);
    const TColor background = ReadRawLong(reader);
    const TColor text = ReadRawLong(reader);
    SetBounds(x(), y(), w, h);
    if (std::isfinite(preset))
        DefaultValue = preset;
    HintergrundFarbe = background;
    TextColor = text;
    Edit->SetText(AnsiToQString(ShownText(DefaultValue)));
    ApplyColours();
    if (version < 43)
        BevelWidth = std::max(BevelWidth - 1, 0);
    Layout();
    update();
}

// ---- Settings

Integer TNumEingabe::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(18160);
    TPropScrollbox& props = *dlg.Props;
    TColor text = TextColor, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), text);
    AddBackgroundRow(background);
    AnsiString preset = FloatToText(DefaultValue);
    props.AddEdit(Translate("Vorgabe"), preset, 0, 64);
    props.AddCaption(Translate("Hotkeys"));
    for (Integer n = 0; n < HotkeyCount; ++n)
        props.AddHotkey(Translate("Hotkey") + " " + std::to_string(n + 1), *Hotkeys[n], ExtraList);
    const Integer result = ShowSettings(dlg);

    if (result == 1) {
        TextColor = text;
        HintergrundFarbe = background;
        ApplyColours();
    }
    if (const auto value = static_cast<double>(TextToFloat(preset)); std::isfinite(value))
        DefaultValue = value;
    update();
    return result;
}

// ---- Web

void TNumEingabe::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TNumEingabe::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    lines.push_back(HtmlAreaRect(1, ControlRectInElement(*this), Hint()));
    lines.push_back("</map>");
}

void TNumEingabe::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    const AnsiString field = "<input style=\"width:" + std::to_string(width()) + "px;\" name=\"Client" +
                             std::to_string(WebClientNumber) + ".FPL" + std::to_string(FrontplattenNR()) + "." +
                             GetWebId() + "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"" +
                             HtmlAttribute(QStringToAnsi(Edit->GetText())) + "\">";
    const AnsiString submit = "<input type=\"submit\" value=\"" + Translate("Absenden") + "\">";
    lines.insert(lines.end(), {"</BR>", "<form action=\"/Submit\">", field, submit, "</form>"});
}

void TNumEingabe::WebSetValue(const AnsiString& value)
{
    Take(TextToFloat(value));
}

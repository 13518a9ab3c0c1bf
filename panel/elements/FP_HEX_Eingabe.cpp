/*
 * Keeps one digit in Stand and lets every input change it through SetStand, which wraps or refuses
 * the value. The buttons, the mouse wheel, Page Up, Page Down and the web actions go through Step,
 * which takes the focus first; hotkeys, Home, End and a loaded state call SetStand directly.
 * Layout places the two buttons at the bottom, and Paint reads their height back to fit the digit
 * above them. WriteData and ReadData carry the settings with the default digit, while SaveState
 * and LoadState carry the current digit.
 */
#include "panel/elements/FP_HEX_Eingabe.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Hex.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/ImageMapPage.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

THexInput::THexInput()
{
    // The caption doubles as the tool tip, and WriteHtmlControls takes the text of the web areas
    // from that tool tip.
    auto button = [this](const char* caption, TNotifyEvent click) {
        auto* b = new TUCLSpeedButton(this);
        b->SetCaption(QString::fromLatin1(caption));
        b->setToolTip(QString::fromLatin1(caption));
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        // A click steps the digit; the element takes the focus itself.
        b->setFocusPolicy(Qt::NoFocus);
        b->OnClick = std::move(click);
        return b;
    };
    // Both buttons are created before anything that can lead to Layout or ApplyButtonColours,
    // which use them without a null check.
    PlusButton = button("+", [this](TPersistent*) { Step(+1); });
    MinusButton = button("-", [this](TPersistent*) { Step(-1); });
    PlusButton->setGeometry(0, 27, 14, 14);
    MinusButton->setGeometry(13, 27, 14, 14);

    BevelOuter = bvLowered;
    BevelWidth = 1;
    resize(27, 41);
    HintergrundFarbe = 0;
    SetHint(ByLanguage<AnsiString>("Einsteller (HEX)", "HEX selector", "S\xE9lecteur HEX"));
    setFocusPolicy(Qt::StrongFocus);
    CreateHotkeys(HotkeyCount);
    // The entries stand in the order of TAction: " ---" at 0 is NoAction and "= DEC" at 5 is
    // StepDown. A new action needs its place in both.
    ExtraList = {" ---", "= MIN", "= MAX", "= RST", "= INC", "= DEC"};
    // Qt holds back the resize event of a hidden widget, so the buttons are placed here, once
    // bevel and size are set.
    Layout();
}

THexInput::~THexInput() = default;

// ---- The digit

void THexInput::SetStand(Integer value)
{
    // -1 is tested before the other negative values, which are refused. In 0..9 a step from 9
    // gives 10 and wraps to 0, while a kept 12 steps to 13 and goes on to 15, where 16 becomes 0.
    if (value == -1)
        value = Highest();
    else if (value == Highest() + 1 || value > LastDigit)
        value = 0;   // up from F in 0..9 too: a step never leaves the digits
    else if (value < 0)
        return;   // no digit: the digit stays
    Stand = value;
    update();
}

void THexInput::Step(Integer delta)
{
    if (isEnabled() && isVisible())
        setFocus(Qt::OtherFocusReason);
    // The sum may lie one past either end; SetStand does the wrapping. A disabled or hidden
    // element is still stepped, only without taking the focus.
    SetStand(Stand + delta);
}

void THexInput::HotkeyPressed(THotkey* hotkey)
{
    // These call SetStand and not Step, so a hotkey leaves the keyboard focus where it is.
    switch (hotkey->ActionIndex) {
    case ToMin: SetStand(0); break;
    case ToMax: SetStand(Highest()); break;
    case ToDefault: SetStand(Vorgabe); break;
    case StepUp: SetStand(Stand + 1); break;
    case StepDown: SetStand(Stand - 1); break;
    default: break;
    }
}

void THexInput::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: Step(+1); break;
    case Qt::Key_PageDown: Step(-1); break;
    case Qt::Key_End: SetStand(Highest()); break;
    case Qt::Key_Home: SetStand(0); break;
    // Returns before the accept below, so the base class decides what happens to a key not used
    // here.
    default: TFP_Element::keyPressEvent(event); return;
    }
    event->accept();
}

void THexInput::wheelEvent(QWheelEvent* event)
{
    // A purely sideways scroll has no vertical part and goes to the base class. Otherwise only the
    // sign counts: 120 and 240 both make one step.
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        TFP_Element::wheelEvent(event);
        return;
    }
    Step(dy > 0 ? +1 : -1);
    event->accept();
}

// ---- Look

void THexInput::SetZeichenFarbe(TColor color)
{
    ZeichenFarbe = color;
    ApplyButtonColours();
    update();
}

void THexInput::ApplyButtonColours()
{
    const TColor ink = GetBisteTransparent() ? ZeichenFarbe : clBlack;
    PlusButton->SetFontColor(ink);
    MinusButton->SetFontColor(ink);
}

void THexInput::SetBisteTransparent(bool transparent)
{
    // The base call comes first because ApplyButtonColours, reached through SetZeichenFarbe below,
    // asks GetBisteTransparent for the ink.
    TFP_Element::SetBisteTransparent(transparent);
    const TUCLUserButtonStyle style = transparent ? ubsFlat : ubsWin40;
    PlusButton->SetButtonStyle(style);
    MinusButton->SetButtonStyle(style);
    // Handing the colour its own value recolours the buttons for the new style and repaints.
    SetZeichenFarbe(ZeichenFarbe);
}

Integer THexInput::ButtonHeight() const
{
    return MinusButton->height();
}

void THexInput::Layout()
{
    const Integer fw = FrameWidth();
    // Example for 27 x 41 with a frame of 1: b = 25 / 2 - 1 = 11, h = 11 and top = 41 - 1 - 11 =
    // 29, so "-" starts at x = 2 and "+" at x = 14. The limits at 0 keep a tiny element from
    // getting negative sizes.
    const Integer b = std::max((width() - 2 * fw) / 2 - 1, 0);
    const Integer inner = std::max(height() - 2 * fw, 0);
    const Integer h = inner > b ? b : inner;
    const Integer top = height() - fw - h;
    MinusButton->setGeometry(fw + 1, top, b, h);
    PlusButton->setGeometry(fw + b + 2, top, b, h);
    for (TUCLSpeedButton* button : {MinusButton, PlusButton}) {
        QFont font = button->font();
        // Qt accepts only pixel sizes above 0, hence at least 1 when the buttons have no height.
        font.setPixelSize(std::max(h, 1));
        button->setFont(font);
    }
}

void THexInput::SizeChanged()
{
    Layout();
}

void THexInput::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    // ReadData sets ZeichenFarbe without its setter, so the buttons are brought into line here.
    ApplyButtonColours();
    const Integer fw = FrameWidth();
    const Integer bh = ButtonHeight();
    const bool focused = hasFocus();
    // The focus is shown by the highlight fill, even on a transparent element. The fill ends above
    // the buttons: with 27 x 41, a frame of 1 and buttons 11 high, its lower edge is 28 and the
    // buttons start at 29.
    if (focused || !GetBisteTransparent()) {
        const TColor fill = focused ? clHighlight : HintergrundFarbe;
        canvas.Brush.SetColor(fill);
        canvas.Pen.Color = fill;
        canvas.Pen.Width = 0;
        canvas.Rectangle(fw, fw, width() - fw, height() - bh - 1 - fw);
    }
    canvas.Font.Name = "Arial";
    canvas.Font.Style = fsBold;
    canvas.Font.Height = std::max(height() - 2 * fw - bh, 1);
    canvas.Font.Color = focused ? clHighlightText : ZeichenFarbe;
    DrawHexDigit(canvas, Stand, ShownChar, 0, fw, width(), height() - 2 * fw - bh);
}

// ---- The record and the state

void THexInput::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // ReadData reads these fields in the same order. DecimalMode stands last, since records before
    // fvPages end without it.
    WriteRawLong(writer, ZeichenFarbe);
    WriteRawLong(writer, HintergrundFarbe);
    writer.WriteInteger(Vorgabe);
    writer.WriteBoolean(DecimalMode);
}

void THexInput::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    ZeichenFarbe = ReadRawLong(reader);
    HintergrundFarbe = ReadRawLong(reader);
    // A default outside the digits damages the record: it would show no
    // digit, or be read as a digit nobody chose.
    Vorgabe = reader.ReadIntegerWithin(0, LastDigit, [] { return Translate("Vorgabe"); });
    SetStand(Vorgabe);
    if (version >= fvPages)
        DecimalMode = reader.ReadBoolean();
    update();
}

void THexInput::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    file.WriteInteger(StateSection(prefix), "Value", Stand);
}

bool THexInput::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "Value");
    // A number that is no digit (a stranger's file) leaves the digit as it is.
    if (const Integer stored = file.ReadInteger(section, "Value", Vorgabe); stored >= 0 && stored <= LastDigit)
        SetStand(stored);
    // True even when the number was refused; only with checkOnly does the result say whether a
    // value is there.
    return true;
}

void THexInput::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"Value"});
}

// ---- Settings

Integer THexInput::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(HexRows());
    TPropScrollbox& props = *dlg.Props;
    TColor ink = ZeichenFarbe, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), ink);
    AddBackgroundRow(background, true);
    // The combo index is the reverse of the flag: entry 0 is "0..9", so DecimalMode is set again
    // from range == 0 afterwards.
    Integer range = DecimalMode ? 0 : 1;
    props.AddCombo(Translate("Bereich"), range, {"0..9", "0..15"}, 64);
    Integer preset = Vorgabe;
    props.AddSpin(Translate("Vorgabe"), preset, 0, 15, 64);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    DecimalMode = range == 0;
    Vorgabe = preset;
    SetHintergrundFarbe(background);
    SetZeichenFarbe(ink);
    return result;
}

// ---- Web

void THexInput::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    lines.push_back(HtmlAreaRect(WebStepUp, ControlRectInElement(*PlusButton), QStringToAnsi(PlusButton->toolTip())));
    lines.push_back(
        HtmlAreaRect(WebStepDown, ControlRectInElement(*MinusButton), QStringToAnsi(MinusButton->toolTip())));
    // The area of the whole element overlaps both buttons. In an HTML image map the first matching
    // area wins, so it has to come last.
    lines.push_back(HtmlAreaRect(0, ControlRectInElement(*this), Hint()));
    lines.push_back("</map>");
}

void THexInput::WebAction(Byte code)
{
    switch (code) {
    case WebStepUp: Step(+1); break;
    case WebStepDown: Step(-1); break;
    default: TFP_Element::WebAction(code); break;
    }
}

/*
 * Keeps two text fields in step with their child editors. The shared base stores size, font and
 * colours, fits the editor inside the frame and clears it by hotkey, reaching it through virtual
 * methods that each class answers with its own Memo. The display changes its text in PutChar and
 * ClearText and keeps lines_ in step with it. The keyboard watches its memo through an event
 * filter that notes the last key while the memo still handles the key itself. Both constructors
 * must create Memo before they colour it or lay it out.
 */
#include "panel/elements/FP_ASCII_Display.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/EntryField.h"
#include "panel/elements/FP_Schalter.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "ui/controls/UCLMemo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// Bounds a loaded font height in both directions: a stored -2000 becomes -500.
constexpr Integer MaxFontHeight = 500;

// The area inside the element's frame, which the field fills.
QRect InnerRect(const TFP_Element& element)
{
    // The size is held at 0 or more, since a frame wider than half the element would otherwise
    // give a negative rectangle.
    const Integer fw = element.FrameWidth();
    return QRect(fw, fw, std::max(element.width() - 2 * fw, 0), std::max(element.height() - 2 * fw, 0));
}

} // namespace

// ---- The field's common part

TAsciiField::TAsciiField()
{
    FieldFont.Name = "Arial";
    FieldFont.Height = -11;
    CreateHotkeys(HotkeyCount);
    // The entries stand in the order of TAction: index 0 does nothing, index 1 is ToClear.
    ExtraList = {" ---", "= CLR"};
}

void TAsciiField::LayoutField()
{
    Field()->setGeometry(InnerRect(*this));
}

void TAsciiField::SizeChanged()
{
    LayoutField();
}

void TAsciiField::HotkeyPressed(THotkey* hotkey)
{
    if (hotkey->ActionIndex == ToClear)
        ClearText();
}

void TAsciiField::WriteData(TStream& stream, TWriter& writer)
{
    // The record is positional: base part, width, height, font name, height, style, text colour,
    // field colour. ReadData takes the values in the same order.
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    writer.WriteString(FieldFont.Name);
    WriteNamedInteger(writer, "FontHeight", FieldFont.Height);
    WriteRawByte(writer, FieldFont.Style);
    WriteRawLong(writer, FieldFont.Color);
    WriteRawLong(writer, FieldColor());
}

void TAsciiField::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadExtent(reader);
    const Integer h = ReadExtent(reader);
    SetBounds(x(), y(), w, h);
    FieldFont.Name = reader.ReadString();
    FieldFont.Height = std::clamp(reader.ReadInteger(), -MaxFontHeight, MaxFontHeight);
    // Only the four known style bits survive; anything else in the stored byte is dropped.
    FieldFont.Style = ReadRawByte(reader) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    // Negative colours are left as they are.
    if (const auto ink = ReadRawLong(reader); static_cast<Integer>(ink) >= 0)
        FieldFont.Color = ink;
    if (const auto field = ReadRawLong(reader); static_cast<Integer>(field) >= 0)
        SetFieldColor(field);
    ApplyFieldLook();
    update();
}

Integer TAsciiField::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet();
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Text"), FieldFont.Color);
    // The sheet edits a copy, because the colour has to go through SetHintergrundFarbe, which also
    // recolours the editor. The font is edited in place and reaches the editor through
    // ApplyFieldLook.
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    props.AddCaption(Translate("Schriftart"));
    props.AddFontName(Translate("Schriftart"), FieldFont);
    props.AddFontStyle(Translate("Stil"), FieldFont);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    SetHintergrundFarbe(background);
    ApplyFieldLook();
    update();
    return result;
}

// ---- The ASCII display

TASCII_Display::TASCII_Display()
{
    BevelInner = bvLowered;
    BevelOuter = bvNone;
    BorderWidth = 0;
    BevelWidth = 3;
    HintergrundFarbe = 0x09EAB7;
    FieldFont.Color = 0x808000;
    Memo = new TUCLMemo(this);
    Memo->SetCtlXP(false);
    Memo->SetCtl3D(false);
    Memo->Bevel().SetMode(TUCLBevelMode::bmStandard);
    Memo->Bevel().SetStandardStyle(TUCLBorderStyle::lsNone);
    Memo->Bevel().SetWidthInner(0);
    Memo->Bevel().SetWidthOuter(0);
    Memo->SetBooleanOption(1, true);   // read-only
    Memo->SetMemoOption(1, true);      // WantTabs
    Memo->SetMemoOption(2, true);      // WantReturns
    Memo->SetScrollBars(TUCLMemoScrollBarKind::skAuto);
    // The element's focus is the memo's: the click the memo passes on to
    // the element leaves its keys with the memo.
    setFocusProxy(Memo);
    Memo->OnDblClick = [this](TPersistent*) {
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
        }
    };
    resize(160, 64);
    SetHint("ASCII-Display");
    ApplyFieldLook();
    LayoutField();
}

TASCII_Display::~TASCII_Display() = default;

void TASCII_Display::ApplyFieldLook()
{
    Memo->setFont(ButtonQFont(FieldFont));
    Memo->SetFontColor(FieldFont.Color);
    Memo->SetColor(HintergrundFarbe);
}

TColor TASCII_Display::FieldColor() const
{
    return Memo->Color();
}

void TASCII_Display::SetFieldColor(TColor color)
{
    Memo->SetColor(color);
}

void TASCII_Display::SetHintergrundFarbe(TColor color)
{
    TFP_Element::SetHintergrundFarbe(color);
    // Memo is null until the constructor has created it; an equal colour is not set again.
    if (Memo && Memo->Color() != color)
        Memo->SetColor(color);
}

QWidget* TASCII_Display::Field() const
{
    return Memo;
}

void TASCII_Display::ClearText()
{
    // The memo is read-only for the operator, so the option is lifted around the change and set
    // again afterwards. lines_ must go back to 0 together with the text.
    Memo->SetBooleanOption(1, false);
    Memo->Lines().Clear();
    lines_ = 0;
    Memo->SetBooleanOption(1, true);
}

// Works on the last line only: it is fetched, changed and put back. The codes that return early do
// so before the read-only option is lifted, so no path leaves the memo editable.
void TASCII_Display::PutChar(Byte code)
{
    if (code == 18) {
        ClearText();
        return;
    }
    // An empty text is one empty line.
    lines_ = std::max(lines_, 1);
    // Since 13 alone starts a line, a CR LF pair gives one new line and not two. On an empty text
    // code 10 still raises lines_ from 0 to 1.
    if (code == 10)
        return;
    if (code == 7) {
        QApplication::beep();
        return;
    }
    Memo->SetBooleanOption(1, false);
    const Integer last = lines_ - 1;
    AnsiString line = Memo->Lines().Get(last);
    if (code == 8) {
        // Cuts at the start of the last character, so one made of several bytes goes as a whole:
        // "AB" has 2 characters, is cut at the offset of character 1 and leaves "A". On an empty
        // line nothing happens; the line before is not joined.
        if (!line.empty())
            line.resize(AnsiCharOffset(line, AnsiCharCount(line) - 1));
    } else if (code == 13) {
        // The break goes into the current line and the count moves on, so the next character lands
        // in the new line: "A", 13, "B" puts "A" with its break at index 0 and "B" at index 1.
        line += "\r\n";
        ++lines_;
    } else {
        line += TDeviceBytes::Of(static_cast<Byte>(code)).Text();
    }
    Memo->Lines().Put(last, line);
    if (lines_ > MaxLines) {
        Memo->Lines().Delete(0);
        --lines_;
    }
    Memo->SetBooleanOption(1, true);
}

bool TASCII_Display::IsEmpty() const
{
    // Goes by the text and not by lines_, which can be 1 while the text is still empty.
    return Memo->TextLength() == 0;
}

std::vector<AnsiString> TASCII_Display::TextLines() const
{
    std::vector<AnsiString> lines;
    for (Integer i = 0; i < lines_; ++i)
        lines.push_back(Memo->Lines().Get(i));
    return lines;
}

void TASCII_Display::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    // What a device sent is text, not markup.
    for (const AnsiString& line : TextLines())
        lines.push_back(HtmlEscaped(line) + "</BR>");
    lines.push_back("</BR>");
}

// ---- The ASCII keyboard

TTastatur::TTastatur()
{
    BevelInner = bvLowered;
    BevelWidth = 2;
    HintergrundFarbe = 0xFFFFFF;
    Memo = new QPlainTextEdit(this);
    Memo->setFrameShape(QFrame::NoFrame);
    // Qt delivers keys to the editor but mouse events to its viewport, so both are watched.
    Memo->installEventFilter(this);
    Memo->viewport()->installEventFilter(this);
    setFocusProxy(Memo);
    setFocusPolicy(Qt::StrongFocus);
    resize(128, 32);
    SetHint(ByLanguage<AnsiString>("ASCII-Eingabefeld", "ASCII input field", "Entr\xE9" "e de saisie ASCII"));
    ApplyFieldLook();
    LayoutField();
}

TTastatur::~TTastatur()
{
    // The memo is a child, which the base destructor deletes after this class's part is gone.
    // Removing the filters first keeps its last events away from the field.
    Memo->removeEventFilter(this);
    Memo->viewport()->removeEventFilter(this);
}

void TTastatur::ApplyFieldLook()
{
    Memo->setFont(ButtonQFont(FieldFont));
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Text, ColorToQColor(FieldFont.Color));
    palette.setColor(QPalette::Base, ColorToQColor(HintergrundFarbe));
    Memo->setPalette(palette);
}

void TTastatur::SetHintergrundFarbe(TColor color)
{
    // Compared before the base call, which takes the new colour over.
    const bool changed = color != HintergrundFarbe;
    TFP_Element::SetHintergrundFarbe(color);
    if (changed && Memo)
        ApplyFieldLook();
}

QWidget* TTastatur::Field() const
{
    return Memo;
}

void TTastatur::ClearText()
{
    Memo->clear();
}

void TTastatur::KeyTyped(const QString& typed)
{
    // Keys without text, such as Shift alone, change neither LastKey nor KeyDown.
    if (typed.isEmpty())
        return;
    // The last character's code as a byte: '?' for a letter outside the
    // code page.
    const qsizetype last = typed.size() >= 2 && typed.back().isLowSurrogate() ? typed.size() - 2 : typed.size() - 1;
    // Composed text can hold several characters, of which the last one counts. One outside the
    // basic plane takes two UTF-16 units, so the start moves back by two to keep the pair
    // together.
    LastKey = TDeviceBytes::FromText(QStringToAnsi(typed.mid(last)))[0];
    KeyDown = true;
}

// Only a double-click that opened the settings is consumed. The other events go on to the base
// class, so typed keys still reach the memo.
bool TTastatur::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == Memo)
            KeyTyped(static_cast<QKeyEvent*>(event)->text());
        break;
    case QEvent::InputMethod:
        // A letter composed with a dead key arrives as the input method's
        // text, the key's release as a key event.
        if (watched == Memo)
            KeyTyped(static_cast<QInputMethodEvent*>(event)->commitString());
        break;
    case QEvent::KeyRelease:
        // A held key repeats as releases and presses: it stays down.
        if (watched == Memo && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            KeyDown = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (userEdit || RuntimeAdjustable) {
            EditProperties();
            update();
            return true;
        }
        break;
    default: break;
    }
    return TFP_Element::eventFilter(watched, event);
}

void TTastatur::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // Only the key's code is saved; KeyDown and the typed text are not part of the state.
    file.WriteInteger(StateSection(prefix), "Value", LastKey);
}

bool TTastatur::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // A check only reports whether the value is there and leaves LastKey alone.
    if (checkOnly)
        return file.ValueExists(section, "Value");
    // A missing value gives 0, and a larger number keeps its low byte: 300 becomes 44.
    LastKey = static_cast<Byte>(file.ReadInteger(section, "Value", 0));
    return true;
}

void TTastatur::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    // Must name the same section and key that SaveState writes.
    keys.Add(StateSection(prefix), {"Value"});
}

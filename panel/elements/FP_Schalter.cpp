/*
 * Holds one on/off state and shows it in one of four looks: a switch picture, a button, the user's
 * own pictures or a lamp. Mouse, keys, wheel, hotkeys and the web page all end in
 * SetEingeschaltet, partly through Press and Release, where a push button and a switch part ways.
 * Button and Lamp exist from the start as child widgets; SetLook shows the one needed and brings
 * it into line with state_. LoadPictures fetches and turns the switch pictures, and
 * RefreshTransparentPictures makes the copies that Paint draws. ReadData depends on the field
 * order of WriteData and on the record's version.
 */
#include "panel/elements/FP_Schalter.h"

#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/SwitchPictures.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"

#include <QBuffer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {

constexpr Integer HotkeyCount = 10;
// Within a web press a push button stays on at least this long.
constexpr Cardinal WebPressMilliseconds = 250;
// The largest picture file a record may hold: beyond it only a damaged file.
constexpr Cardinal MaxPictureFileSize = 64u * 1024u * 1024u;
// Limits the height taken from a record, in both signs.
constexpr Integer MaxFontHeight = 1000;
// The lamp rims the settings dialog offers.
constexpr Integer MaxLampRim = 8;

// Space, Page Up, Page Down, End and Home operate the focused element.
bool OperatingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
           key == Qt::Key_Home;
}

QByteArray BitmapFileBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A missing picture becomes one white pixel: ReadBitmapFile expects a real bitmap at this
    // place and would refuse the record otherwise.
    QImage image = picture.isNull() ? QImage(1, 1, QImage::Format_RGB32) : picture;
    if (picture.isNull()) image.fill(Qt::white);
    QImageWriter out(&buffer, "BMP");
    if (!out.write(image)) throw EStreamError("Bitmap konnte nicht geschrieben werden");
    return bytes;
}


// A picture as a complete bitmap file.
void WriteBitmapFile(TWriter& writer, const QImage& picture)
{
    const QByteArray bytes = BitmapFileBytes(picture);
    writer.Write(bytes.constData(), std::size_t(bytes.size()));
}

// One bitmap file from the stream; the file's own size tells where it ends.
QImage ReadBitmapFile(TReader& reader)
{
    // The 14 bytes of a bitmap's file header. Bytes 2 to 5 hold the size of the whole file, lowest
    // byte first: 36 10 00 00 in hexadecimal is 0x1036, or 4150 bytes.
    Byte header[14];
    reader.Read(header, sizeof header);
    const Cardinal size = Cardinal(header[2]) | Cardinal(header[3]) << 8 | Cardinal(header[4]) << 16 |
                          Cardinal(header[5]) << 24;
    // Tested before the buffer is made, so a damaged size cannot ask for gigabytes. The lower
    // limit is the file header plus the 40 bytes of the usual info header.
    if (header[0] != 'B' || header[1] != 'M' || size < sizeof header + 40 || size > MaxPictureFileSize)
        throw EReadError("Ungültige Bitmap im Schalter"_utf8);
    QByteArray bytes(int(size), '\0');
    // The header is already taken from the stream, so it is put back in front for the decoder.
    // Reading exactly the rest leaves the reader at the field after the picture.
    std::memcpy(bytes.data(), header, sizeof header);
    reader.Read(bytes.data() + sizeof header, size - sizeof header);
    QImage image;
    if (!image.loadFromData(bytes, "BMP") || image.isNull()) throw EReadError("Ungültige Bitmap im Schalter"_utf8);
    return image;
}

} // namespace

QFont ButtonQFont(const TFont& font)
{
    // Both signs of the height end up as a pixel size, so -12 and 12 give the same font. Qt takes
    // no pixel size below 1, hence the lower limit for a height of 0.
    QFont f(QString::fromLatin1(font.Name.c_str()));
    // Negative heights are the character height, positive the cell height.
    f.setPixelSize(std::max(1, std::abs(font.Height)));
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    return f;
}

// Measures the same bytes WriteBitmapFile would write against the limit ReadBitmapFile applies, so
// a picture that passes is not refused for its size when it is read back. It encodes the whole
// picture to find out.
bool FitsSwitchRecord(const QImage& picture)
{
    return Cardinal(BitmapFileBytes(picture).size()) <= MaxPictureFileSize;
}

TSchalter::TSchalter()
{
    BackgroundFollowsPanel = true;
    BorderWidth = 3;
    // This and SetTyp load pictures and may resize the element before Lamp and Button exist. Qt
    // holds back the resize event of a widget not yet shown, so AlignChildren does not run too
    // early.
    SetFarbe(schwarz);
    SetTyp(Kippschalter2);

    // A child of the element, as is Button, so Qt deletes both with it. Mouse events pass through
    // the lamp to the element.
    Lamp = new TIAgaloLED(this);
    Lamp->setEnabled(false);
    Lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lamp->hide();
    Lamp->setCursor(Qt::PointingHandCursor);

    Button = new TGradBtn(this);
    Button->hide();
    Button->SetBeginColor(0xC0C0C0);
    Button->SetEndColor(0x808080);
    Button->SetGradientStyle(gsHorizontal);
    Button->SetSwapColors(false);
    Button->SetShowFocus(false);
    Button->BisteKnopf = true;
    Button->SetCaption("Click");
    Button->setFocusPolicy(Qt::NoFocus);   // the element holds the focus
    Button->setCursor(Qt::PointingHandCursor);
    // Unlike the lamp, the button takes the mouse itself; its events are handed to the element's
    // own handlers, so both ways of clicking lead to Press and Release.
    Button->OnDblClick = [this](QMouseEvent* e) { mouseDoubleClickEvent(e); };
    Button->OnMouseDown = [this](QMouseEvent* e) { mousePressEvent(e); };
    Button->OnMouseUp = [this](QMouseEvent* e) { mouseReleaseEvent(e); };
    ButtonFont.Name = QFont().family().toStdString();

    look_ = LookPicture;
    setCursor(Qt::PointingHandCursor);
    SetHint(ByLanguage<AnsiString>("Schalter", "Switch", "Interrupteur"));
    setFocusPolicy(Qt::StrongFocus);

    CreateHotkeys(HotkeyCount);
    SetTaster(false);
    AlignChildren();
}

TSchalter::~TSchalter() = default;

// A name's place in the list is the ActionIndex that HotkeyPressed switches on, so the order must
// match there: 0 does nothing, 1 is TOG or PSH, 2 ON, 3 OFF and 4 RST.
void TSchalter::BuildActionList()
{
    if (taster_)
        ExtraList = {" --- ", "= PSH"};
    else
        ExtraList = {" ---", "= TOG", "= ON", "= OFF", "= RST"};
}

// Turning the push button on also changes the hint and the switch type; turning it off leaves both
// as they are. The action list is built last because it depends on taster_.
void TSchalter::SetTaster(bool taster)
{
    taster_ = taster;
    if (taster) {
        SetHint(ByLanguage<AnsiString>("Taster", "Push button", "Bouton-poussoir"));
        SetTyp(Druckschalter);
    }
    BuildActionList();
}

// ---- State

bool TSchalter::GetEingeschaltet()
{
    const bool state = state_;
    // A web press has no release, so the first read after the time is up ends it. The unsigned
    // difference also holds when the tick count wraps: from 0xFFFFFF00 to 0x64 it is 356, which is
    // over 250.
    if (WebPressTime != 0 && Cardinal(GetTickCount() - WebPressTime) > WebPressMilliseconds) {
        // The read that ends the press still sees it on.
        WebPressTime = 0;
        SetEingeschaltet(false);
    }
    return state;
}

// The one place where a change of state reaches the screen. Only the child of the current look is
// updated; SetLook catches up for the other when the look changes. An unchanged state returns at
// once, so repeated presses of a held push button cost no repaint.
void TSchalter::SetEingeschaltet(bool on)
{
    if (on == state_)
        return;
    state_ = on;
    if (look_ == LookButton)
        Button->SetDown(on);
    update();
    if (look_ == LookButton)
        Button->update();
    if (look_ == LookLamp) {
        Lamp->SetLedOn(on);
        Lamp->SetOuterBorderStyle(on ? iablsDown : iablsUp);
        Lamp->RequestRepaint();
    }
}

// ---- Pictures and look

void TSchalter::SetFarbe(TFarbe farbe)
{
    // An unknown colour becomes schwarz, as an unknown type becomes Kippschalter in SetTyp, so
    // SwitchPicture is asked for known pictures only.
    farbe_ = farbe < SwitchColourCount ? farbe : schwarz;
    LoadPictures();
}

void TSchalter::SetTyp(TSchalterTyp typ)
{
    typ_ = typ < SwitchTypeCount ? typ : Kippschalter;
    LoadPictures();
}

void TSchalter::LoadPictures()
{
    OffPicture = SwitchPicture(farbe_, typ_, false);
    OnPicture = SwitchPicture(farbe_, typ_, true);
    for (QImage* picture : {&OffPicture, &OnPicture}) {
        // Quarter turns to the right. The pictures were fetched afresh above, so turns do not add
        // up from one call to the next.
        switch (Turn & 3) {
        case 1: RotateBitmap90Right(*picture); break;
        case 2: RotateBitmap180(*picture); break;
        case 3: RotateBitmap90Left(*picture); break;
        default: break;
        }
    }
    picturesTransparent_ = SwitchTypeTransparent(typ_);
    RefreshTransparentPictures();
    // A type that cannot be stretched sets the element's size, after the turn: a picture of 40 by
    // 60 turned once is 60 by 40, and with a frame of 3 the element becomes 66 by 46.
    if (!GetBisteHSkalierbar()) {
        const Integer f = FrameWidth();
        resize(OffPicture.width() + 2 * f, OffPicture.height() + 2 * f);
    }
    update();
}

// Paint uses these copies, while OnPicture and OffPicture stay unkeyed, because WriteData stores
// them. It has to run after each change of a picture or of picturesTransparent_.
void TSchalter::RefreshTransparentPictures()
{
    onShown_ = picturesTransparent_ ? KeyedTransparent(OnPicture) : OnPicture;
    offShown_ = picturesTransparent_ ? KeyedTransparent(OffPicture) : OffPicture;
}

const QImage& TSchalter::Shown(bool on) const
{
    return on ? onShown_ : offShown_;
}

void TSchalter::SetLook(Integer look)
{
    look_ = std::clamp(look, 0, 3);
    Button->setVisible(look_ == LookButton);
    Lamp->setVisible(look_ == LookLamp);
    // The button did not follow the state while it was hidden. The same goes for the lamp below.
    if (look_ == LookButton && Button->Down() != state_)
        Button->SetDown(state_);
    if (look_ == LookLamp) {
        Lamp->SetLedOn(state_);
        Lamp->SetOuterBorderStyle(state_ ? iablsDown : iablsUp);
    }
    if (look_ == LookPicture)
        LoadPictures();
    // Comes after LoadPictures, which may have changed the element's size.
    AlignChildren();
    update();
}

void TSchalter::AlignChildren()
{
    const QRect inside = rect();
    Button->setGeometry(inside);
    Lamp->SetBounds(inside);
}

void TSchalter::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    AlignChildren();
}

bool TSchalter::GetBisteHSkalierbar() const
{
    // The button, the lamp and the user's pictures fill any size; a switch picture does so only if
    // its type allows it. LoadPictures and Paint both go by this answer.
    return look_ != LookPicture || SwitchTypeSizeable(typ_);
}

void TSchalter::SetBisteTransparent(bool transparent)
{
    TFP_Element::SetBisteTransparent(transparent);
    if (look_ == LookPicture || look_ == LookUser) {
        picturesTransparent_ = transparent || look_ == LookPicture;
        RefreshTransparentPictures();
    }
}

void TSchalter::EditPanelLook()
{
    TFP_Element::EditPanelLook();
    // The user's pictures are the only copy: a reload would replace them
    // with switch pictures.
    if (look_ != LookUser)
        LoadPictures();
}

Integer TSchalter::EditProperties()
{
    TSchalterDlg dlg;
    dlg.FillFrom(*this);
    const Integer result = dlg.ShowModal();
    // The element changes only when the dialog ends with OK; on any other result its fields stay
    // as they are.
    if (result == mrOk)
        dlg.ApplyTo(*this);
    update();
    return result;
}

void TSchalter::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QPainter& painter = *canvas.Painter();
    const Integer f = FrameWidth();
    const QRect r = rect().adjusted(f, f, -f, -f);
    // Read through the getter, so a repaint can also end a web press; the update() in
    // SetEingeschaltet then brings another paint with the switch off.
    const bool on = GetEingeschaltet();
    if (look_ == LookPicture) {
        const QImage& picture = Shown(on);
        if (GetBisteHSkalierbar())
            painter.drawImage(r, picture);
        else
            painter.drawImage(QPoint(f, f), picture);
    } else if (look_ == LookUser) {
        painter.drawImage(r, Shown(on));
    } else if (look_ == LookLamp) {
        // The lamp draws itself as a child widget and only gets a pointer to the background to put
        // behind it. The button look needs nothing drawn here.
        Lamp->BackgroundPicture = &Snapshot;
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

// ---- Operating

void TSchalter::Press()
{
    if (taster_)
        SetEingeschaltet(true);
    else
        SetEingeschaltet(!state_);
}

// Does nothing for a switch, so callers may pass on each release without asking which kind it is.
void TSchalter::Release()
{
    if (taster_)
        SetEingeschaltet(false);
}

void TSchalter::mousePressEvent(QMouseEvent* event)
{
    TFP_Element::mousePressEvent(event);   // takes the focus
    // Qt keeps delivering the mouse to the widget that took the press until
    // the release (also outside it): that is the push button's capture.
    if (event->button() == Qt::LeftButton)
        Press();
}

void TSchalter::mouseReleaseEvent(QMouseEvent* event)
{
    TFP_Element::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Release();
}

void TSchalter::keyPressEvent(QKeyEvent* event)
{
    // Every key-down acts, the keyboard's repeats of a held key included: a
    // switch toggles again on Space, a push button stays on.
    const int key = event->key();
    // On a push button all five keys press. On a switch Space toggles, Page Up and End turn it on,
    // Page Down and Home turn it off.
    if (!OperatingKey(key))
        TFP_Element::keyPressEvent(event);
    else if (taster_ || key == Qt::Key_Space)
        Press();
    else
        SetEingeschaltet(key == Qt::Key_PageUp || key == Qt::Key_End);
}

void TSchalter::keyReleaseEvent(QKeyEvent* event)
{
    if (!OperatingKey(event->key()))
        TFP_Element::keyReleaseEvent(event);
    // The releases between a held key's repeats do not end a push: the key is still down.
    else if (!event->isAutoRepeat())
        Release();
}

void TSchalter::wheelEvent(QWheelEvent* event)
{
    // Accepted even when it has no effect, so the wheel does not go on to the parent. A switch
    // reacts only with the focus, and the direction sets the state instead of toggling it.
    event->accept();
    if (taster_ || !hasFocus())
        return;
    const int delta = event->angleDelta().y();
    if (delta > 0)
        SetEingeschaltet(true);
    else if (delta < 0)
        SetEingeschaltet(false);
}

void TSchalter::HotkeyPressed(THotkey* hotkey)
{
    // The numbers are places in the list from BuildActionList; a push button's list ends at 1.
    switch (hotkey->ActionIndex) {
    case 1: Press(); break;
    case 2: SetEingeschaltet(true); break;
    case 3: SetEingeschaltet(false); break;
    case 4: ResetToDefault(); break;
    default: break;
    }
}

void TSchalter::HotkeyReleased(THotkey* hotkey)
{
    // Only the first action has a release: it ends a push. ON, OFF and RST are done when the key
    // goes down.
    if (hotkey->ActionIndex == 1)
        Release();
}

void TSchalter::WriteHtmlBody(THtmlLines& lines)
{
    // Saved first, so that the file the link points to shows the present state. The 2 in the link
    // is the code WebAction waits for.
    SaveSnapshotJpeg();
    lines.push_back(HtmlImageLink("/TempFiles/" + WebUrlText(WebPictureName()) + ".jpg", Hint(), 2));
}

void TSchalter::WebAction(Byte code)
{
    if (code != 2) {
        TFP_Element::WebAction(code);
        return;
    }
    // The page sends no release, so the start time is kept and GetEingeschaltet ends the press.
    // Another press within that time starts it anew.
    if (taster_) {
        SetEingeschaltet(true);
        // 0 means no press: a tick count of 0 is taken as 1.
        WebPressTime = std::max<Cardinal>(GetTickCount(), 1);
    } else {
        SetEingeschaltet(!state_);
    }
}

// ---- Run-time state

void TSchalter::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // A push button is on only while pressed, so there is nothing to keep.
    if (taster_)
        return;
    file.WriteBool(StateSection(prefix), "Status", state_);
}

bool TSchalter::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    // Counts as loaded, and as present in a check, because SaveState wrote nothing for a push
    // button.
    if (taster_)
        return true;
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "Status");
    SetEingeschaltet(file.ReadBool(section, "Status", DefaultState));
    return true;
}

void TSchalter::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    // Also while the element is a push button, which writes nothing: the
    // switch it may become again keeps its state.
    keys.Add(StateSection(prefix), {"Status"});
}

// ---- The record

void TSchalter::ApplyButtonFont()
{
    Button->setFont(ButtonQFont(ButtonFont));
    Button->SetFontColor(ButtonFont.Color);
}

void TSchalter::WriteData(TStream& stream, TWriter& writer)
{
    // ReadData takes these fields in the same order; a change here needs the same change there.
    // The look appears twice: first as a yes or no for the button, later as its full number, which
    // newer records are read by.
    TFP_Element::WriteData(stream, writer);
    WriteRawByte(writer, farbe_);
    WriteRawByte(writer, typ_);
    writer.WriteBoolean(DefaultState);
    writer.WriteBoolean(look_ == LookButton);
    writer.WriteString(QStringToAnsi(Button->Caption()));
    // The released look's colours, whatever the button shows now.
    const bool swapped = Button->Down();
    // SetDown exchanges the two colours. With 0xC0C0C0 and 0x808080 as released colours, a pressed
    // button reports 0x808080 as its begin colour, so the exchange is undone for the record.
    WriteRawLong(writer, swapped ? Button->EndColor() : Button->BeginColor());
    WriteRawLong(writer, swapped ? Button->BeginColor() : Button->EndColor());
    WriteRawByte(writer, Button->GradientStyle() == gsVertical ? 1 : 0);
    WriteRawByte(writer, Button->TextStyle());
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    WriteShortString(writer, ButtonFont.Name, 32);
    // Written as 16 bits and read back with its sign, so a height of -12, stored as 0xFFF4, comes
    // back as -12.
    WriteRawWord(writer, ButtonFont.Height);
    WriteRawByte(writer, ButtonFont.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut));
    WriteRawLong(writer, ButtonFont.Color);
    WriteRawWord(writer, look_);
    WriteRawByte(writer, Turn);
    if (look_ == LookUser) {
        // The picture for on comes first, and ReadData relies on that. Other looks store no
        // pictures, since switch pictures can be fetched again from colour and type.
        WriteBitmapFile(writer, OnPicture);
        WriteBitmapFile(writer, OffPicture);
    } else if (look_ == LookLamp) {
        WriteRawLong(writer, Lamp->LedPlasticColor());
        WriteRawByte(writer, Lamp->LedClass());
        writer.WriteInteger(Lamp->Angle());
        writer.WriteInteger(Lamp->OuterBorderDepth());
    }
}

void TSchalter::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Byte farbe = ReadRawByte(reader);
    const Byte typ = ReadRawByte(reader);
    DefaultState = reader.ReadBoolean();
    // Set directly instead of through SetFarbe and SetTyp, so the pictures load once for both.
    // Unknown numbers fall back as they do there.
    farbe_ = farbe < SwitchColourCount ? TFarbe(farbe) : schwarz;
    typ_ = typ < SwitchTypeCount ? TSchalterTyp(typ) : Kippschalter;
    LoadPictures();
    // The look colours follow the state from here on: start released.
    if (Button->Down())
        Button->SetDown(false);
    state_ = false;
    Integer look = LookPicture;
    // Records before fvCaptions end here; they show a switch picture and keep the button's
    // caption, font and colours as they are.
    if (version >= fvCaptions) {
        if (reader.ReadBoolean())
            look = LookButton;
        Button->SetCaption(AnsiToQString(reader.ReadString()));
        const TColor begin = ReadRawLong(reader);
        const TColor end = ReadRawLong(reader);
        // The button was released above, so these go in as the released colours, the way WriteData
        // stored them.
        Button->SetBeginColor(begin);
        Button->SetEndColor(end);
        Button->SetGradientStyle(ReadRawByte(reader) == 1 ? gsVertical : gsHorizontal);
        const Byte textStyle = ReadRawByte(reader);
        // An unknown text style becomes tsRaised, and the font height below is cut to the range
        // -1000..1000.
        Button->SetTextStyle(textStyle <= tsInset ? TTextStyle(textStyle) : tsRaised);
        Button->SetTxtHiliteClr(begin);
        Button->SetTxtShadowClr(end);
        const Integer w = ReadExtent(reader);
        const Integer h = ReadExtent(reader);
        SetBounds(x(), y(), w, h);
        ButtonFont.Name = ReadShortString(reader, 32);
        ButtonFont.Height = std::clamp(ReadRawSmallInt(reader), -MaxFontHeight, MaxFontHeight);
        ButtonFont.Style = ReadRawByte(reader) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
        ButtonFont.Color = ReadRawLong(reader);
        ApplyButtonFont();
    }
    look_ = look;
    if (version >= fvPages) {
        // Replaces the look taken from the yes or no above, which knows only button and picture.
        look = std::clamp(ReadRawSmallInt(reader), 0, 3);
        Turn = ReadRawByte(reader) & 3;
        // Has to be set before LoadPictures, which asks GetBisteHSkalierbar whether the element
        // takes the picture's size. The reload is needed because the first one above ran before
        // this record's Turn was known.
        look_ = look;
        if (look_ == LookPicture)
            LoadPictures();
        if (look_ == LookUser) {
            // Read both before taking either: a damaged second picture
            // leaves the element as it was.
            QImage on = ReadBitmapFile(reader);
            QImage off = ReadBitmapFile(reader);
            OnPicture = std::move(on);
            OffPicture = std::move(off);
            // The user's pictures follow the element's own transparency setting, not that of the
            // switch type.
            picturesTransparent_ = GetBisteTransparent();
            RefreshTransparentPictures();
        } else if (look_ == LookLamp) {
            Lamp->SetLedPlasticColor(ReadRawLong(reader));
            const Byte shape = ReadRawByte(reader);
            // A shape beyond the known ones becomes a rectangle, and the rim depth below is held
            // to what the settings dialog offers.
            Lamp->SetLedClass(shape <= ialcTrapezium ? TIALedClass(shape) : ialcRect);
            Lamp->SetAngle(reader.ReadInteger());
            Lamp->SetOuterBorderDepth(std::clamp(reader.ReadInteger(), 0, MaxLampRim));
        }
    } else if (look_ == LookPicture) {
        LoadPictures();
    }
    // Shows the right child and hides the other; until now only the number of the look was set.
    SetLook(look_);
    // Through both states once, so every look shows the default state.
    SetEingeschaltet(!DefaultState);
    SetEingeschaltet(DefaultState);
    AlignChildren();
    update();
}

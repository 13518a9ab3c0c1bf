#include "panel/elements/EntryField.h"

#include "engine/Language.h"
#include "panel/elements/ImageMapPage.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/VirtualKeys.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>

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

} // namespace

TEntryField::TEntryField()
{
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
    CreateHotkeys(HotkeyCount);
}

TEntryField::~TEntryField()
{
    // The edit loses its focus while QWidget frees it, after the field's
    // own part is gone.
    Edit->OnExit = nullptr;
    Edit->OnChange = nullptr;
}

AnsiString TEntryField::EditText() const
{
    return QStringToAnsi(Edit->GetText());
}

void TEntryField::SetEditText(const AnsiString& text)
{
    Edit->SetText(AnsiToQString(text));
}

// ---- Layout and colours

void TEntryField::Layout()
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

void TEntryField::SizeChanged()
{
    Layout();
}

void TEntryField::ApplyColours()
{
    Edit->SetColor(HintergrundFarbe);
    Edit->SetFontColor(TextColor);
}

void TEntryField::SetHintergrundFarbe(TColor color)
{
    // The panel's paint passes the colour on every paint: an unconfirmed
    // text keeps its marking.
    if (Edit && color != HintergrundFarbe)
        Edit->SetColor(color);
    TFP_Element::SetHintergrundFarbe(color);
}

void TEntryField::MarkUnaccepted()
{
    Edit->SetColor(~TextColor & 0xFFFFFF);
}

void TEntryField::RefuseInput(const AnsiString& message)
{
    MarkUnaccepted();
    Edit->SelectAll();
    QToolTip::showText(Edit->mapToGlobal(QPoint(0, Edit->height())), AnsiToQString(message), Edit);
}

void TEntryField::EditKeyDown(Word key)
{
    if (key == VK_RETURN)
        AcceptInput();
}

// ---- Web

void TEntryField::WriteHtmlBody(THtmlLines& lines)
{
    WriteHtmlControls(lines);
}

void TEntryField::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    lines.push_back(HtmlAreaRect(1, ControlRectInElement(*this), Hint()));
    lines.push_back("</map>");
}

void TEntryField::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    const AnsiString field = "<input style=\"width:" + std::to_string(width()) + "px;\" name=\"" + WebFieldName() + "\" type=\"text\" size=\"30\" maxlength=\"30\" Value=\"" +
                             HtmlEscaped(EditText()) + "\">";
    const AnsiString submit = "<input type=\"submit\" value=\"" + Translate("Absenden") + "\">";
    lines.insert(lines.end(), {"</BR>", "<form action=\"/Submit\">", field, submit, WebActionKeyField() + "</form>"});
}

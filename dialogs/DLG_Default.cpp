/*
 * Runs one shared settings dialog that callers fill with rows. A caller sets the caption and help
 * context, adds rows to Props and calls ShowModal; OK writes the rows back, and done clears them
 * for the next caller. The rows work on the caller's variables, so these must live until ShowModal
 * returns. The size follows the rows through FitToRows, and resizeEvent then places the parts.
 */
#include "dialogs/DLG_Default.h"

#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/HtmlHelp.h"
#include "ui/controls/UCLLists.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <cstdlib>

namespace {

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonMargin = 8;

}   // namespace

// Both handlers used here may be unset; the dialog tests each before it calls it.
TPinPortDialogLink& PinPortDialogLink()
{
    static TPinPortDialogLink link;
    return link;
}

TDefault_Dlg::TDefault_Dlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Default_Dlg");
    SetFormFont(*this, "Tahoma", -12);

    Props = new TPropScrollbox(this);
    Props->OnLayoutChanged = [this](TPropScrollbox*) { LayoutChanged(); };

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    PinBtn = new QToolButton(Panel1);
    PinBtn->setObjectName("PinBtn");
    PinBtn->setAutoRaise(true);
    PinBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    PinBtn->setGeometry(ButtonMargin, 11, ButtonHeight, ButtonHeight);
    // FormClose hides it again, so a caller that wants the button has to show it for each run of
    // the sheet.
    PinBtn->hide();
    connect(PinBtn, &QToolButton::clicked, this, [this] { PinBtnClick(); });
    OKBtn = new QPushButton("&OK", Panel1);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    CancelBtn = new QPushButton(Panel1);
    CancelBtn->setObjectName("CancelBtn");
    // Otherwise Cancel would become the default button while it has the focus, and Enter would no
    // longer mean OK.
    CancelBtn->setAutoDefault(false);
    SetModalResult(CancelBtn, mrCancel);

    ShowLanguageTexts();

    MeterBitmaps = new TUCLBitmapList(this);
    MeterBitmaps->setObjectName("MeterBitmaps");
    setFixedSize(MinimumWidth, PanelHeight);
}

TDefault_Dlg::~TDefault_Dlg()
{
    if (PinPortDialogLink().ClearHandlers)
        PinPortDialogLink().ClearHandlers();
}

void TDefault_Dlg::SetHelpContext(Integer context)
{
    helpContext_ = context;
}

// The one sheet serves the whole run; its buttons follow the language each
// time it is shown.
void TDefault_Dlg::ShowLanguageTexts()
{
    CancelBtn->setText(AnsiToQString(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")));
    PinBtn->setToolTip(AnsiToQString(ByLanguage("Anschlüsse..."_ansi, "Pins connections...", "Raccordements...")));
}

void TDefault_Dlg::BeforeShow()
{
    ShowLanguageTexts();
    // Qt hides a visible widget when its window flags change, so this has to happen before the
    // sheet is shown.
    setWindowFlag(Qt::WindowContextHelpButtonHint, helpContext_ != 0 && !RunOnlyMode);
}

bool TDefault_Dlg::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, helpContext_))
        return true;
    return TModalForm::event(event);
}

int TDefault_Dlg::MaxClientHeight() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenHeight = s ? s->geometry().height() : 768;
    // Three quarters of the screen: 810 of 1080 pixels, or 576 when no screen is known.
    return screenHeight - screenHeight / 4;
}

void TDefault_Dlg::showEvent(QShowEvent* event)
{
    AnsiString caption = Caption();
    // A title bar has one line, so a caption "A\rB" is shown as "A B".
    if (const auto cr = caption.find('\r'); cr != AnsiString::npos) {
        caption[cr] = ' ';
        SetCaption(caption);
    }
    FitToRows();
    for (const auto& row : Props->Rows)
        row->Prepare();
    FocusFirstEditor();
    TModalForm::showEvent(event);
}

void TDefault_Dlg::FitToRows()
{
    Props->Relayout();
    Props->AlignCaptions();
    Props->FitWidth();
    // FitWidth has run by now, so the first row's editor gives the width, with MinimumWidth as the
    // lower bound. A sheet without rows keeps the width it has.
    int clientWidth = width();
    if (!Props->Rows.empty())
        clientWidth = std::max(Props->Rows.front()->Editor->width(), MinimumWidth);
    const int clientHeight = std::min(Props->NextTop + PanelHeight, MaxClientHeight());
    // The height was capped and the rows no longer fit, so they scroll; the extra width makes room
    // for the scroll bar. On a 1080-pixel screen this happens to 1000 pixels of rows, as the limit
    // is 810 with the panel.
    if (clientHeight - PanelHeight < Props->VertRange())
        clientWidth += ScrollBarAllowance;
    setFixedSize(clientWidth, clientHeight);
}

void TDefault_Dlg::FocusFirstEditor()
{
    for (QObject* child : Props->Content()->children()) {
        auto* editor = qobject_cast<TPropEditor*>(child);
        if (!editor || editor->isHidden())
            continue;
        for (QObject* control : editor->PropPanel->children()) {
            auto* w = qobject_cast<QWidget*>(control);
            // Labels, disabled controls and separate windows are passed over. isVisibleTo asks
            // only about the way up to the panel, not whether the form is on the screen. An editor
            // without a fitting control leaves the turn to the next one.
            if (w && !w->isWindow() && w->isVisibleTo(editor->PropPanel) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus();
                return;
            }
        }
    }
}

void TDefault_Dlg::resizeEvent(QResizeEvent* event)
{
    TModalForm::resizeEvent(event);
    const int w = width(), h = height();
    Props->setGeometry(0, 0, w, std::max(h - PanelHeight, 0));
    Panel1->setGeometry(0, h - PanelHeight, w, PanelHeight);
    // The buttons are placed from the right edge: at a width of 400, Cancel starts at 400 - 8 - 75
    // = 317 and OK at 317 - 6 - 75 = 236.
    CancelBtn->setGeometry(w - ButtonMargin - ButtonWidth, 11, ButtonWidth, ButtonHeight);
    OKBtn->setGeometry(CancelBtn->x() - 6 - ButtonWidth, 11, ButtonWidth, ButtonHeight);
}

void TDefault_Dlg::LayoutChanged()
{
    // Twice: the first pass may add or drop the scroll bar, which the second
    // pass then fits to.
    FitToRows();
    FitToRows();
}

void TDefault_Dlg::OKBtnClick()
{
    // A number the sheet cannot take keeps the sheet open to correct it.
    if (!Props->NumbersTaken(Caption()))
        return;
    // This must come before done, which clears the rows and with them the edited values.
    Props->WriteBackAll();
    done(mrOk);
}

void TDefault_Dlg::PinBtnClick()
{
    if (PinPortDialogLink().Show)
        PinPortDialogLink().Show(Caption());
}

// In Qt accept and reject come through done as well, so the rows are cleared after a cancel as
// after an OK.
void TDefault_Dlg::done(int result)
{
    TModalForm::done(result);
    FormClose();
}

void TDefault_Dlg::FormClose()
{
    // The rows refer to variables of the caller that may be gone after the call, so none may stay
    // for the next one.
    Props->Clear();
    PinBtn->hide();
}

TDefault_Dlg& Default_Dlg()
{
    // Kept to the end like the other forms of the program: a widget freed
    // after the application object would crash.
    static TDefault_Dlg* dialog = new TDefault_Dlg;
    return *dialog;
}

TSettingsSheet::TSettingsSheet(TIOBauteil& component) : TSettingsSheet(component, component.Caption) {}

TSettingsSheet::TSettingsSheet(TIOBauteil& component, const AnsiString& title)
    : component_(component), dlg_(Default_Dlg()), name_(component.Caption)
{
    dlg_.SetCaption(title);
    dlg_.SetHelpContext(component.HelpContext);
}

// Adds the common options below the rows the caller has put in since the constructor. The name is
// edited in the copy name_ and reaches the component only through SetCaption, so a cancelled sheet
// leaves the caption alone.
Integer TSettingsSheet::Show(Integer nameWidth)
{
    dlg_.Props->AddOptionsSection(name_, component_.RuntimeAdjustable, nameWidth);
    const Integer result = dlg_.ShowModal();
    if (result == 1)
        component_.SetCaption(name_);
    return result;
}

Integer EditInputCount(TDefault_Dlg& dlg, TIOBauteil& component, Integer first, Integer last)
{
    std::vector<AnsiString> counts;
    for (Integer n = first; n <= last; ++n)
        counts.push_back(std::to_string(n));
    // The combo box works with positions, not counts: with first = 2 a count of 4 is entry 2, and
    // choosing entry 4 gives 4 + 2 = 6 inputs.
    Integer entry = component.InputCount - first;
    dlg.Props->AddCombo(Translate("Eingänge"_ansi), entry, counts, 64);
    const Integer result = dlg.ShowModal();
    // This runs after a cancel too, where entry still stands for the old count. A negative entry,
    // as from a count below first, sets nothing.
    if (entry >= 0)
        component.SetInputCount(entry + first);
    return result;
}

Integer EditTextLabel(AnsiString& text, TFont& font)
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(Translate("Text"));
    dlg.SetHelpContext(0);
    // The sheet shows sizes; the label's height in board units is shown as one.
    const Integer storedHeight = font.Height;
    font.Height = FontHeightForSize(std::abs(font.Height));
    AnsiString edited = text;
    dlg.Props->AddEdit(Translate("Text"), edited, 50, 190);
    dlg.Props->AddCaption(Translate("Schriftart"));
    // The font rows work on the label's own font, while the text goes through the copy above.
    dlg.Props->AddFontName(Translate("Name"), font);
    dlg.Props->AddFontStyle(Translate("Stil"), font);
    dlg.Props->AddColor(Translate("Farbe"), font.Color);
    // Read back through FontSizeOf, as the chosen size is below, so that rounding in the
    // conversion does not pass for a change by the user.
    const Integer shownSize = FontSizeOf(font);
    const Integer result = dlg.ShowModal();
    // A size chosen becomes a positive height; a cancelled sheet, or a size
    // left as shown, leaves the label's height as it was, a negative one too.
    const Integer chosenSize = FontSizeOf(font);
    font.Height = result == mrOk && chosenSize != shownSize ? chosenSize : storedHeight;
    text = AnsiLeftStr(edited, 50);
    return result;
}

Integer EditTextRow(const AnsiString& title, Integer helpContext, const AnsiString& caption, AnsiString& text,
                    Integer maxLength, Integer width)
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(title);
    dlg.SetHelpContext(helpContext);
    // The row works on text itself, so the caller needs the result only to tell OK from a cancel.
    dlg.Props->AddEdit(caption, text, maxLength, width);
    return dlg.ShowModal();
}

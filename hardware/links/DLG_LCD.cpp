/*
 * Lets the user edit the inserts of LCD pages, with a preview and a second dialog for the format
 * of one insert. The controls write straight into the inserts held in Screens, and each change
 * ends in Refresh, which lays out the preview, rebuilds the list from the page and has LoadInsert
 * fill the controls. Because filling controls fires the same signals as the user does, loading_
 * tells the handlers to stay out meanwhile. List rows and insert positions have to match, since
 * the selection is found by row number. The format dialog changes its insert only after OK.
 */
#include "hardware/links/DLG_LCD.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

TLCDDlg* Instance = nullptr;

// The preview's cells and colours: 8 x 16 pixels a character on pale green.
constexpr int CellWidth = 8;
constexpr int CellHeight = 16;
const QColor PreviewColor(0xC2, 0xFD, 0x82);
// Height kept free for the group's title when Refresh centres the display below it.
constexpr int GroupTitleHeight = 14;

TUCLSpinEdit* Spin(QWidget* parent, const char* name, int x, int y, Integer min, Integer max)
{
    auto* spin = Place(new TUCLSpinEdit(parent), name, x, y, 49, 21);
    spin->SetMinValue(min);
    spin->SetMaxValue(max);
    return spin;
}

// Clamped once more so that a stored number is within the control's limits whatever it returns:
// with limits 1 to 8, a 12 becomes 8.
Integer SpinValue(TUCLSpinEdit* spin)
{
    return std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
}

} // namespace

// ---- Preview

TLCDPreview::TLCDPreview(TLCDDlg& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog)
{
    setObjectName("PaintBox1");
}

// Inserts are painted in list order, so where two overlap the later one is drawn over the earlier
// one.
void TLCDPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PreviewColor);
    TLCDScreen* page = dialog_.CurrentScreen();
    if (!page)
        return;
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(13);
    const Integer columns = LcdColumns(dialog_.DisplayType);
    const int selected = dialog_.lbProgramm->currentRow();
    painter.setPen(Qt::black);
    for (std::size_t k = 0; k < page->Inserts.size(); ++k) {
        TInsert& insert = *page->Inserts[k];
        font.setBold(static_cast<int>(k) == selected);
        painter.setFont(font);
        const int baseline = QFontMetrics(font).ascent();
        const AnsiString t = insert.FormatText(nullptr);
        // Characters are drawn one at a time, so each sits in its own cell whatever width the font
        // gives it.
        for (std::size_t i = 0; i < t.size(); ++i) {
            const Int64 column = Int64{insert.Column} + static_cast<Int64>(i);
            // Nothing further right can be visible, so the loop ends. With 16 columns, a text
            // starting at column 15 shows two characters; the third would be in column 17.
            if (column > columns)
                break;
            // Characters left of column 1 are skipped, not ended on, as later ones may still reach
            // the display. A row up to 4 that the chosen display lacks lies below the widget and
            // is clipped.
            if (column < 1 || insert.Row < 1 || insert.Row > 4)
                continue;
            const int x = static_cast<int>(column - 1) * CellWidth;
            const int y = (insert.Row - 1) * CellHeight;
            // The block fills 7 by 14 pixels of the 8 by 16 cell, so neighbouring blocks stay
            // visibly apart.
            if (t[i] == LcdFullBlock)
                painter.fillRect(x, y + 1, CellWidth - 1, CellHeight - 2, Qt::black);
            else
                painter.drawText(x, y + baseline, AnsiToQString(t.substr(i, 1)));
        }
    }
}

// ---- The editor

TLCDDlg::TLCDDlg()
{
    setObjectName("LCDDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    SetCaption("Dialog");
    resize(368, 426);

    // The controls belong to their Qt parents, which delete them; the member pointers only refer
    // to them.
    LCD = Place(new QGroupBox("LCD", this), "LCD", 8, 4, 110, 48);
    TypeCombo = Place(new QComboBox(LCD), "TypeCombo", 8, 18, 94, 21);
    // The types are added in number order, so the combo's index is the display type itself.
    for (Integer type = 0; type < LcdTypeCount; ++type)
        TypeCombo->addItem(LcdTypeName(type));
    gb_Screen = Place(new QGroupBox(this), "gb_Screen", 126, 4, 230, 48);
    cbScreen = Place(new QComboBox(gb_Screen), "cbScreen", 8, 18, 214, 21);
    cbScreen->setMaxVisibleItems(16);

    gbDisplay = Place(new QGroupBox(this), "gbDisplay", 8, 56, 348, 96);
    Display = Place(new QFrame(gbDisplay), "Display", 10, 20, 168, 68);
    Display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The preview only keeps the reference here. It reads the list and the page when it paints, so
    // it may be made before lbProgramm exists.
    PaintBox1 = new TLCDPreview(*this, Display);

    gbProgramm = Place(new QGroupBox(this), "gbProgramm", 8, 156, 348, 204);
    lbInsertType = Place(new QListWidget(gbProgramm), "lbInsertType", 8, 18, 76, 178);
    // The row number is the insert kind; AddBtnClick relies on this.
    for (Integer kind = 0; kind < InsertKindCount; ++kind)
        lbInsertType->addItem(InsertKindInfo(kind)->Name);
    AddBtn = Place(new QToolButton(gbProgramm), "AddBtn", 90, 70, 24, 24);
    AddBtn->setText(">");
    DelBtn = Place(new QToolButton(gbProgramm), "DelBtn", 90, 100, 24, 24);
    DelBtn->setText("<");
    lbProgramm = Place(new QListWidget(gbProgramm), "lbProgramm", 120, 18, 120, 178);
    ZeileLabel = Place(new QLabel(gbProgramm), "ZeileLabel", 248, 18, 92, 13);
    seZeile = Spin(gbProgramm, "seZeile", 248, 33, 1, 4);
    SpalteLabel = Place(new QLabel(gbProgramm), "SpalteLabel", 248, 60, 92, 13);
    seSpalte = Spin(gbProgramm, "seSpalte", 248, 75, 1, 40);
    ParamLabel = Place(new QLabel(gbProgramm), "ParamLabel", 248, 102, 92, 13);
    TextEdit = Place(new QLineEdit(gbProgramm), "TextEdit", 248, 117, 92, 21);
    TextEdit->setMaxLength(40);
    // Lies on the same spot as TextEdit; LoadInsert shows one of the two, depending on the
    // insert's kind.
    cbKanal = Place(new QComboBox(gbProgramm), "cbKanal", 248, 117, 92, 21);
    FormatBtn = Place(new QPushButton("Format...", gbProgramm), "FormatBtn", 248, 148, 92, 25);
    cb_clearOnStop = Place(new QCheckBox(this), "cb_clearOnStop", 16, 366, 300, 17);

    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", 196, 394, 75, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    Button2 = Place(new QPushButton(this), "Button2", 280, 394, 75, 25);
    SetModalResult(Button2, mrCancel);

    // The first values are set before the signals are connected, so no handler runs on a
    // half-built form.
    TypeCombo->setCurrentIndex(DisplayType);
    Localize();

    connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        DisplayType = index;
        Refresh();
    });
    connect(cbScreen, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    // Refresh clears and refills this list, which changes the current row; without the check it
    // would call itself again.
    connect(lbProgramm, &QListWidget::currentRowChanged, this, [this] {
        if (!loading_)
            Refresh();
    });
    connect(lbInsertType, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
    connect(lbInsertType, &QListWidget::itemDoubleClicked, this, [this] { AddBtnClick(); });
    connect(lbProgramm, &QListWidget::itemDoubleClicked, this, [this] { FormatBtnClick(); });
    connect(AddBtn, &QToolButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QToolButton::clicked, this, [this] { DelBtnClick(); });
    connect(FormatBtn, &QPushButton::clicked, this, [this] { FormatBtnClick(); });
    // Serves both spin edits and stores row and column together. While LoadInsert has set only the
    // row, the column control still shows the previous insert's value, which must not get into the
    // new one; loading_ prevents that.
    const auto placeChanged = [this](TPersistent*) {
        TInsert* insert = SelectedInsert();
        if (loading_ || !insert)
            return;
        insert->Row = SpinValue(seZeile);
        insert->Column = SpinValue(seSpalte);
        Refresh();
    };
    seZeile->OnChange = placeChanged;
    seSpalte->OnChange = placeChanged;
    connect(TextEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        TInsert* insert = SelectedInsert();
        if (loading_ || !insert)
            return;
        insert->Text = QStringToAnsi(text);
        Refresh();
    });
    connect(cbKanal, &QComboBox::currentIndexChanged, this, [this](int index) {
        TInsert* insert = SelectedInsert();
        // The index is -1 while the combo has no choice, and that is no channel.
        if (loading_ || !insert || index < 0)
            return;
        insert->Channel = index;
        Refresh();
    });
}

void TLCDDlg::Localize()
{
    localized_ = LanguageChoice();
    // The French word is split after the escape because a hex escape takes in all hex digits that
    // follow, and the c would count as one.
    const AnsiString screen = ByLanguage<AnsiString>("Schirm ", "Screen ", "\xC9" "cran ");
    // Clearing the combo loses the choice, so it is kept and set again. On the first run it is -1,
    // which max turns into page 0.
    const int current = cbScreen->currentIndex();
    {
        // Without the block, clearing and filling would run Refresh in the middle of the rebuild.
        const QSignalBlocker block(cbScreen);
        cbScreen->clear();
        for (Integer n = 0; n < LcdScreenCount; ++n) {
            // Room for two hex digits and the terminator, enough up to page 255. Page 10 reads
            // "Screen 10 ($0A)" in English.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(n));
            cbScreen->addItem(AnsiToQString(screen + std::to_string(n) + " ($" + hex + ")"));
        }
        cbScreen->setCurrentIndex(std::max(current, 0));
    }
    const AnsiString input = ByLanguage<AnsiString>("Eingang ", "Input ", "Entr\xE9" "e ");
    const int channel = cbKanal->currentIndex();
    {
        const QSignalBlocker block(cbKanal);
        cbKanal->clear();
        for (Integer n = 0; n < 8; ++n)
            cbKanal->addItem(AnsiToQString(input + std::to_string(n)));
        cbKanal->setCurrentIndex(std::max(channel, 0));
    }
    Button2->setText(LanguageText("&Abbrechen", "&Cancel", "&Annuler"));
    gbProgramm->setTitle(LanguageText("Programm", "Program", "Programme"));
    gb_Screen->setTitle(LanguageText("Schirmauswahl", "Screen select", "\xC9" "cran choisi"));
    ZeileLabel->setText(LanguageText("Zeile:", "Row", "Ligne"));
    SpalteLabel->setText(LanguageText("Spalte:", "Column", "Colonne"));
    cb_clearOnStop->setText(
        LanguageText("Anzeige bei Stop l\xF6schen", "Clear display on stop", "Affichage clair sur l\xB4" "arr\xEAt"));
    gbDisplay->setTitle(LanguageText("Display", "Display", "Affichage"));
    ParamLabel->setText(LanguageText("Parameter", "Parameter", "Param\xE8tre"));
}

TLCDScreen* TLCDDlg::CurrentScreen()
{
    const int index = cbScreen->currentIndex();
    return index >= 0 && index < LcdScreenCount ? &Screens[static_cast<std::size_t>(index)] : nullptr;
}

// The row can exceed the page just after another page was chosen, while the list still shows the
// old one; the bounds check then gives nullptr. The pointer holds until the insert is removed from
// its page.
TInsert* TLCDDlg::SelectedInsert()
{
    TLCDScreen* page = CurrentScreen();
    const int row = lbProgramm->currentRow();
    if (!page || row < 0 || static_cast<std::size_t>(row) >= page->Inserts.size())
        return nullptr;
    return page->Inserts[static_cast<std::size_t>(row)].get();
}

void TLCDDlg::BeforeShow()
{
    if (localized_ != LanguageChoice())
        Localize();
    FormShow();
}

void TLCDDlg::FormShow()
{
    lbInsertType->setCurrentRow(ikText);
    // Fills the list first, since the caller may have put other pages into Screens; only then is
    // there a row to select.
    Refresh();
    TLCDScreen* page = CurrentScreen();
    if (page && !page->Inserts.empty()) {
        const QSignalBlocker block(lbProgramm);
        lbProgramm->setCurrentRow(0);
    }
    // The selection above was made with signals blocked, so this call brings that insert into the
    // controls.
    Refresh();
    // With the group at x = 8 and 348 wide this gives 20 + 348 = 368, the width set in the
    // constructor.
    resize(static_cast<int>(std::nearbyint(gbDisplay->x() * 2.5)) + gbDisplay->width(), height());
}

void TLCDDlg::Refresh()
{
    AddBtn->setEnabled(lbInsertType->currentRow() >= 0);
    // The frame has a small margin around the cells. For 16 columns and 2 rows it is 136 by 36
    // pixels, placed at x = (348 - 136) / 2 = 106 and y = 14 + (96 - 14 - 36) / 2 = 37.
    const int w = LcdColumns(DisplayType) * CellWidth + 8;
    const int h = LcdRows(DisplayType) * CellHeight + 4;
    Display->setGeometry((gbDisplay->width() - w) / 2,
                         GroupTitleHeight + (gbDisplay->height() - GroupTitleHeight - h) / 2, w, h);
    PaintBox1->setGeometry(2, 2, w - 4, h - 4);
    // update only schedules the painting, so it sees the list and selection as they are after this
    // method.
    PaintBox1->update();
    loading_ = true;
    if (TLCDScreen* page = CurrentScreen()) {
        page->Render(nullptr);
        // Read before clear, which drops the selection.
        const int selected = lbProgramm->currentRow();
        lbProgramm->clear();
        for (const auto& insert : page->Inserts)
            lbProgramm->addItem(AnsiToQString(insert->Description()));
        // A row that no longer exists, as on a shorter page, is not restored; the first insert is
        // chosen below instead.
        if (selected < lbProgramm->count())
            lbProgramm->setCurrentRow(selected);
    }
    if (lbProgramm->currentRow() < 0 && lbProgramm->count() > 0)
        lbProgramm->setCurrentRow(0);
    loading_ = false;
    LoadInsert();
}

void TLCDDlg::LoadInsert()
{
    const TInsert* insert = SelectedInsert();
    // Without a selection the controls keep what they last showed; their handlers then find no
    // insert and change nothing.
    if (!insert)
        return;
    loading_ = true;
    const QString text = AnsiToQString(insert->Text);
    // Typing comes back here through Refresh. Setting an equal text would move the cursor to the
    // end and disturb typing in the middle.
    if (TextEdit->text() != text)
        TextEdit->setText(text);
    seZeile->SetValue(insert->Row);
    seSpalte->SetValue(insert->Column);
    const TInsertKindInfo* info = InsertKindInfo(insert->InsertType);
    const bool channel = info && info->Channel;
    // Kinds bound to a channel show the input choice and the Format button, the others the text
    // field.
    for (QWidget* control : {static_cast<QWidget*>(cbKanal), static_cast<QWidget*>(FormatBtn)}) {
        control->setVisible(channel);
        control->setEnabled(channel);
    }
    TextEdit->setVisible(!channel);
    cbKanal->setCurrentIndex(insert->Channel);
    loading_ = false;
}

void TLCDDlg::AddBtnClick()
{
    TLCDScreen* page = CurrentScreen();
    const int kind = lbInsertType->currentRow();
    if (!page || kind < 0)
        return;
    auto insert = std::make_unique<TInsert>();
    insert->InsertType = static_cast<Byte>(kind);
    page->Inserts.push_back(std::move(insert));
    // The first Refresh gives the new insert its list row, which can then be selected. The second
    // one shows it as selected and loads it: with three inserts before, the new one is row 3.
    Refresh();
    loading_ = true;
    lbProgramm->setCurrentRow(lbProgramm->count() - 1);
    loading_ = false;
    Refresh();
}

void TLCDDlg::DelBtnClick()
{
    TLCDScreen* page = CurrentScreen();
    const int row = lbProgramm->currentRow();
    // A selected insert proves that the page exists and that row is a valid position in it, so
    // both can be used unchecked below.
    if (!SelectedInsert())
        return;
    loading_ = true;
    // The selection moves to the insert before the deleted one. For row 0 it becomes -1, and
    // Refresh then picks the new first insert if there is one.
    lbProgramm->setCurrentRow(row - 1);
    // takeItem hands the item over to the caller, who has to delete it.
    delete lbProgramm->takeItem(row);
    loading_ = false;
    // List and page are out of step between takeItem and this line; Refresh may only run after it.
    page->Inserts.erase(page->Inserts.begin() + row);
    Refresh();
}

void TLCDDlg::FormatBtnClick()
{
    TInsert* insert = SelectedInsert();
    if (!insert)
        return;
    // The form has its own copies of the values, so Cancel leaves the insert as it was. It is
    // modal, so the insert cannot be deleted here meanwhile.
    TLCDFormatDLG format(this);
    format.LoadInsert(*insert, DisplayType);
    if (format.ShowModal() == mrOk) {
        format.StoreInsert(*insert);
        Refresh();
    }
}

TLCDDlg& LCDDialog()
{
    // Kept to the end like the other forms of the program.
    if (!Instance)
        Instance = new TLCDDlg;
    return *Instance;
}

// ---- The format dialog

TLCDFormatDLG::TLCDFormatDLG(QWidget* parent) : TModalForm(parent)
{
    setObjectName("LCDFormatDLG");
    SetFormFont(*this, "MS Sans Serif", -11);
    setFixedSize(262, 246);

    gbInteger = Place(new QGroupBox("Format", this), "gbInteger", 8, 6, 246, 198);
    StellenLabel = Place(new QLabel(LanguageText("Stellen:", "Digits", "Chiffres"), gbInteger), "StellenLabel", 10, 22,
                         116, 13);
    StellenEdit = Spin(gbInteger, "StellenEdit", 130, 18, 1, 8);
    NachkommaLabel = Place(new QLabel(LanguageText("Nachkomma:", "Decimal places", "Positions d\xE9" "cimales"), gbInteger),
                           "NachkommaLabel", 10, 48, 116, 13);
    NachkommaEdit = Spin(gbInteger, "NachkommaEdit", 130, 44, 1, 8);
    cbVorzeichen = Place(new QCheckBox(LanguageText("&Vorzeichen anzeigen", "&Sign indication", "Indication de &signe"),
                                       gbInteger),
                         "cbVorzeichen", 10, 74, 228, 17);
    cbNullen = Place(new QCheckBox(LanguageText("F\xFChrende &Nullen unterdr\xFC" "cken", "No leading &zero",
                                        "Aucun &z\xE9ro principal"),
                                   gbInteger),
                     "cbNullen", 10, 96, 228, 17);
    cbRechtsbuendig = Place(new QCheckBox(LanguageText("&Rechtsb\xFCndig", "Flush &right", "\xC1 &droite"), gbInteger),
                            "cbRechtsbuendig", 10, 118, 228, 17);
    HTextLabel = Place(new QLabel("High:", gbInteger), "HTextLabel", 10, 146, 44, 13);
    HTextEdit = Place(new QLineEdit(gbInteger), "HTextEdit", 58, 142, 178, 21);
    HTextEdit->setMaxLength(40);
    LTextLabel = Place(new QLabel("Low:", gbInteger), "LTextLabel", 10, 172, 44, 13);
    LTextEdit = Place(new QLineEdit(gbInteger), "LTextEdit", 58, 168, 178, 21);
    LTextEdit->setMaxLength(40);

    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", 94, 212, 75, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    CancelBtn = Place(new QPushButton(LanguageText("&Abbrechen", "&Cancel", "&Annuler"), this), "CancelBtn", 178, 212, 75,
                      25);
    SetModalResult(CancelBtn, mrCancel);
}

void TLCDFormatDLG::LoadInsert(const TInsert& insert, Integer displayType)
{
    static const TInsertKindInfo none{};
    const TInsertKindInfo* found = InsertKindInfo(insert.InsertType);
    // An unknown kind uses a default-made info, so the lines below need no null check.
    const TInsertKindInfo& info = found ? *found : none;
    const bool wide = insert.InsertType == ikBar || insert.InsertType == ikString;
    // The limit has to be set before the value, so that a bar or text wider than 8 is not held to
    // the old limit; SpinValue clamps to it again on storing.
    StellenEdit->SetMaxValue(wide ? LcdColumns(displayType) : 8);
    for (QWidget* control : {static_cast<QWidget*>(StellenLabel), static_cast<QWidget*>(StellenEdit)})
        control->setEnabled(info.Digits);
    for (QWidget* control : {static_cast<QWidget*>(NachkommaLabel), static_cast<QWidget*>(NachkommaEdit)})
        control->setEnabled(info.Decimals);
    for (QWidget* control : {static_cast<QWidget*>(HTextLabel), static_cast<QWidget*>(HTextEdit),
                             static_cast<QWidget*>(LTextLabel), static_cast<QWidget*>(LTextEdit)})
        control->setEnabled(info.HighLow);
    cbVorzeichen->setEnabled(info.Sign);
    cbNullen->setEnabled(info.Zeros);
    cbRechtsbuendig->setEnabled(info.RightAlign);

    SetCaption(insert.Description());
    StellenEdit->SetValue(insert.Digits);
    NachkommaEdit->SetValue(insert.Decimals);
    cbVorzeichen->setChecked(insert.ShowSign);
    // The box means suppressing the zeros, so it is the opposite of the field, here and in
    // StoreInsert.
    cbNullen->setChecked(!insert.LeadingZeros);
    cbRechtsbuendig->setChecked(insert.RightAlign);
    LTextEdit->setText(AnsiToQString(insert.LowText));
    HTextEdit->setText(AnsiToQString(insert.HighText));
}

// Takes over every field, including those whose controls are disabled. LoadInsert has to run
// first, as it supplies these values and the upper limit for the digits.
void TLCDFormatDLG::StoreInsert(TInsert& insert)
{
    insert.Digits = SpinValue(StellenEdit);
    insert.Decimals = SpinValue(NachkommaEdit);
    insert.ShowSign = cbVorzeichen->isChecked();
    insert.LeadingZeros = !cbNullen->isChecked();
    insert.RightAlign = cbRechtsbuendig->isChecked();
    insert.LowText = QStringToAnsi(LTextEdit->text());
    insert.HighText = QStringToAnsi(HTextEdit->text());
}

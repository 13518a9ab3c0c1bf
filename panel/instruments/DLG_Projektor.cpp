/*
 * Edits a projector's slide list in a modal form. The constructor copies pictures, hint and
 * run-time flag from the element and wires the widgets, BeforeShow fills them, and done reads hint
 * and flag back into the members; nothing here writes to the element. Adding, deleting and moving
 * change Pictures first and then rebuild the grid from it. Row arguments count from 1 with 0 for
 * none, while the grid and the vector count from 0.
 */
#include "panel/instruments/DLG_Projektor.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/instruments/FP_Projektor.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/NamedFile.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr Integer HelpContext = 18085;

// Gives the lower-case file name without its folder, for display; Pictures keeps the names as
// chosen.
AnsiString FilePart(const AnsiString& fileName)
{
    return QStringToAnsi(QFileInfo(QtFileName(fileName)).fileName().toLower());
}

} // namespace

TProjektor_Dlg::TProjektor_Dlg(TProjektor& owner)
    : TModalForm(&owner), Pictures(owner.Pictures), Hint(owner.Hint()), Editable(owner.RuntimeAdjustable)
{
    setObjectName("Projektor_Dlg");
    SetFormFont(*this, "Tahoma", -11);
    setFixedSize(492, 334);
    if (!RunOnlyMode)
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    GroupBox1 = Place(new QGroupBox(LanguageText("Bildermagazin", "Slide tray", "Edition projecteur"), this), "GroupBox1",
                      8, 8, 322, 200);
    Grid = Place(new QTableWidget(GroupBox1), "Grid", 10, 22, 176, 166);
    Grid->setColumnCount(2);
    // The number column is wider than 32 and the name column narrower than
    // 119 by as much: the header "Image" needs 36 in the program's font.
    Grid->setColumnWidth(0, 40);
    Grid->setColumnWidth(1, 111);
    Grid->verticalHeader()->hide();
    // The minimum first: the default size is kept at or above it.
    Grid->verticalHeader()->setMinimumSectionSize(16);
    Grid->verticalHeader()->setDefaultSectionSize(16);
    Grid->horizontalHeader()->setFixedHeight(18);
    // A plain header: the narrow number column holds "Image" too.
    QFont header = Grid->horizontalHeader()->font();
    header.setBold(false);
    Grid->horizontalHeader()->setFont(header);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddBtn = Place(new QPushButton(LanguageText("Bild hin&zuf\xFCgen", "&Add slide", "A&jouter image"), GroupBox1), "AddBtn",
                   194, 22, 118, 25);
    DelBtn = Place(new QPushButton(LanguageText("Bild &l\xF6schen", "&Delete slide", "&Effacer image"), GroupBox1), "DelBtn",
                   194, 52, 118, 25);
    UpBtn = Place(new QPushButton(LanguageText("Bild nach oben", "Slide &up", "Mon&ter image"), GroupBox1), "UpBtn", 194,
                  102, 118, 25);
    DownBtn = Place(new QPushButton(LanguageText("Bild nach unten", "Slide do&wn", "&Descendre image"), GroupBox1),
                    "DownBtn", 194, 132, 118, 25);

    GroupBox2 = Place(new QGroupBox(LanguageText("Vorschau", "Preview", "Vue pr\xE9liminaire"), this), "GroupBox2", 338, 8,
                      146, 200);
    Image1 = Place(new QLabel(GroupBox2), "Image1", 10, 22, 126, 166);
    Image1->setScaledContents(true);

    GroupBox3 = Place(new QGroupBox(LanguageText("Hinweistext", "Hint", "Commentaire"), this), "GroupBox3", 8, 214, 476,
                      52);
    HintEdit = Place(new QLineEdit(GroupBox3), "HintEdit", 10, 20, 456, 22);
    cb_Editierbar = Place(new QCheckBox(LanguageText("Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
                                              "&Modifiable en mode-RUN"),
                                        this),
                          "cb_Editierbar", 8, 274, 300, 20);
    // The run-time flag is set while the panel is edited only.
    cb_Editierbar->setVisible(owner.userEdit);
    OKBtn = Place(new QPushButton(QStringLiteral("&OK"), this), "OKBtn", 300, 301, 88, 25);
    CancelBtn = Place(new QPushButton(LanguageText("&Abbrechen", "&Cancel", "&Annuler"), this), "CancelBtn", 396, 301, 88,
                      25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    SetModalResult(CancelBtn, mrCancel);

    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { UpBtnClick(); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { DownBtnClick(); });
    // Row -1 means no current cell, and with no pictures row 0 is the placeholder line; neither is
    // a picture to preview.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && !Pictures.empty()) {
            Preview(row + 1);
            UpdateButtons();
        }
    });
    connect(Grid, &QTableWidget::cellClicked, this, [this] { UpdateButtons(); });
}

// Pictures is tested first because an empty list still has a placeholder row that can be current.
// Grid row 2 of three pictures gives 3.
Integer TProjektor_Dlg::CurrentRow() const
{
    return Pictures.empty() || Grid->currentRow() < 0 ? 0 : Grid->currentRow() + 1;
}

// Ignores a row outside the grid but refreshes the buttons in either case. The preview follows
// only if the current cell really changes, since that is when the grid sends its signal.
void TProjektor_Dlg::SelectRow(Integer row)
{
    if (row >= 1 && row <= Integer(Grid->rowCount()))
        Grid->setCurrentCell(row - 1, 0);
    UpdateButtons();
}

void TProjektor_Dlg::BeforeShow()
{
    SetCaption(Hint);
    HintEdit->setText(AnsiToQString(Hint));
    cb_Editierbar->setChecked(Editable);
    RefreshGrid();
    SelectRow(1);
    // Needed when row 1 was current already and SelectRow therefore caused no signal.
    Preview(1);
}

void TProjektor_Dlg::UpdateButtons()
{
    const Integer row = CurrentRow();
    const Integer count = Integer(Pictures.size());
    DelBtn->setEnabled(count > 0);
    UpBtn->setEnabled(row > 1);
    DownBtn->setEnabled(row > 0 && row < count);
    Image1->setVisible(count > 0);
}

// Rebuilds the rows from Pictures with the grid's signals blocked, so the preview stays as it was
// until the caller goes on to SelectRow or Preview.
void TProjektor_Dlg::RefreshGrid()
{
    const Integer keep = Grid->currentRow();
    const QSignalBlocker quiet(Grid);
    Grid->clearContents();
    Grid->setHorizontalHeaderLabels({LanguageText("Bild", "Slide", "Image"), LanguageText("Datei", "File", "Fichier")});
    if (Pictures.empty()) {
        Grid->setRowCount(1);
        // The literal is split after \xE9 because a hex escape swallows all hex digits that follow
        // it, and e is one.
        Grid->setItem(0, 0, new QTableWidgetItem(LanguageText("keine Bilder geladen", "No slides loaded",
                                                       "Aucune image charg\xE9" "e")));
        // The text runs over both columns.
        Grid->setSpan(0, 0, 1, 2);
    } else {
        // Undoes the placeholder's span; otherwise the first picture's file name would stay hidden
        // under column 0.
        Grid->clearSpans();
        Grid->setRowCount(int(Pictures.size()));
        for (std::size_t i = 0; i < Pictures.size(); ++i) {
            Grid->setItem(int(i), 0, new QTableWidgetItem(QString::number(i + 1)));
            Grid->setItem(int(i), 1, new QTableWidgetItem(AnsiToQString(FilePart(Pictures[i]))));
        }
        // After deleting the last of three pictures keep is 2 and two rows remain, so row 1
        // becomes current. A keep of -1 leaves the grid without a current cell.
        if (keep >= 0)
            Grid->setCurrentCell(std::min(keep, Grid->rowCount() - 1), 0);
    }
    UpdateButtons();
}

void TProjektor_Dlg::Preview(Integer row)
{
    QPixmap picture;
    if (row >= 1 && row <= Integer(Pictures.size()))
        picture = QPixmap::fromImage(ReadNamedPicture(ResolveDataFile(Pictures[std::size_t(row - 1)])));
    // For a row outside the list the pixmap is still null, which empties the label.
    Image1->setPixmap(picture);
}

void TProjektor_Dlg::AddBtnClick()
{
    TFileDialog open;
    open.Filter = "Bitmap (*.bmp;*.gif;*.jpg;*.jpeg;*.png)|*.bmp;*.gif;*.jpg;*.jpeg;*.png|* (*.*)|*.*";
    const AnsiString fileName = ExecuteFileDialog(open);
    if (fileName.empty())
        return;
    Pictures.push_back(fileName);
    RefreshGrid();
    SelectRow(Integer(Pictures.size()));
    // When the first picture replaces the placeholder, grid row 0 may be current already;
    // SelectRow then sends no signal and this call loads the preview.
    Preview(Integer(Pictures.size()));
}

void TProjektor_Dlg::DelBtnClick()
{
    const Integer row = CurrentRow();
    if (row <= 0 || Pictures.empty())
        return;
    Pictures.erase(Pictures.begin() + (row - 1));
    RefreshGrid();
    // The blocked signals made no preview, so it is loaded here: the picture that moved up, the
    // new last one, or for 0 an empty label.
    Preview(CurrentRow());
}

void TProjektor_Dlg::MoveCurrent(Integer offset)
{
    const Integer row = CurrentRow();
    const Integer other = row + offset;
    // Row 1 moved by -1 gives 0, and the last row moved by 1 exceeds the count; both leave the
    // list alone.
    if (row <= 0 || other < 1 || other > Integer(Pictures.size()))
        return;
    std::swap(Pictures[std::size_t(row - 1)], Pictures[std::size_t(other - 1)]);
    RefreshGrid();
    // RefreshGrid kept the old position current; this step follows the moved picture and brings up
    // its preview through the change signal.
    SelectRow(other);
}

void TProjektor_Dlg::UpBtnClick()
{
    MoveCurrent(-1);
}

void TProjektor_Dlg::DownBtnClick()
{
    MoveCurrent(1);
}

// Runs for cancel as well as OK, so the members change either way and the caller has to go by the
// result. The widgets are read before the base class closes.
void TProjektor_Dlg::done(int result)
{
    Hint = QStringToAnsi(HintEdit->text());
    Editable = cb_Editierbar->isChecked();
    TModalForm::done(result);
}

bool TProjektor_Dlg::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpContext))
        return true;
    return TModalForm::event(event);
}

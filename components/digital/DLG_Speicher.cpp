/*
 * Lets the user view and edit a block of bytes as a table, and fill, load or save it. The dialog
 * owns the buffer, while the table model reads and writes it through a bare pointer, so changes
 * made past the model show only after FillGrid resets it. Cell entries pass through CheckedValue;
 * a refused one warns, and the dialog then reopens the cell. A model reset discards an open cell
 * editor, so the handlers that change size, view or contents call CommitCell first. The address of
 * the top row carries the scroll position from one view to the next.
 */
#include "components/digital/DLG_Speicher.h"

#include "components/digital/HexDatei.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// A text of the current language, written in UTF-8 here.
QString L(const char* de, const char* en, const char* fr)
{
    return QString::fromUtf8(ByLanguage(de, en, fr));
}

// The same in the program's own 8-bit text.
AnsiString A(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

// Entry i stands for 256 << i bytes, which cb_GroesseChange relies on, so the order matters: entry
// 0 is 256 and entry 8 is 65536, just the editor's Capacity.
constexpr const char* SizeEntries[] = {"256", "512", "1k", "2k", "4k", "8k", "16k", "32k", "64k"};

// The cell text checked by the view: the byte (or bit) it stands for, or -1.
// Digits of other scripts count as the digits they show in the binary and
// decimal views; the hexadecimal view's digits are "0" to "9" and "A" to "F".
int CheckedValue(Integer mode, const QString& typed)
{
    // The hexadecimal branch is wrapped in an optional only to give both branches one type; the
    // digit conversion of the other views can come back empty, which refuses the entry.
    const auto ascii = mode == 0 ? std::optional<AnsiString>(QStringToAnsi(typed)) : AnsiAsciiDigits(QStringToAnsi(typed));
    if (!ascii)
        return -1;
    const AnsiString& text = *ascii;
    // The binary text is compared as a whole, so "00" and "01" are refused although their value
    // would fit.
    if (mode == 1) {
        if (text.empty() || text == "0")
            return 0;
        return text == "1" ? 1 : -1;
    }
    // Hexadecimal: at most two digits, upper or lower case; decimal: at most
    // three; empty is 0.
    if (text.size() > (mode == 0 ? 2u : 3u))
        return -1;
    if (text.empty())
        return 0;
    // The length test alone does not keep a decimal entry within a byte: "300" has three digits
    // and is turned down by the limit of 255.
    const auto value = ReadTypedDigits(text, mode == 0 ? 16 : 10);
    return value && *value <= 255 ? static_cast<int>(*value) : -1;
}

void WarnRefused(Integer mode)
{
    // The rows follow the display mode numbers: 0 hexadecimal, 1 binary, 2 decimal. The clamp
    // below keeps the index inside the table.
    static const char* const Texts[3][3] = {
        {"Kein gültiger HEX-Wert"_utf8, "Invalid HEX value", "Valeur HEX incorrecte"},
        {"Kein gültiger Binärwert"_utf8, "Invalid binary value", "Valeur binaire incorrecte"},
        {"Kein gültiger Dezimalwert"_utf8, "Invalid decimal value", "Valeur décimale incorrecte"_utf8},
    };
    const auto& t = Texts[std::clamp<Integer>(mode, 0, 2)];
    MessageBox(A(ByLanguage(t[0], t[1], t[2])),
               ByLanguage("Fehleingabe", "Invalid entry", "Saisie incorrecte"),
               MB_OK | MB_ICONWARNING);
}

} // namespace

// ---- Model

void THexModel::SetView(Integer displayMode, Integer memorySize)
{
    // Mode and size change the row count and the byte behind each cell, so both are set inside one
    // reset. The view then drops its indexes, its current cell and an open editor without storing
    // the text.
    beginResetModel();
    mode_ = std::clamp<Integer>(displayMode, 0, 2);
    // Limiting the size to Capacity keeps the offsets worked out from row and column inside the
    // buffer.
    size_ = std::clamp<Integer>(memorySize, 0, THexEditor::Capacity);
    endResetModel();
}

int THexModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With 1024 bytes this gives 1024 binary rows or 128 rows of eight. The sizes offered by the
    // combo box are multiples of eight, so the division leaves no rest.
    return mode_ == 1 ? size_ : size_ / 8;
}

QVariant THexModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The shift binds tighter than the mask: column c shows bit c, so the byte 5 reads 1 0 1 0 0 0
    // 0 0 from left to right.
    if (mode_ == 1)
        return QString(memory_[index.row()] >> index.column() & 1 ? "1" : "0");
    // Row 2, column 3 is byte 2 * 8 + 3 = 19; a value of 10 there shows as "0A" or "10".
    const Byte b = memory_[index.row() * 8 + index.column()];
    return mode_ == 0 ? QString("%1").arg(b, 2, 16, QChar('0')).toUpper() : QString::number(b);
}

QVariant THexModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return (mode_ == 1 ? QString("bit %1") : QString("+%1")).arg(section);
    // Row 2 stands for address 16 in the byte views and is headed "$0010" or "16"; in the binary
    // view it is address 2, headed "$0002".
    const Integer address = RowAddress(section);
    if (mode_ == 2)
        return QString::number(address);
    return QString("$%1").arg(address, 4, 16, QChar('0')).toUpper();
}

Qt::ItemFlags THexModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool THexModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The text is judged by the current view, so "10" stores 16 in the hexadecimal view and 10 in
    // the decimal one.
    const int v = CheckedValue(mode_, value.toString());
    if (v < 0) {
        WarnRefused(mode_);
        // Sent after the warning, so that the dialog can bring the user back to this cell.
        emit Refused(index);
        return false;
    }
    if (mode_ == 1) {
        Byte& b = memory_[index.row()];
        // Only the bit of the column changes: column 3 gives the mask 8, which is set or cleared
        // while the other seven bits stay.
        const Byte bit = Byte(1u << index.column());
        b = v ? Byte(b | bit) : Byte(b & ~bit);
    } else {
        memory_[index.row() * 8 + index.column()] = Byte(v);
    }
    emit dataChanged(index, index);
    return true;
}

void THexModel::ToggleBit(const QModelIndex& index)
{
    // The dialog passes on double clicks from every view, so the byte views are filtered out here.
    if (mode_ != 1 || !index.isValid())
        return;
    memory_[index.row()] ^= Byte(1u << index.column());
    emit dataChanged(index, index);
}

// ---- Dialog

THexEditor::THexEditor(QWidget* parent) : TModalForm(parent)
{
    setObjectName("HexEditor");
    setFixedSize(398, 377);
    setWindowTitle(L("Speicher RAM/ROM", "Memory RAM/ROM", "Mémoire RAM/ROM"_utf8));
    if (!RunOnlyMode)
        setWindowFlag(Qt::WindowContextHelpButtonHint, true);

    auto* label1 = Place(new QLabel(L("Speichergrösse [Byte] :"_utf8, "Memory size [bytes] :", "Taille mémoire [octets] :"_utf8), this),
                         "Label1", 8, 8, 150, 17);
    cb_Groesse = Place(new QComboBox(this), "cb_Groesse", 160, 5, 80, 21);
    for (const char* entry : SizeEntries)
        cb_Groesse->addItem(entry);
    label1->setBuddy(cb_Groesse);
    L_Bin = Place(new QLabel(L("(Doppelklick invertiert die Bits)", "Invert bits with double click!",
                               "Inverser octets avec double click !"),
                             this),
                  "L_Bin", 8, 28, 262, 15);

    // The model keeps this bare pointer; the buffer may be rewritten but not replaced while the
    // dialog lives.
    model_ = new THexModel(Memory.get(), this);
    HexGrid = Place(new QTableView(this), "HexGrid", 8, 45, 272, 226);
    HexGrid->setModel(model_);
    // Eight columns of 26 pixels and the row header of 43 take 251 of the grid's 272, which leaves
    // 21 for the frame and the scroll bar.
    HexGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    HexGrid->horizontalHeader()->setDefaultSectionSize(26);
    HexGrid->horizontalHeader()->setMinimumSectionSize(10);
    HexGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum taken from style or font could be larger than the 16 pixels wanted for a row, so
    // it is lowered.
    HexGrid->verticalHeader()->setMinimumSectionSize(10);
    HexGrid->verticalHeader()->setDefaultSectionSize(16);
    HexGrid->verticalHeader()->setFixedWidth(43);
    // Scrolling by whole rows keeps a complete row at the top edge, where TopAddress looks for it.
    HexGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    HexGrid->setTabKeyNavigation(true);
    HexGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont small = HexGrid->font();
    small.setPixelSize(11);
    HexGrid->setFont(small);
    HexGrid->horizontalHeader()->setFont(small);
    HexGrid->verticalHeader()->setFont(small);
    connect(model_, &THexModel::Refused, this, &THexEditor::RefuseLeaving);
    connect(HexGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        model_->ToggleBit(index);
    });

    auto* group1 = Place(new QGroupBox(L("Darstellung", "Display", "Affichage"), this), "GroupBox1", 290, 5, 100, 84);
    RB_Hex = Place(new QRadioButton(L("&Hex", "Hex", "Hex"), group1), "RB_Hex", 8, 18, 88, 20);
    RB_Bin = Place(new QRadioButton(L("&Binär"_utf8, "Binary", "Binaire"), group1), "RB_Bin", 8, 38, 88, 20);
    RB_Dez = Place(new QRadioButton(L("&Dezimal", "Decimal", "Décimal"_utf8), group1), "RB_Dez", 8, 58, 88, 20);
    RB_Hex->setChecked(true);
    // The clicked signal comes once for a user's choice and not for setChecked, so SetDisplayMode
    // has to call the handler itself.
    for (QRadioButton* rb : {RB_Hex, RB_Bin, RB_Dez})
        connect(rb, &QRadioButton::clicked, this, &THexEditor::RB_HexClick);

    Place(new QLabel(L("Füllbyte (dez):"_utf8, "Fill byte [Dec]", "Remplir octet"), this), "Label2", 290, 96, 100, 17);
    SE_Fill = Place(new TUCLSpinEdit(this), "SE_Fill", 290, 114, 100, 21);
    SE_Fill->SetMinValue(0);
    SE_Fill->SetMaxValue(255);
    Button5 = Place(new QPushButton(L("&Füllen... "_utf8, "&Fill...", "&Remplir..."), this), "Button5", 290, 140, 100, 25);
    Button3 = Place(new QPushButton(L("&Laden...", "&Load...", "&Charger..."), this), "Button3", 290, 178, 100, 25);
    Button4 = Place(new QPushButton(L("&Speichern...", "&Save...", "&Sauver..."), this), "Button4", 290, 208, 100, 25);
    Button1 = Place(new QPushButton(L("&OK", "&OK", "&OK"), this), "Button1", 290, 246, 100, 25);
    Button2 = Place(new QPushButton(L("&Abbrechen", "&Cancel", "&Annuler"), this), "Button2", 290, 276, 100, 25);
    Button1->setDefault(true);
    SetModalResult(Button1, mrOk);
    SetModalResult(Button2, mrCancel);
    connect(Button3, &QPushButton::clicked, this, &THexEditor::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &THexEditor::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &THexEditor::Button5Click);

    auto* group2 = Place(new QGroupBox(ByLanguage(QString(), QString("File"), QString("Fichier")), this), "GroupBox2", 8,
                         278, 272, 70);
    CB_AutoLoad = Place(new QCheckBox(L("Datei bei Si&mulationsbeginn einlesen:", "Load file on &project start",
                                        "Charger fichier au &démarrage du projet"_utf8),
                                      group2),
                        "CB_AutoLoad", 8, 16, 258, 20);
    E_Datei = Place(new TUCLFileOpenEdit(group2), "E_Datei", 8, 40, 258, 22);
    E_Datei->Filter = A(ByLanguage("Alle Dateien|*.*", "All files|*.*", "Tous fichiers|*.*"));
    cb_RuntimeEdit = Place(new QCheckBox(AnsiToQString(Translate("Zur Laufzeit einstellbar")), this), "cb_RuntimeEdit",
                           8, 354, 272, 20);

    // Index 2 means 256 << 2 = 1024 bytes, the size the model starts with. It is set before the
    // signal is connected, so no size change runs during construction.
    cb_Groesse->setCurrentIndex(2);   // 1k
    connect(cb_Groesse, &QComboBox::currentIndexChanged, this, &THexEditor::cb_GroesseChange);
    FillGrid();
}

THexEditor::~THexEditor() = default;

// Stores an open entry before the reset would drop it. Only the visible range changes: bytes
// beyond a smaller size stay in Memory and show again when the size grows. The combo box is not
// updated here.
void THexEditor::SetMemorySize(Integer size)
{
    CommitCell();
    model_->SetView(model_->DisplayMode(), size);
    FillGrid();
}

void THexEditor::SetDisplayMode(Integer mode)
{
    mode = std::clamp<Integer>(mode, 0, 2);
    (mode == 0 ? RB_Hex : mode == 1 ? RB_Bin : RB_Dez)->setChecked(true);
    RB_HexClick();
}

void THexEditor::FillGrid()
{
    // Setting the same mode and size again is deliberate: the reset makes the view read bytes that
    // fill or load wrote directly into Memory.
    model_->SetView(model_->DisplayMode(), model_->MemorySize());
    const bool binary = model_->DisplayMode() == 1;
    L_Bin->setVisible(binary);
    // A double click flips a bit in the binary view and edits elsewhere.
    HexGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked |
                             (binary ? QAbstractItemView::NoEditTriggers : QAbstractItemView::DoubleClicked));
    SetTopAddress(topAddress_);
}

Integer THexEditor::TopAddress() const
{
    // rowAt gives -1 when no row lies at the top edge, as in an empty grid; the address is then 0.
    const int row = HexGrid->rowAt(0);
    return row < 0 ? 0 : model_->RowAddress(row);
}

void THexEditor::SetTopAddress(Integer address)
{
    // The wanted address is kept even if it lies past the current end; only the row scrolled to is
    // limited. Address 100 in a byte view leads to row 12, which starts at 96.
    topAddress_ = std::max<Integer>(address, 0);
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    const int row = std::min(model_->AddressRow(topAddress_), rows - 1);
    // After a reset the view lays out its rows later; doing it now gives scrollTo the new rows and
    // scroll range to work with.
    HexGrid->doItemsLayout();
    HexGrid->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop);
}

void THexEditor::RB_HexClick()
{
    // The entry must be checked and the top address read while the model still has the old mode.
    // Top row 16 of the hexadecimal view is address 128 and becomes binary row 128; read after the
    // switch it would count as address 16.
    CommitCell();
    topAddress_ = TopAddress();
    const Integer mode = RB_Bin->isChecked() ? 1 : RB_Dez->isChecked() ? 2 : 0;
    model_->SetView(mode, model_->MemorySize());
    FillGrid();
}

void THexEditor::cb_GroesseChange()
{
    const int index = cb_Groesse->currentIndex();
    // No selected entry gives 128 bytes; otherwise the index is the shift, as in 256 << 4 = 4096.
    SetMemorySize(index < 0 ? 128 : 256 << index);
}

void THexEditor::Button5Click()
{
    CommitCell();
    // The fill byte as the spin holds it, shown before the question: a text
    // that is no number (a minus alone) shows the value it keeps.
    SE_Fill->SetValue(SE_Fill->Value());
    const AnsiString text = A(ByLanguage("Soll der gesamte Inhalt gefüllt werden?\rDer alte Inhalt geht dabei verloren."_utf8,
                                                  "Current contents will be overwritten!.",
                                                  "Le contenu actuel sera écrasé !."_utf8));
    const char* caption = ByLanguage("Füllen"_utf8, "Fill", "Fill");
    if (MessageBox(text, A(caption), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Fills only the chosen memory size; the rest of the buffer keeps its bytes.
    std::memset(Memory.get(), SE_Fill->Value() & 0xFF, static_cast<std::size_t>(MemorySize()));
    topAddress_ = 0;
    FillGrid();
}

void THexEditor::Button3Click()
{
    // Closes an open cell first, so that its old text cannot be stored over a loaded byte later.
    CommitCell();
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Open;
    dialog.Filter = E_Datei->Filter;
    const AnsiString name = ExecuteFileDialog(dialog);
    if (name.empty())
        return;
    // A file that cannot be read leaves the memory as it was and counts 0.
    const Integer count = LoadHexFile(name, Memory.get(), MemorySize()).value_or(0);
    topAddress_ = 0;
    FillGrid();
    const AnsiString n = std::to_string(count);
    MessageBox(ByLanguage("Es wurden " + n + " Bytes eingelesen.", n + " bytes imported.",
                          n + A(" octets importés."_utf8)),
               "Zentrika", MB_OK | MB_ICONINFORMATION);
}

void THexEditor::Button4Click()
{
    // A value still being typed belongs in the saved file, so it is stored before the memory is
    // written out.
    CommitCell();
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = E_Datei->Filter;
    const AnsiString name = ExecuteFileDialog(dialog);
    if (name.empty())
        return;
    // A failed save must not pass for a saved file.
    QString reason;
    if (!SaveHexFile(name, Memory.get(), MemorySize(), reason))
        ShowUnwritableFile(QtFileName(name), reason);
}

// Does by hand what leaving a cell does: the delegate passes the editor's text to
// THexModel::setData, so the same check, warning and Refused signal apply. Without a current cell
// or an open editor nothing happens.
void THexEditor::CommitCell()
{
    const QModelIndex index = HexGrid->currentIndex();
    if (!index.isValid())
        return;
    QWidget* editor = HexGrid->indexWidget(index);
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = HexGrid->itemDelegate();
    delegate->setModelData(editor, model_, index);
    // Closed without a second commit when it loses the focus.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void THexEditor::RefuseLeaving(const QModelIndex& index)
{
    if (closing_)
        return;
    // The refused cell becomes current again once the view has moved on.
    const QPersistentModelIndex cell(index);
    QTimer::singleShot(0, this, [this, cell] {
        if (!cell.isValid() || closing_)
            return;
        HexGrid->setCurrentIndex(cell);
        HexGrid->edit(cell);
    });
}

void THexEditor::done(int result)
{
    // Set before the commit, so a refused last entry does not reopen its cell in a closing dialog.
    // It is cleared at the end so that the dialog can be shown again.
    closing_ = true;
    CommitCell();   // a refused entry warns and keeps the byte as it was
    TModalForm::done(result);
    closing_ = false;
}

bool THexEditor::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpTopic))
        return true;
    return TModalForm::event(event);
}

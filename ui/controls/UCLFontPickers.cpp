/*
 * Lets the user pick a font family, in a combo box or a list box, and a size in a box that can
 * follow either of them. Families and faces come from the shared FontSource. A picker calls its
 * FontChangeHook on a new selection; the size box installs that hook in SetFontSource, takes over
 * the name, rebuilds its list and selects the former size again as far as the font allows.
 * Refilling a family list loses the selection, so callers save the name first and select it again
 * afterwards.
 */
#include "ui/controls/UCLFontPickers.h"

#include "ui/controls/UCLGraph.h"

#include "platform/AnsiText.h"
#include "platform/NumberText.h"

#include <limits>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace {

// Offered for scalable fonts, which have no sizes of their own. The order must stay ascending, as
// the entries are added without sorting.
const int StandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

TUCLFontSource SystemFontSource()
{
    TUCLFontSource source;
    // Both functions ask the font database at each call, so a font installed later appears at the
    // next refill.
    source.Families = [] {
        std::vector<std::pair<QString, int>> families;
        for (const QString& family : QFontDatabase::families())
            families.emplace_back(family, QFontDatabase::isScalable(family) ? TrueTypeFontType : RasterFontType);
        return families;
    };
    source.Faces = [](const QString& family) {
        std::vector<TUCLFontFace> faces;
        if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive))
            return faces;
        // A scalable family gives a single face, whose size 0 is not read by the size box. A
        // bitmap family gives one face per size, and an unknown family gives none.
        if (QFontDatabase::isScalable(family)) {
            faces.push_back(TUCLFontFace{true, 0});
            return faces;
        }
        for (int size : QFontDatabase::pointSizes(family))
            faces.push_back(TUCLFontFace{false, size});
        return faces;
    };
    return source;
}

QLabel* NewExampleWindow()
{
    // Has no parent, so the picker that asked for the window must delete it.
    auto* window = new QLabel(nullptr, Qt::ToolTip);
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    window->setPalette(pal);
    return window;
}

void ShowExampleWindow(QLabel* window, const QString& family, int size, const QString& text, QPoint at)
{
    QFont font(family);
    // QFont does not accept a point size of 0 or less.
    font.setPointSize(std::max(1, size));
    window->setFont(font);
    window->setText(text);
    // Set before adjustSize, so that the limit counts when the size is worked out.
    window->setMaximumWidth(200);
    window->adjustSize();
    window->move(at);
    window->show();
}

// Symbol of the font type before a name; returns where the text starts.
int DrawFontSymbol(QPainter& canvas, const QRect& item, int type, bool withSymbol)
{
    if (!withSymbol)
        return item.left() + 3;
    const QImage& symbols = FontSymbolBitmap();
    // The sheet is 28 pixels wide, so half is 14: the symbol is drawn at item.left() + 4 and the
    // text starts at item.left() + 24. A type with neither flag gets no symbol but the same
    // indent, which keeps the names aligned. TrueType wins when both flags are set.
    const int half = symbols.width() / 2;
    const QRect area(item.left() + 2, item.top(), half + 4, item.height());
    const int source = (type & TrueTypeFontType) ? 0 : (type & DeviceFontType) ? half : -1;
    if (source >= 0) {
        const QImage part = symbols.copy(source, 0, half, symbols.height());
        canvas.drawImage(QPoint(area.left() + (area.width() - half) / 2, area.top() + (area.height() - part.height()) / 2),
                         part);
    }
    return item.left() + half + 10;
}

}   // namespace

TUCLFontSource& FontSource()
{
    // One source serves all pickers, and the reference lets a caller put another in its place.
    // Lists already filled keep their names until they are refilled.
    static TUCLFontSource source = SystemFontSource();
    return source;
}

void ResetFontSource()
{
    FontSource() = SystemFontSource();
}

const QImage& FontSymbolBitmap()
{
    static const QImage bitmap = [] {
        // Columns 0 to 13 hold the mark of outline fonts, 14 to 27 that of device fonts.
        // DrawFontSymbol cuts the image in the middle, so each mark must stay within its half.
        QImage image(28, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(QColor(0, 0, 128));
        p.drawLine(1, 1, 7, 1);   // "T" of an outline font
        p.drawLine(4, 1, 4, 8);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(6, 3, 12, 3);
        p.drawLine(9, 3, 9, 9);
        p.setPen(Qt::black);      // a printer
        p.drawRect(16, 4, 10, 4);
        p.drawRect(18, 1, 6, 3);
        return image;
    }();
    return bitmap;
}

// --- font combo ---

TUCLFontComboBox::TUCLFontComboBox(QWidget* Parent) : TUCLCustomComboBox(Parent)
{
    SetSorted(true);
    SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    SetItemHeight(15);
    FillList();
    // Giving this as the context ends the connection when the combo box is destroyed.
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] { Refill(); });
}

TUCLFontComboBox::~TUCLFontComboBox()
{
    // Null if no example was ever needed; otherwise the window has no parent that would delete it.
    delete FExample;
}

void TUCLFontComboBox::FillList()
{
    setUpdatesEnabled(false);
    ClearItems();
    // Fast mode lists every screen font by its name alone; an item learns its
    // type when it is drawn.
    if (FFastMode || (FOptions & (foScreenFonts | foPrinterFonts))) {   // one database serves screen and printer
        for (const auto& [name, type] : FontSource().Families()) {
            if (!FFastMode && (FOptions & foTrueTypeOnly) && !(type & TrueTypeFontType))
                continue;
            // The comparison is exact, so a family reported twice is listed once, while names that
            // differ in case both stay.
            if (findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                AddItem(name, FFastMode ? 0 : type);
        }
    }
    setUpdatesEnabled(true);
}

void TUCLFontComboBox::SetFastMode(bool Value)
{
    if (Value == FFastMode)
        return;
    FFastMode = Value;
    // Saved before FillList empties the box.
    const QString text = currentText();
    FillList();
    SelectFont(text);
}

void TUCLFontComboBox::SelectFont(const QString& Name)
{
    // No event when the font is selected already. Otherwise Change runs even for an unknown name,
    // whose index is -1, so a linked size box hears of the loss.
    if (currentText() == Name && currentIndex() >= 0)
        return;
    SetItemIndex(findText(Name, Qt::MatchFixedString));
    Change();
}

void TUCLFontComboBox::Refill()
{
    const QString text = currentText();
    FillList();
    UpdateItemHeight();
    SelectFont(text);
}

void TUCLFontComboBox::SetOptions(TUCLFontCBOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    // FillList ignores the options in fast mode, so drawing again is enough.
    if (FFastMode) {
        update();
        return;
    }
    const QString text = currentText();
    FillList();
    SelectFont(text);
}

void TUCLFontComboBox::UpdateItemHeight()
{
    // The sample has a capital and a descender. A measured height of 12 gives 13; 9 or less gives
    // the minimum of 10.
    const int h = QFontMetrics(font()).boundingRect(QStringLiteral("Wq")).height();
    SetItemHeight(h > 9 ? h + 1 : 10);
}

void TUCLFontComboBox::Change()
{
    // The hook goes first, so a linked size box is up to date before the inherited handling runs.
    if (FontChangeHook)
        FontChangeHook();
    TUCLCustomComboBox::Change();
}

void TUCLFontComboBox::hidePopup()
{
    if (FExample)
        FExample->hide();
    TUCLCustomComboBox::hidePopup();
}

void TUCLFontComboBox::ShowExampleFor(const QString& Family)
{
    if (!FExample)
        FExample = NewExampleWindow();
    // Places the example beside the box, or else below it and to the right of the open list, which
    // can be wider than the box.
    const QPoint at = ExampleAlign == TUCLFontComboExampleAlign::eaComboBox
                          ? mapToGlobal(QPoint(width(), 0))
                          : mapToGlobal(QPoint(std::max(width(), DropDownWidth()), height()));
    ShowExampleWindow(FExample, Family, ExampleFontSize, ExampleText, at);
}

void TUCLFontComboBox::DrawItem(QPainter& Canvas, int Index, const QRect& Rect, bool Selected)
{
    if (Index < 0)
        return;
    const QString name = itemText(Index);
    if (Selected) {
        Canvas.fillRect(Rect, ColorToQColor(clHighlight));
        Canvas.setPen(ColorToQColor(clHighlightText));
        // The example follows the highlight by way of painting: drawing the selected row of the
        // open list shows that row's font.
        if (DroppedDown() && ShowExample)
            ShowExampleFor(name);
    } else {
        Canvas.fillRect(Rect, palette().color(QPalette::Base));
        Canvas.setPen(isEnabled() ? palette().color(QPalette::Text) : ColorToQColor(clInactiveCaption));
    }
    // In fast mode 0 means the type is not known yet. A TrueType answer is stored in the item, so
    // that row is not asked again.
    if (FFastMode && ItemObject(Index) == 0 && IsTrueTypeFont(QFont(name)))
        setItemData(Index, TrueTypeFontType);
    const int x = DrawFontSymbol(Canvas, Rect, ItemObject(Index), FOptions & foDisplaySymbol);
    QFont font = this->font();
    // The closed box shows the chosen name in its own font only with
    // foDisplaySelectedFont.
    const bool ownFontInField = (FOptions & foDisplaySelectedFont) || !PaintingField() || name != currentText();
    if ((FOptions & foDisplayFont) && ownFontInField)
        font.setFamily(name);
    Canvas.setFont(font);
    // Keeps a long name inside its row; clipping is switched off again before the separator is
    // drawn.
    Canvas.setClipRect(Rect);
    Canvas.drawText(QRect(x, Rect.top() + 1, Rect.right() - x, Rect.height() - 1), Qt::AlignVCenter | Qt::TextSingleLine,
                    name);
    Canvas.setClipping(false);
    DrawRecentSeparator(Canvas, Index, Rect);
}

// --- font list ---

TUCLFontListBox::TUCLFontListBox(QWidget* Parent) : TUCLCustomDerivedImageListBox(Parent)
{
    FillList();
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        const QString font = GetSelectedFont();
        FillList();
        SelectFont(font);
    });
}

TUCLFontListBox::~TUCLFontListBox()
{
    delete FExample;
}

void TUCLFontListBox::FillList()
{
    ClearItems();
    if (!(FOptions & (foScreenFonts | foPrinterFonts)))
        return;
    for (const auto& [name, type] : FontSource().Families()) {
        if ((FOptions & foTrueTypeOnly) && !(type & TrueTypeFontType))
            continue;
        // What IndexOf finds is compared once more, so an entry that is not equal letter for
        // letter does not count as a duplicate.
        if (IndexOf(name) < 0 || ItemText(IndexOf(name)) != name)
            AddItem(name, type);
    }
}

void TUCLFontListBox::SetOptions(TUCLFontCBOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    const QString font = GetSelectedFont();
    FillList();
    SelectFont(font);
}

QString TUCLFontListBox::GetSelectedFont() const
{
    return ItemIndex() >= 0 ? ItemText(ItemIndex()) : QString();
}

void TUCLFontListBox::SelectFont(const QString& Name)
{
    if (GetSelectedFont() != Name)
        SetItemIndex(IndexOf(Name));
    // Called even when the selection stays as it was, unlike in the combo box; SetFontName ignores
    // a name it already has.
    if (FontChangeHook)
        FontChangeHook();
}

void TUCLFontListBox::DoSelect()
{
    TUCLCustomDerivedImageListBox::DoSelect();
    if (FontChangeHook)
        FontChangeHook();
}

void TUCLFontListBox::DrawItem(QPainter& Canvas, int Index, const TRect& Rect, Byte State)
{
    if (FExample)
        FExample->hide();
    const QRect r(Rect.Left + Margin(), Rect.Top, Rect.Width() - 2 * Margin(), Rect.Height() - 1);
    const QString name = ItemText(Index);
    const int x = DrawFontSymbol(Canvas, r, ItemObject(Index), FOptions & foDisplaySymbol);
    QFont font = this->font();
    if (FOptions & foDisplayFont)
        font.setFamily(name);
    Canvas.setFont(font);
    // In other states the pen is left as the caller set it.
    if (State & odDisabled)
        Canvas.setPen(ColorToQColor(clGrayText));
    Canvas.drawText(QRect(x, r.top() + 1, r.right() - x, r.height()), Qt::AlignVCenter | Qt::TextSingleLine, name);
}

bool TUCLFontListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseMove)
        ShowExampleAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave && FExample) {
        FExample->hide();
        // Forgotten so that coming back to the same row shows the example again.
        FLastExample = -1;
    }
    return TUCLCustomDerivedImageListBox::viewportEvent(event);
}

void TUCLFontListBox::ShowExampleAt(QPoint Pos)
{
    const QListWidgetItem* it = itemAt(Pos);
    const int index = it ? row(it) : -1;
    if (index < 0) {
        if (FExample)
            FExample->hide();
        FLastExample = -1;
        return;
    }
    // Movement within a row leaves the example alone, so with eaMousePos it stays where the mouse
    // entered the row.
    if (index == FLastExample || !ShowExample)
        return;
    FLastExample = index;
    if (!FExample)
        FExample = NewExampleWindow();
    QPoint at;
    // Pos is in viewport coordinates, so the cases that use it map it from there; the right edge
    // is that of the whole list box.
    switch (ExampleAlign) {
    case TUCLFontListExampleAlign::eaListRightTop: at = mapToGlobal(QPoint(width(), 0)); break;
    case TUCLFontListExampleAlign::eaMousePos: at = viewport()->mapToGlobal(Pos + QPoint(10, 0)); break;
    case TUCLFontListExampleAlign::eaRow: at = mapToGlobal(QPoint(width(), viewport()->mapToParent(Pos).y())); break;
    }
    ShowExampleWindow(FExample, ItemText(index), ExampleFontSize, ExampleText, at);
}

// --- font sizes ---

TUCLFontSizeComboBox::TUCLFontSizeComboBox(QWidget* Parent) : TUCLCustomComboBox(Parent)
{
    // Sorting as text would put 10 before 8, so the filling methods keep the numeric order
    // themselves.
    SetSorted(false);
    SetStyle(TComboBoxStyle::csDropDown);
    SetItemHeight(16);
}

void TUCLFontSizeComboBox::SetEditorEnabled(bool Value)
{
    FEditorEnabled = Value;
    // The index is carried across the style change, which may disturb the selection.
    const int index = currentIndex();
    SetStyle(Value ? TComboBoxStyle::csDropDown : TComboBoxStyle::csDropDownList);
    setCurrentIndex(index);
}

void TUCLFontSizeComboBox::InsertSorted(int Size)
{
    const QString text = QString::number(Size);
    if (findText(text) >= 0)
        return;
    // Steps over the entries that read as a number from 0 to Size. With 8, 9, 10, 11, 12, 14 and
    // Size 13 it stops at 14, so 13 goes in at index 5. An equal entry has been ruled out above.
    int at = 0;
    while (at < count() && ReadTypedWhole(QStringToAnsi(itemText(at)), 0, Size))
        ++at;
    InsertItem(at, text);
}

void TUCLFontSizeComboBox::FillSizeList()
{
    setUpdatesEnabled(false);
    const QString text = currentText();
    ClearItems();
    if (!FFontName.isEmpty()) {
        for (const TUCLFontFace& face : FontSource().Faces(FFontName)) {
            // The first scalable face settles the list, so the remaining faces are not looked at.
            if (face.Scalable) {
                for (int size : StandardSizes)
                    AddItem(QString::number(size));
                break;
            }
            InsertSorted(face.PointSize);
        }
    }
    // Puts back what the field showed, even if the new list lacks that size.
    if (isEditable())
        setEditText(text);
    setUpdatesEnabled(true);
}

int TUCLFontSizeComboBox::NearestSize(int Size) const
{
    int best = 0;
    bool found = false;
    for (const TUCLFontFace& face : FontSource().Faces(FFontName)) {
        if (face.Scalable)
            return Size;
        // A tie keeps the earlier face: with 8, 10 and 12 and Size 11, 10 is chosen and 12 does
        // not replace it. The found flag admits the first face whatever its distance; a font
        // without faces gives 0.
        if (!found || std::abs(face.PointSize - Size) < std::abs(best - Size))
            best = face.PointSize;
        found = true;
    }
    return best;
}

int TUCLFontSizeComboBox::GetFontSize() const
{
    // Digits of other scripts as the ASCII digits they show.
    const auto size = ReadTypedWhole(QStringToAnsi(currentText()), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max());
    // -1 stands for text that does not read as a whole number in the range of int.
    return size ? static_cast<int>(*size) : -1;
}

void TUCLFontSizeComboBox::SetFontSize(int Size)
{
    // Without a font the box is emptied, and Change is not called.
    if (FFontName.isEmpty()) {
        SetItemIndex(-1);
        if (isEditable())
            setEditText(QString());
        return;
    }
    // The default is put in first, so that it too is moved to the nearest size the font has.
    if (!IsFontSize(Size))
        Size = DefaultSize;
    if (UseNearestSize)
        Size = NearestSize(Size);
    const QString text = QString::number(Size);
    // Without the editor a size the list lacks (a project's 13 point) is
    // listed in its place: the list shows it and gives it back.
    if (!isEditable())
        InsertSorted(Size);
    // The index is -1 when an editable box does not list the size. The text is set after it,
    // because a new index can replace the text in the field.
    SetItemIndex(findText(text, Qt::MatchFixedString));
    if (isEditable())
        setEditText(text);
    Change();
}

void TUCLFontSizeComboBox::SetFontName(const QString& Value)
{
    if (Value == FFontName)
        return;
    // Read before the list is rebuilt; SetFontSize then fits the former size to the new font.
    const int size = GetFontSize();
    FFontName = Value;
    FillSizeList();
    SetFontSize(size);
}

void TUCLFontSizeComboBox::SetFontSource(QWidget* Source)
{
    // The former picker is unhooked before FFontSource is replaced, since its hook would go on
    // calling this box. A null Source just ends the link.
    if (TUCLFontComboBox* combo = FontCombo())
        combo->FontChangeHook = nullptr;
    if (TUCLFontListBox* list = FontList())
        list->FontChangeHook = nullptr;
    FFontSource = Source;
    if (auto* combo = qobject_cast<TUCLFontComboBox*>(Source))
        combo->FontChangeHook = [this] { FontSourceChanged(); };
    // The name the picker shows now is not taken over here; it arrives with the picker's next call
    // of the hook.
    if (auto* list = qobject_cast<TUCLFontListBox*>(Source))
        list->FontChangeHook = [this] { FontSourceChanged(); };
}

void TUCLFontSizeComboBox::FontSourceChanged()
{
    if (TUCLFontComboBox* combo = FontCombo())
        SetFontName(combo->GetSelectedFont());
    else if (TUCLFontListBox* list = FontList())
        SetFontName(list->GetSelectedFont());
}

void TUCLFontSizeComboBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool control = !text.isEmpty() && text.at(0).unicode() < 32;
    bool accepted = !text.isEmpty() && !FFontName.isEmpty();
    if (accepted) {
        const QChar c = text.at(0);
        // With the editor on, digits, signs and control characters pass, so 5 is taken and a
        // beeps. With it off, control characters other than Backspace pass. Keys without text,
        // such as the arrows, are not tested and go to the base class.
        accepted = FEditorEnabled ? (c.isDigit() || c == '+' || c == '-' || control)
                                  : (control && event->key() != Qt::Key_Backspace);
    }
    if (!text.isEmpty() && !accepted) {
        QApplication::beep();
        return;
    }
    if (enter || event->key() == Qt::Key_Escape) {
        // Enter and Escape belong to the dialog (its default and cancel buttons).
        event->ignore();
        return;
    }
    TUCLCustomComboBox::keyPressEvent(event);
}

void TUCLFontSizeComboBox::focusOutEvent(QFocusEvent* event)
{
    TUCLCustomComboBox::focusOutEvent(event);
    if (!FEditorEnabled)
        return;
    if (FFontName.isEmpty()) {
        setEditText(QString());
        return;
    }
    // Read as OK reads it; a text that is no size stays for the dialog's
    // check to refuse, rather than turning into the default size unseen.
    const QString text = currentText();
    const int size = GetFontSize();
    // Empty text and abc both read as -1, but empty text is passed on and becomes the default
    // size, while abc stays as typed.
    if (text.trimmed().isEmpty() || IsFontSize(size))
        SetFontSize(size);
}

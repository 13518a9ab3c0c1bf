/*
 * Turns keys, mouse points and clipboard actions into changes of a text, its 1-based caret and its
 * selection. Edits, undo included, go through ReplaceSelection, which removes the selected range,
 * inserts the new text, records the change and then notifies; SetText swaps the whole text outside
 * that path. The caret moves only through SetIntegerOption(5), where UpdateSelection works out the
 * selection from the old and new caret, so code that wants a certain selection has to set it after
 * the caret. FTyping and FDragging freeze the selection during such a move, and FMouseSelecting
 * acts like a held Shift.
 */
#include "ui/controls/UCLEditEngine.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr QChar CR(13);
constexpr QChar LF(10);

// The upper half of code page 850.
constexpr char16_t Oem850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The stack holds records as plain pointers, so the cast back to the record type is needed for its
// strings to be released too.
void FreeUndoRecord(TPersistent*, void* Item)
{
    delete static_cast<TUCLUndoRecord*>(Item);
}

} // namespace

QString OemRoundTrip(const QString& S)
{
    QString result = S;
    for (QChar& c : result) {
        if (c.unicode() < 0x80)
            continue;
        if (std::find(std::begin(Oem850High), std::end(Oem850High), c.unicode()) == std::end(Oem850High))
            c = QLatin1Char('?');
    }
    return result;
}

TUCLEditEngine::TUCLEditEngine()
{
    FUndoStack.OnFreeItem = FreeUndoRecord;
}

TUCLEditEngine::~TUCLEditEngine() = default;

QChar TUCLEditEngine::CharAt(Integer Position) const
{
    // Outside the text the result is the null character, which equals neither CR nor LF. Callers
    // can therefore look one place past either end without a check of their own.
    if (Position < 1 || Position > TextLength())
        return QChar();
    return FText[Position - 1];
}

QString TUCLEditEngine::GetText() const
{
    QString text = FText;
    AdjustGetText(text);
    return text;
}

void TUCLEditEngine::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    FText = (FMaxLength > 0 && Value.size() > FMaxLength)
                ? AnsiToQString(AnsiLeftStr(QStringToAnsi(Value), static_cast<std::size_t>(FMaxLength)))
                : Value;
    // The caret goes first, because clearing a selection puts its start at the caret. It also lets
    // the second call drop whatever a held Shift selected during the move.
    SetIntegerOption(5, 1);
    SetIntegerOption(2, 0);
    TextAssigned();
}

void TUCLEditEngine::SetBooleanOption(Integer Index, bool Value)
{
    switch (Index) {
    case 0: FHideSelection = Value; break;
    case 1: FReadOnly = Value; break;
    case 2:
        if (FModified != Value) {
            FModified = Value;
            if (OnModified)
                OnModified(EventSender());
        }
        break;
    case 4: FAutoSelect = Value; break;
    case 5: FOEMConvert = Value; break;
    case 6: FFocusOnMouseAbove = Value; break;
    default: break;
    }
}

void TUCLEditEngine::SetIntegerOption(Integer Index, Integer Value)
{
    switch (Index) {
    case 0: FMaxLength = Value; break;
    case 1: FSelStart = Value; break;
    case 2:
        // A length of 0 over an existing 0 does nothing, so the start then stays where it was.
        // Callers that need the start at the caret in that case set option 1 themselves.
        if (Value != FSelLength) {
            FSelLength = std::max(Value, 0);
            if (FSelLength == 0)
                FSelStart = FCaret;
            RepaintText(-1);
        }
        break;
    case 5:
        // UpdateSelection compares both positions, so the old caret must be saved before the new
        // one is clamped and stored.
        FPrevCaret = FCaret;
        FCaret = std::clamp(Value, 1, TextLength() + 1);
        UpdateSelection();
        CaretMoved();
        break;
    default: break;
    }
}

void TUCLEditEngine::UpdateSelection()
{
    // A typed character must not become selected because Shift is down for a capital, and the
    // dragged text must stay selected while the caret shows the drop point.
    if (FTyping || FDragging)
        return;
    const Integer C = FCaret;
    const Integer P = FPrevCaret;
    const Integer S = FSelStart;
    const Integer L = FSelLength;
    if (!(EditMode() & emShift) && !FMouseSelecting) {
        FSelLength = 0;
        FSelStart = C;
    } else if (L == 0) {
        // A new selection spans the old and the new caret. Going from 3 to 6 keeps the start at 3
        // with length 3; going from 6 to 3 moves the start to 3.
        FSelLength = std::abs(P - C);
        if (C < P)
            FSelStart = C;
    } else if (S < C) {
        // The caret landed inside the selection, so it shrinks from the side the caret came from.
        // With 2 to 7 selected (start 2, length 5), moving from 2 to 4 leaves start 4, length 3;
        // moving from 7 to 4 leaves start 2, length 2.
        if (C < S + L) {
            if (C > P) {
                FSelStart = C;
                FSelLength = S + L - C;
            } else {
                FSelLength = C - S;
            }
        } else if (S < P) {
            FSelLength = C - S;
        } else {
            // The caret jumped from the left edge past the right one, so the old right edge
            // becomes the anchor. Start 2, length 3 and a move from 2 to 8 give start 5, length 3.
            FSelStart = S + L;
            FSelLength = C - FSelStart;
        }
    } else if (S == P) {
        // The caret was at the left edge and went further left: start 5, length 2 and a move from
        // 5 to 3 give start 3, length 4.
        FSelLength = L + (S - C);
        FSelStart = C;
    } else {
        // The caret crossed from the right edge to or past the left one, so the old start is now
        // the right end. Start 5, length 3 and a move from 8 to 2 give start 2, length 3.
        FSelStart = C;
        FSelLength = S - C;
    }
}

QString TUCLEditEngine::GetSelText() const
{
    return GetTextRange(FSelStart, FSelLength);
}

QString TUCLEditEngine::GetTextRange(Integer Start, Integer Count) const
{
    if (Start < 1 || Count <= 0)
        return {};
    return FText.mid(Start - 1, Count);
}

void TUCLEditEngine::ReplaceSelection(QString S)
{
    // A refusal leaves before anything is touched: no record, no event, and the selection stays.
    if (!CanInsert(S))
        return;
    if (FOEMConvert && !S.isEmpty())
        S = OemRoundTrip(S);
    BeforeEdit();

    auto* record = new TUCLUndoRecord;
    // Caret and selection are noted as the user had them, before the clamping and CR LF widening
    // below, so that Undo can show them again.
    record->Caret = FCaret;
    record->SelStart = FSelStart;
    record->SelLength = FSelLength;

    const Integer at = FSelStart;
    const Integer length = TextLength();
    // A selection start or length set from outside may point anywhere.
    Integer start = std::clamp(FSelStart, 1, length + 1);
    Integer count = std::clamp(FSelLength, 0, length + 1 - start);
    // An undo puts back exactly what its record took away.
    if (!FApplyingUndo) {
        if (count > 0) {
            // A selection that holds half of a CR LF pair is widened to the whole pair. In "a",
            // CR, LF, "b", selecting only the LF (start 3, count 1) becomes start 2, count 2.
            if (CharAt(start + count - 1) == CR && CharAt(start + count) == LF)
                ++count;
            if (CharAt(start) == LF && CharAt(start - 1) == CR) {
                --start;
                ++count;
            }
        } else {
            // An insertion point between CR and LF moves before the CR, so that the new text
            // doesn't split the pair.
            if (CharAt(start) == LF && CharAt(start - 1) == CR)
                --start;
            // Overwrite mode: a typed character takes the place of the one
            // under the caret (or of the whole line break). A deletion with
            // nothing selected stays a deletion of nothing.
            if (!(EditMode() & emInsert) && !S.isEmpty() && start <= length)
                count = CharAt(start) == CR && CharAt(start + 1) == LF ? 2 : 1;
        }
    }
    FSelStart = start;

    const QString deleted = FText.mid(start - 1, count);
    // The hook is called while FText still contains the deleted part.
    AfterDelete(start, deleted);
    FText.remove(start - 1, count);
    FSelLength = 0;

    BeforeInsert(start, S);
    Integer newCaret = start;
    // The limit counts characters as the user sees them (an emoji is one).
    if (FApplyingUndo || FMaxLength == 0 || FText.size() + S.size() <= FMaxLength ||
        AnsiCharCount(QStringToAnsi(FText + S)) <= static_cast<std::size_t>(FMaxLength)) {
        FText.insert(start - 1, S);
        newCaret = start + Integer(S.size());
    } else {
        // The deletion above stands all the same. With a limit of 5, replacing "bc" in "abcde" by
        // "xyz" would give 6 characters, so "ade" remains and the record holds an empty new text.
        S.clear();   // dropped whole, never cut to fit
    }

    record->ChangeStart = start;
    record->OldText = deleted;
    record->NewText = S;
    record->NewLength = Integer(S.size());
    if (FApplyingUndo) {
        delete record;
    } else {
        FCanUndo = true;
        // The stack owns the record once Push succeeds; if it is refused, it has to be freed here.
        if (!FUndoStack.Push(record))
            delete record;
    }

    SetBooleanOption(2, true);
    // Change handlers run before the caret is moved, so they still see its position from before
    // the edit, along with the new text.
    TextChangedAt(at);
    SetIntegerOption(5, newCaret);
    BeginUpdate();
    // With Shift down, as in a paste by Shift+Insert, the caret move has just selected the
    // inserted text; this drops that selection.
    SetIntegerOption(2, 0);
    EndUpdate(true);
    // Needed after typing: UpdateSelection was skipped and the length was already 0, so nothing
    // else has moved the start from the change to the caret.
    SetIntegerOption(1, FCaret);
    AfterEdit();
}

void TUCLEditEngine::ReplaceRange(Integer Start, Integer Length, const QString& S)
{
    const Integer oldStart = FSelStart;
    const Integer oldLength = FSelLength;
    SetIntegerOption(1, Start);
    SetIntegerOption(2, Length);
    ReplaceSelection(S);
    // The old numbers are put back as they were, not shifted by a change in length before them.
    // The caret is not restored and stays behind the inserted text.
    SetIntegerOption(1, oldStart);
    SetIntegerOption(2, oldLength);
}

void TUCLEditEngine::EndUpdate(bool Repaint)
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && Repaint)
        RepaintText(-1);
}

void TUCLEditEngine::TextAssigned()
{
    SetIntegerOption(2, 0);
    TextChangedAt(1);
}

void TUCLEditEngine::TextChangedAt(Integer At)
{
    // Events held back by an update are not made up for later: EndUpdate only repaints.
    if (IsUpdating())
        return;
    RepaintText(FCaret);
    if (IsLoading())
        return;
    if (OnTextChangedAt)
        OnTextChangedAt(EventSender(), At);
    DoChange();
}

void TUCLEditEngine::CaretMoved()
{
    UpdateCaret();
    if (OnCursorPosChanged)
        OnCursorPosChanged(EventSender());
}

void TUCLEditEngine::DoChange()
{
    if (OnChange)
        OnChange(EventSender());
}

void TUCLEditEngine::SelectAll()
{
    if (FSelectAllToEnd)
        CaretToLineEnd();
    // Set directly and after the caret move, which would otherwise replace the selection with its
    // own.
    FSelStart = 1;
    FSelLength = TextLength();
    RepaintText(-1);
}

void TUCLEditEngine::Clear()
{
    SelectAll();
    ReplaceSelection(QString());
}

// Copying or cutting nothing leaves the clipboard as it was, and a paste
// without text on the clipboard leaves the selection in place.
void TUCLEditEngine::CutToClipboard()
{
    if (!CanCopy() || FSelLength <= 0)
        return;
    QGuiApplication::clipboard()->setText(GetSelText());
    // In a read-only edit the text still reaches the clipboard; ReplaceSelection then refuses the
    // removal.
    ReplaceSelection(QString());
}

void TUCLEditEngine::CopyToClipboard()
{
    if (!CanCopy() || FSelLength <= 0)
        return;
    QGuiApplication::clipboard()->setText(GetSelText());
}

void TUCLEditEngine::PasteFromClipboard()
{
    if (!CanCopy())
        return;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    ReplaceSelection(QGuiApplication::clipboard()->text());
}

void TUCLEditEngine::Undo()
{
    if (!FCanUndo || FUndoStack.IsEmpty())
        return;
    auto* record = static_cast<TUCLUndoRecord*>(FUndoStack.Pop());
    // A refused undo (read-only edit) keeps its record for later.
    if (!CanInsert(record->OldText)) {
        FUndoStack.Push(record);
        return;
    }
    FApplyingUndo = true;
    // Selects what the edit had put in, so replacing it with OldText reverses the edit. If "b" in
    // "abc" became "xy", the range is start 2, length 2, and "axyc" turns back into "abc". The
    // fields are set directly, because clearing a selection through option 2 would move the start
    // to the caret.
    FSelStart = record->ChangeStart;
    FSelLength = record->NewLength;
    ReplaceSelection(record->OldText);
    FApplyingUndo = false;
    if (FUndoStack.IsEmpty())
        FCanUndo = false;
    // The caret comes first, since moving it recalculates the selection that the next two calls
    // restore.
    SetIntegerOption(5, record->Caret);
    SetIntegerOption(1, record->SelStart);
    SetIntegerOption(2, record->SelLength);
    RepaintText(-1);
    delete record;
}

void TUCLEditEngine::ClearUndo()
{
    FUndoStack.Clear();
    FCanUndo = false;
}

void TUCLEditEngine::CaretToLineStart()
{
    Integer p = FCaret;
    // Stops just behind an LF or at 1. In "ab", CR, LF, "cd" a caret at 6 goes to 5.
    while (p > 1 && CharAt(p - 1) != LF)
        --p;
    SetIntegerOption(5, p);
}

void TUCLEditEngine::CaretToLineEnd()
{
    Integer p = FCaret;
    while (p <= TextLength() && CharAt(p) != CR)
        ++p;
    SetIntegerOption(5, p);
}

void TUCLEditEngine::CaretWordRight()
{
    Integer p = FCaret;
    // Only one delimiter is skipped, then the caret runs to the end of the word. In "ab cd" it
    // goes from 1 to 3 and from 3 to 6.
    if (p < TextLength() && IsDelimiter(CharAt(p)))
        ++p;
    while (p <= TextLength() && !IsDelimiter(CharAt(p)))
        ++p;
    SetIntegerOption(5, p);
}

void TUCLEditEngine::CaretWordLeft()
{
    // The caret may stand one past the last character, where there is nothing to test. The move
    // ends on the delimiter before the word: in "ab cd" from 6 to 3.
    Integer i = std::min(FCaret, TextLength());
    if (i > 1 && IsDelimiter(CharAt(i)))
        --i;
    while (i > 1 && !IsDelimiter(CharAt(i)))
        --i;
    SetIntegerOption(5, i);
}

void TUCLEditEngine::SelectWordAtCaret()
{
    if (FText.isEmpty())
        return;
    Integer i = std::min(FCaret, TextLength());
    // On a delimiter the word before it is taken: in "ab cd" a caret at 3 selects "ab", a caret at
    // 5 selects "cd". The caret itself stays put.
    if (i > 1 && IsDelimiter(CharAt(i)))
        --i;
    while (i > 1 && !IsDelimiter(CharAt(i)))
        --i;
    const Integer start = i == 1 ? 1 : i + 1;
    Integer j = FCaret;
    while (j <= TextLength() && !IsDelimiter(CharAt(j)))
        ++j;
    FSelStart = start;
    FSelLength = std::max(j - start, 0);
}

void TUCLEditEngine::TakeShiftState(TUCLEditMode Shift)
{
    TUCLApplication& app = LibraryApplication();
    // Insert or overwrite is kept from the shared mode, as a key event only brings the modifiers.
    app.SetEditMode(TUCLEditMode((app.EditMode() & emInsert) | (Shift & (emShift | emControl | emAlt))));
}

void TUCLEditEngine::KeyDown(Word& Key, TUCLEditMode Shift)
{
    // Must come before the key table, which reads the modifiers from the shared mode and not from
    // its parameter, as UpdateSelection does too.
    TakeShiftState(Shift);
    EditKeyDown(Key, Shift);
}

void TUCLEditEngine::KeyUp(Word&, TUCLEditMode Shift)
{
    TakeShiftState(Shift);
}

void TUCLEditEngine::EditKeyDown(Word& Key, TUCLEditMode)
{
    if (!IsEnabled())
        return;
    const TUCLEditMode mode = EditMode();
    const bool shift = mode & emShift;
    const bool ctrl = mode & emControl;
    const bool alt = mode & emAlt;
    const Integer selLengthBefore = FSelLength;
    switch (Key) {
    case VK_BACK:
        if (FReadOnly || FSelStart < 1)
            break;
        if (FCaret == 1 && FSelStart == 1 && FSelLength == 0)
            return;
        // With an active completion the selected tail and one typed character go together;
        // otherwise Backspace would remove only the tail, which could be completed again at once.
        // With "def" selected in "abcdef" and the caret at 4, start 3 and length 4 leave "ab".
        if (FSelLength == 0 || AutoCompleteActive()) {
            FSelStart = FCaret - 1;
            ++FSelLength;
        }
        ReplaceSelection(QString());
        if (FText.isEmpty())
            FScrollOffset = 0;
        break;
    case VK_RETURN:
        if (TabOnEnter && !ctrl)
            SelectNextControl();
        break;
    case VK_ESCAPE:
        SetIntegerOption(2, 0);
        break;
    case VK_END:
        CaretToLineEnd();
        break;
    case VK_HOME:
        if (ctrl)
            SetIntegerOption(5, 1);
        else
            CaretToLineStart();
        break;
    case VK_LEFT:
        if (FCaret > 1) {
            // Steps over a CR LF pair as one: behind the LF the caret goes back two places.
            // VK_RIGHT does the same forwards.
            SetIntegerOption(5, CharAt(FCaret - 1) == LF ? FCaret - 2 : FCaret - 1);
            if (ctrl)
                CaretWordLeft();
        } else if (!shift) {
            SetIntegerOption(2, 0);
        }
        break;
    case VK_RIGHT:
        if (FCaret < TextLength() + 1 && !FText.isEmpty()) {
            const Integer next = FCaret + 1;
            SetIntegerOption(5, CharAt(next) == LF ? next + 1 : next);
            if (ctrl)
                CaretWordRight();
        } else if (!shift) {
            SetIntegerOption(2, 0);
        }
        break;
    case VK_INSERT:
        if (shift)
            PasteFromClipboard();
        else if (ctrl)
            CopyToClipboard();
        else if (!alt)
            LibraryApplication().SetEditMode(TUCLEditMode(mode ^ emInsert));
        break;
    case VK_DELETE:
        if (shift) {
            CutToClipboard();
        } else if (!FReadOnly && !FText.isEmpty()) {
            if (FSelLength == 0)
                SetIntegerOption(2, 1);
            ReplaceSelection(QString());
        }
        break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
        if (!ctrl)
            break;
        if (Key == 'A')
            SelectAll();
        else if (Key == 'C')
            CopyToClipboard();
        else if (Key == 'V')
            PasteFromClipboard();
        else
            CutToClipboard();
        // Key is a reference, so the caller sees 0 for a shortcut that was used up here.
        Key = 0;
        break;
    default:
        break;
    }
    if (FSelLength != selLengthBefore)
        RepaintText(FCaret);
}

void TUCLEditEngine::KeyPress(QChar Key)
{
    if (OnKeyPress)
        OnKeyPress(EventSender(), Key);
    // Tested after the handler, so a handler can swallow a character by setting it to 0.
    if (Key.unicode() < 32)
        return;
    if (CharCase == TEditCharCase::ecUpperCase)
        Key = Key.toUpper();
    else if (CharCase == TEditCharCase::ecLowerCase)
        Key = Key.toLower();
    FTyping = true;
    ReplaceSelection(QString(Key));
    FTyping = false;
}

void TUCLEditEngine::MouseDown(Integer X, Integer Y)
{
    if (!IsEnabled())
        return;
    FMouseX = X;
    FMouseY = Y;
    FMouseDown = true;
    MouseSelectStep();
}

void TUCLEditEngine::MouseMove(Integer X, Integer Y, bool LeftButtonOnly)
{
    if (!IsEnabled())
        return;
    FMouseX = X;
    FMouseY = Y;
    if (!LeftButtonOnly)
        return;
    const Integer before = FCaret;
    // Makes UpdateSelection extend the selection as if Shift were held. During a drag it has no
    // effect, and only the caret follows the mouse.
    FMouseSelecting = true;
    SetIntegerOption(5, PosFromPoint(X, Y));
    FMouseSelecting = false;
    if (FCaret != before)
        RepaintText(FCaret);
}

void TUCLEditEngine::MouseSelectStep()
{
    const Integer pos = PosFromPoint(FMouseX, FMouseY);
    const Integer selLengthBefore = FSelLength;
    // Only a point strictly inside the selection starts a drag: with start 3 and length 4 these
    // are positions 4 to 6. The flag must be set before the caret moves, or the move would clear
    // the selection.
    if (!FDragging && FSelStart < pos && pos < FSelStart + FSelLength) {
        FDragging = true;
        DragCursorChanged(true);
    }
    SetIntegerOption(5, pos);
    if (FSelLength != selLengthBefore)
        RepaintText(FCaret);
}

void TUCLEditEngine::SelectionTimerTick()
{
    if (FSelLength <= 0)
        return;
    // Repeats the step at the last stored mouse point, extending the selection without a new mouse
    // event.
    FMouseSelecting = true;
    MouseSelectStep();
    FMouseSelecting = false;
}

void TUCLEditEngine::MouseUp()
{
    FMouseDown = false;
    if (!FDragging)
        return;
    // Cleared before the moves below, which need UpdateSelection to work again.
    FDragging = false;
    DragCursorChanged(false);
    // Dropped on the selection itself or on its edge: nothing moves, and the selection is cleared
    // like after a plain click.
    if (FSelStart <= FCaret && FCaret <= FSelStart + FSelLength) {
        SetIntegerOption(2, 0);
        RepaintText(FCaret);
        return;
    }
    Integer target = FCaret;
    // Leaves out a CR at the end, because ReplaceSelection would delete its LF as well while the
    // moved text held only the CR.
    if (FSelLength > 0 && CharAt(FSelStart + FSelLength - 1) == CR)
        --FSelLength;
    const QString moved = GetSelText();
    const bool after = target > FSelStart;
    ReplaceSelection(QString());
    // Removing text before the drop point shifts that point left. Moving "bc" in "abcdef" from 2
    // to 6 gives target 4 in "adef", and so "adebcf".
    if (after)
        target -= Integer(moved.size());
    if (CharAt(target) == LF)
        --target;
    SetIntegerOption(5, target);
    SetIntegerOption(2, 0);   // insert at the drop point, whatever Shift says
    // The move is two edits, each with its own undo record, so it takes two undo steps to reverse.
    ReplaceSelection(moved);
    RepaintText(target);
    SetIntegerOption(5, target);
}

void TUCLEditEngine::DoubleClick()
{
    if (!IsEnabled())
        return;
    BeginUpdate();
    SelectWordAtCaret();
    EndUpdate(true);
    RepaintText(FCaret);
}

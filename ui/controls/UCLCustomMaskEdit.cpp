/*
 * Keeps a single-line edit's text as an optional minus, decimal digits and a trailing suffix that
 * the user cannot edit. Typed characters go through KeyPress, inserted strings through
 * BeforeInsert, and deleting keys through EditKeyDown, which shortens the selection so that it
 * ends before the suffix. The suffix is part of FText, so the number is found by cutting off as
 * many characters as FSuffix has. Positions count from 1, which puts the place just before the
 * suffix at NumberLength() + 1.
 */
#include "ui/controls/UCLCustomMaskEdit.h"

#include "platform/AnsiText.h"
#include "platform/NumberText.h"

#include <QFocusEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr QChar Minus(u'-');

bool AllDigits(const QString& S)
{
    // True for an empty string too, so that a lone "-" passes BeforeInsert.
    return std::all_of(S.begin(), S.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

TUCLCustomMaskEdit::TUCLCustomMaskEdit(QWidget* Parent) : TUCLCustomEdit(Parent)
{
}

QString TUCLCustomMaskEdit::GetTextWithoutSuffix() const
{
    // The length is held at 0 because QString::left with a negative count returns the whole
    // string, which a text shorter than the suffix would cause.
    return FSuffix.isEmpty() ? FText : FText.left(std::max(NumberLength(), 0));
}

void TUCLCustomMaskEdit::SetTextWithSuffix(const QString& S)
{
    SetText(S + FSuffix);
}

void TUCLCustomMaskEdit::SetSuffixText(const QString& S)
{
    // The number must be read while FSuffix is still the old one. With "12 kg" and a change from "
    // kg" to " g", reading afterwards would cut two characters and leave "12 ".
    const QString number = GetTextWithoutSuffix();
    FSuffix = S;
    SetText(number + S);
}

void TUCLCustomMaskEdit::SetRangeBound(Integer Which, double Value)
{
    if (Which == 1 && Value != FMinValue) {
        FMinValue = Value;
        if (Value > FMaxValue)
            FMaxValue = Value;
    } else if (Which == 2 && Value != FMaxValue) {
        FMaxValue = Value;
        if (Value < FMinValue)
            FMinValue = Value;
    }
}

Integer TUCLCustomMaskEdit::GetAsInteger()
{
    const QString t = GetTextWithoutSuffix();
    if (t.isEmpty())
        return 0;
    const auto value = ReadTypedWhole(QStringToAnsi(t), std::numeric_limits<Int64>::min(),
                                      std::numeric_limits<Int64>::max());
    if (!value) {
        DoValidationError();
        return 0;
    }
    return Integer(std::clamp<Int64>(*value, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

void TUCLCustomMaskEdit::SetValue(double X)
{
    const double limit = 9.2e18;   // inside the 64-bit range
    // NaN is handled first because clamp lets it through, and the clamp precedes the cast because
    // converting an out-of-range double to an integer is undefined. -3.7 becomes -3.
    const long long n = std::isnan(X) ? 0 : static_cast<long long>(std::trunc(std::clamp(X, -limit, limit)));
    SetTextWithSuffix(QString::number(n));
}

void TUCLCustomMaskEdit::DoValidationError()
{
    if (OnValidationError)
        OnValidationError(this);
}

bool TUCLCustomMaskEdit::SelectionBeforeSuffix() const
{
    // The sum is the position after the selection. For "12 kg" it may be at most 3, so the whole
    // number or a bare caret before the suffix qualifies.
    return FSuffix.isEmpty() || SelStart() + SelLength() <= NumberLength() + 1;
}

void TUCLCustomMaskEdit::ToggleSign()
{
    if (ReadOnly())
        return;
    if (SelLength() == 0) {
        const Integer p = CaretPos();
        const qsizetype minus = FText.indexOf(Minus);
        if (minus >= 0) {
            SetText(QString(FText).remove(minus, 1));
            SetIntegerOption(5, p - 1);
        } else {
            SetText(Minus + FText);
            SetIntegerOption(5, p + 1);
        }
    } else {
        ReplaceSelection(QString(Minus));
        SetIntegerOption(5, 2);
        SetIntegerOption(1, 2);
        SetIntegerOption(2, 1);
    }
}

void TUCLCustomMaskEdit::KeyPress(QChar Key)
{
    if (Key.isHighSurrogate()) {
        FHighSurrogate = Key;
        return;
    }
    QString typed(Key);
    // Both halves are joined before the conversion, which needs the complete character. Whatever
    // key follows a first half clears it, so it cannot pair up later.
    if (Key.isLowSurrogate() && !FHighSurrogate.isNull())
        typed.prepend(FHighSurrogate);
    FHighSurrogate = QChar();
    if (!FSuffix.isEmpty() && NumberLength() + 1 < CaretPos())
        return;
    // A digit or minus sign of another script as the ASCII one it shows.
    const auto ascii = AnsiAsciiDigits(QStringToAnsi(typed));
    const QChar sign = ascii && ascii->size() == 1 && static_cast<unsigned char>((*ascii)[0]) < 0x80
                           ? QChar::fromLatin1((*ascii)[0])
                           : QChar();
    if (sign == Minus) {
        ToggleSign();
        return;
    }
    // A digit is refused when the character after the caret is the minus, as it would end up in
    // front of the sign.
    if (sign >= u'0' && sign <= u'9' && (FText.isEmpty() || CharAt(CaretPos()) != Minus)) {
        TUCLCustomEdit::KeyPress(sign);
        return;
    }
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TUCLCustomMaskEdit::EditKeyDown(Word& Key, TUCLEditMode Shift)
{
    if (Key == VK_UP || Key == VK_DOWN)
        return;
    if (!FSuffix.isEmpty() && (Key == VK_BACK || Key == VK_DELETE)) {
        // Deleting stops before the suffix; with nothing left before it
        // (the caret inside or after the suffix) nothing is deleted.
        const Integer number = NumberLength();
        const Integer end = SelStart() + SelLength();
        if (Key == VK_BACK ? number < end : end >= number) {
            // For "12 kg" with everything selected this gives 2, so only "12" goes. With the caret
            // at 3 it gives 0: Backspace still removes the "2", while Delete would reach into the
            // suffix and stops.
            const Integer length = number - SelStart() + 1;
            if (length < 0 || (Key == VK_DELETE && length == 0))
                return;
            SetIntegerOption(2, length);
        }
    }
    TUCLCustomEdit::EditKeyDown(Key, Shift);
}

void TUCLCustomMaskEdit::BeforeInsert(Integer Position, QString& S)
{
    if (S.isEmpty())
        return;
    // Digits and minus signs of other scripts as the ASCII ones they show.
    if (const auto ascii = AnsiAsciiDigits(QStringToAnsi(S)))
        S = AnsiToQString(*ascii);
    const bool signedText = S.startsWith(Minus);
    const QString digits = signedText ? S.mid(1) : S;
    // One optionally signed run of digits: a minus only at the front of a
    // text without one, and nothing before an existing minus.
    const bool textSigned = FText.startsWith(Minus);
    // Refusal is all or nothing: "12a" inserts nothing at all, not "12".
    if (!AllDigits(digits) || (signedText && (textSigned || Position != 1)) || (textSigned && Position == 1))
        S.clear();
}

void TUCLCustomMaskEdit::CutToClipboard()
{
    if (SelectionBeforeSuffix())
        TUCLCustomEdit::CutToClipboard();
}

void TUCLCustomMaskEdit::PasteFromClipboard()
{
    if (SelectionBeforeSuffix())
        TUCLCustomEdit::PasteFromClipboard();
}

void TUCLCustomMaskEdit::focusOutEvent(QFocusEvent* Event)
{
    TUCLCustomEdit::focusOutEvent(Event);
    // A popup such as a context menu takes the focus only for a moment, so a "-" just typed
    // survives it.
    if (Event->reason() != Qt::PopupFocusReason && GetTextWithoutSuffix() == QString(Minus))
        SetText(QString());
}

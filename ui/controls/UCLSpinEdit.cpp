/*
 * Keeps a whole number in an editable text within a range. The text is the working copy: stepping
 * and reading start from what it shows, while FValue holds the number last accepted by
 * SetFloatValue, the one place here that stores it. Leaving the edit either commits the typed
 * number through SetFloatValue, which clamps it, or brings FValue back through RefuseTyped.
 * Buttons, keys and wheel all meet in IncValue and DecValue.
 */
#include "ui/controls/UCLSpinEdit.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

Integer TruncToInteger(double v)
{
    if (std::isnan(v))
        return 0;
    // The clamp comes before the cast, because converting a double outside Integer's range is
    // undefined; NaN would pass through the clamp and is dealt with first. 2.9 gives 2 and -2.9
    // gives -2.
    return Integer(std::trunc(std::clamp(v, double(std::numeric_limits<Integer>::min()),
                                         double(std::numeric_limits<Integer>::max()))));
}

} // namespace

TUCLCustomExtSpinEdit::TUCLCustomExtSpinEdit(QWidget* Parent)
    : TUCLCustomMaskEdit(Parent), FSpinButton(new TUCLSpinButton(this))
{
    FSpinButton->SetCtlXP(CtlXP());
    FSpinButton->SetColor(clBtnFace);
    FSpinButton->SetButtons(sbUp | sbDown);
    FSpinButton->OnUpClick = [this](TPersistent*) { SpinUp(); };
    FSpinButton->OnDownClick = [this](TPersistent*) { SpinDown(); };
    FSpinButton->setCursor(Qt::ArrowCursor);
    SetRangeBound(1, 0);
    SetRangeBound(2, 100);
    BeginUpdate();
    SetValue(0.0);
    EndUpdate(false);
    UpdateTextRects();
}

TUCLCustomExtSpinEdit::~TUCLCustomExtSpinEdit()
{
    // The button is a child widget and goes only when Qt deletes the children, after this
    // destructor; its handlers capture this and are cut off before that.
    FSpinButton->OnUpClick = nullptr;
    FSpinButton->OnDownClick = nullptr;
}

void TUCLCustomExtSpinEdit::SetSpinBtnWidth(Integer Index, Integer Value)
{
    if (Index != 0 || FSpinBtnWidth == Value)
        return;
    FSpinBtnWidth = Value;
    UpdateTextRects();
    GetChange(nullptr);
}

TColor TUCLCustomExtSpinEdit::SpinBtnColor(Integer Index) const
{
    return Index == 0 ? FSpinButton->Color() : FSpinButton->HotColor();
}

void TUCLCustomExtSpinEdit::SetSpinBtnColor(Integer Index, TColor Value)
{
    if (Index == 0)
        FSpinButton->SetColor(Value);
    else
        FSpinButton->SetHotColor(Value);
}

QString TUCLCustomExtSpinEdit::FormatValue(double Value) const
{
    return QString::number(TruncToInteger(Value)) + GetSuffix();
}

void TUCLCustomExtSpinEdit::SetFloatValue(double Value)
{
    // The minimum is applied last and wins if the bounds are crossed. FValue keeps the fraction
    // that FormatValue drops: 2.7 is stored, 2 is shown.
    if (Value > FMaxValue)
        Value = FMaxValue;
    if (Value < FMinValue)
        Value = FMinValue;
    FValue = Value;
    SetText(FormatValue(FValue));
}

void TUCLCustomExtSpinEdit::IncValue(double Delta)
{
    if (ReadOnly())
        return;
    const Integer start = SelStart();
    // The step starts from the text, so a number typed but not yet committed counts. Int64 keeps n
    // + d from overflowing near Integer's limits. With a maximum of 100, 95 plus 10 gives 100.
    const Int64 n = GetAsInteger();
    const Int64 m = TruncToInteger(FMaxValue);
    const Int64 d = Int64(std::nearbyint(Delta));
    SetValue(double(n + d >= m ? m : n + d));
    if (start <= TextLength() + 1)
        SetIntegerOption(5, start);
}

void TUCLCustomExtSpinEdit::DecValue(double Delta)
{
    if (ReadOnly())
        return;
    const Integer start = SelStart();
    const Int64 n = GetAsInteger();
    const Int64 m = TruncToInteger(FMinValue);
    const Int64 d = Int64(std::nearbyint(Delta));
    // The bound is tested with Delta as given, the step is taken with it rounded: from 10 with
    // Delta 2.5 and minimum 0, 7.5 passes the test and 8 is set.
    SetValue(double(double(n) - Delta <= double(m) ? m : n - d));
    if (start <= TextLength() + 1)
        SetIntegerOption(5, start);
}

void TUCLCustomExtSpinEdit::SpinUp()
{
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
    IncValue(Step);
    if (OnSpinBtnUpClick)
        OnSpinBtnUpClick(this);
}

void TUCLCustomExtSpinEdit::SpinDown()
{
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
    DecValue(Step);
    if (OnSpinBtnDownClick)
        OnSpinBtnDownClick(this);
}

void TUCLCustomExtSpinEdit::ThemeChanged()
{
    if (FSpinButton)
        FSpinButton->SetCtlXP(CtlXP());
    TUCLCustomMaskEdit::ThemeChanged();
}

void TUCLCustomExtSpinEdit::AdjustTextRect(TRect& TextArea)
{
    TUCLCustomMaskEdit::AdjustTextRect(TextArea);
    const Integer w = FSpinBtnWidth == -1 ? TextArea.Height() : FSpinBtnWidth;
    TextArea.Right -= w;
    // The button takes exactly the strip cut from the text: with Right 100 and w 18 the text ends
    // at 82 and the button spans 83 to 100.
    FSpinButton->setGeometry(TextArea.Right + 1, TextArea.Top, w, TextArea.Height());
}

void TUCLCustomExtSpinEdit::EditKeyDown(Word& Key, TUCLEditMode Shift)
{
    switch (Key) {
    case VK_PRIOR: IncValue(PageSize); break;
    case VK_NEXT: DecValue(PageSize); break;
    case VK_UP: IncValue(Step); break;
    case VK_DOWN: DecValue(Step); break;
    default: TUCLCustomMaskEdit::EditKeyDown(Key, Shift); break;
    }
}

void TUCLCustomExtSpinEdit::wheelEvent(QWheelEvent* Event)
{
    const int delta = Event->angleDelta().y();
    if (delta == 0) {
        TUCLCustomMaskEdit::wheelEvent(Event);
        return;
    }
    if (delta > 0)
        IncValue(Step);
    else
        DecValue(Step);
    Event->accept();
}

void TUCLCustomExtSpinEdit::keyPressEvent(QKeyEvent* Event)
{
    // Return takes the text: one that is no number is told here and the
    // window's default button does not take it.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && !ReadOnly() && !ShowsNumber()) {
        RefuseTyped(GetTextWithoutSuffix());
        Event->accept();
        return;
    }
    TUCLCustomMaskEdit::keyPressEvent(Event);
}

void TUCLCustomExtSpinEdit::focusOutEvent(QFocusEvent* Event)
{
    // Another window made active (or this one hidden): the text stays as
    // typed for the user's return, and Return or leaving the edit takes it.
    if (Event->reason() == Qt::ActiveWindowFocusReason && !ShowsNumber()) {
        // Goes past TUCLCustomMaskEdit to its base class, since the mask edit would empty a minus
        // alone.
        TUCLCustomEdit::focusOutEvent(Event);
        return;
    }
    // Read before the mask edit empties a minus alone.
    const QString text = GetTextWithoutSuffix();
    const bool number = ShowsNumber();
    const Integer typed = TypedValue();
    TUCLCustomMaskEdit::focusOutEvent(Event);
    // A popup such as the context menu takes the focus only for a while, so nothing is committed
    // or refused yet.
    if (Event->reason() == Qt::PopupFocusReason)
        return;
    if (number)
        SetFloatValue(typed);
    else
        RefuseTyped(text);
}

bool TUCLCustomExtSpinEdit::ShowsNumber() const
{
    const QString text = GetTextWithoutSuffix();
    // The limits are those of Int64 and not the edit's range: 500 in a 0 to 100 edit is still a
    // number and is clamped on leaving.
    return text.isEmpty() || ReadTypedWhole(QStringToAnsi(text), std::numeric_limits<Int64>::min(),
                                            std::numeric_limits<Int64>::max());
}

void TUCLCustomExtSpinEdit::RefuseTyped(const QString& typed)
{
    // Shown again before the box, whose showing takes the focus from here.
    SetFloatValue(FValue);
    // The text is a number again by now, so the focus loss caused by the box does not refuse it a
    // second time.
    if (window()->isVisible())
        MessageBox(RefusedNumberText(QStringToAnsi(typed)), QStringToAnsi(window()->windowTitle()), MB_OK | MB_ICONERROR);
}

Integer TUCLCustomExtSpinEdit::TypedValue()
{
    if (!ShowsNumber())
        return TruncToInteger(FValue);
    return GetAsInteger();
}

void TUCLCustomExtSpinEdit::mouseMoveEvent(QMouseEvent* Event)
{
    TUCLCustomMaskEdit::mouseMoveEvent(Event);
    FSpinButton->ResetHover();
}

void TUCLCustomExtSpinEdit::MouseExit()
{
    TUCLCustomMaskEdit::MouseExit();
    FSpinButton->ResetHover();
}

TUCLCustomSpinEdit::TUCLCustomSpinEdit(QWidget* Parent) : TUCLCustomExtSpinEdit(Parent)
{
    BeginUpdate();
    SetAutoSize(true);
    SetBooleanOption(4, true);
    EndUpdate(false);
    UpdateTextRects();
}

// Index 4 reads the text unclamped, while SetValue with 4 clamps. The doubles are truncated, so a
// Step of 0.5 reads as 0.
Integer TUCLCustomSpinEdit::GetValue(Integer Index)
{
    switch (Index) {
    case 0: return TruncToInteger(Step);
    case 1: return TruncToInteger(PageSize);
    case 2: return TruncToInteger(FMinValue);
    case 3: return TruncToInteger(FMaxValue);
    case 4: return TypedValue();
    default: return 0;
    }
}

void TUCLCustomSpinEdit::SetValue(Integer Index, Integer Value)
{
    switch (Index) {
    case 0: Step = Value; break;
    case 1: PageSize = Value; break;
    case 2: SetRangeBound(1, Value); break;
    case 3: SetRangeBound(2, Value); break;
    case 4: SetFloatValue(Value); break;
    default: break;
    }
}

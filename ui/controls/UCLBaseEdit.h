// The windowed text-editing control under the library's edits: the edit
// engine on a bevel panel, with the caret, the layout of the text area,
// keyboard and mouse input, focus handling, the selection timer and the
// right-button menu. Drawing the text and hit-testing are the single-line
// edit's (TUCLCustomEdit).
#pragma once

#include "platform/Colors.h"
#include "ui/controls/UCLCaption.h"
#include "ui/controls/UCLCaret.h"
#include "ui/controls/UCLEditEngine.h"
#include "ui/controls/UCLPanel.h"
#include "ui/controls/UCLTimerPool.h"

#include <QPointer>

#include <memory>

class QMenu;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TUCLEditOption : Byte { eoNarrowHeight = 0x01, eoSuppressDefaultMenu = 0x02 };
using TUCLEditOptions = Byte;

// Key events of the control: the virtual-key code (which a handler may set
// to 0) and the shift-state byte (0x01 Shift, 0x02 Alt, 0x04 Ctrl).
using TKeyEvent = std::function<void(TPersistent* Sender, Word& Key, Byte Shift)>;
using TContextPopupEvent = std::function<void(TPersistent* Sender, QPoint MousePos, bool& Handled)>;

// The edit messages, by the system's numbers.
inline constexpr Cardinal WM_GETTEXTLENGTH = 0x000E;
inline constexpr Cardinal EM_GETSEL = 0x00B0;
inline constexpr Cardinal EM_SETSEL = 0x00B1;
inline constexpr Cardinal EM_GETRECT = 0x00B2;
inline constexpr Cardinal EM_SCROLL = 0x00B5;
inline constexpr Cardinal EM_LINESCROLL = 0x00B6;
inline constexpr Cardinal EM_SCROLLCARET = 0x00B7;
inline constexpr Cardinal EM_GETMODIFY = 0x00B8;
inline constexpr Cardinal EM_SETMODIFY = 0x00B9;
inline constexpr Cardinal EM_GETLINECOUNT = 0x00BA;
inline constexpr Cardinal EM_LINEINDEX = 0x00BB;
inline constexpr Cardinal EM_LINELENGTH = 0x00C1;
inline constexpr Cardinal EM_REPLACESEL = 0x00C2;
inline constexpr Cardinal EM_GETLINE = 0x00C4;
inline constexpr Cardinal EM_LIMITTEXT = 0x00C5;
inline constexpr Cardinal EM_CANUNDO = 0x00C6;
inline constexpr Cardinal EM_UNDO = 0x00C7;
inline constexpr Cardinal EM_FMTLINES = 0x00C8;
inline constexpr Cardinal EM_LINEFROMCHAR = 0x00C9;
inline constexpr Cardinal EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr Cardinal EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr Cardinal EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr Cardinal EM_SETREADONLY = 0x00CF;
inline constexpr Cardinal EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr Cardinal EM_GETLIMITTEXT = 0x00D5;
inline constexpr Cardinal EM_POSFROMCHAR = 0x00D6;
inline constexpr Cardinal EM_CHARFROMPOS = 0x00D7;

// The editing keys a text control keeps from its window's commands of the
// same keys: Ctrl+A, C, X and V, Del and Backspace.
bool IsTextEditingKey(const QKeyEvent& Key);
// A control that takes text: Qt's edits, spin boxes and editable combo
// boxes, and every edit of the library (edits, memos, spin edits).
bool TakesText(const QWidget& Control);

class TUCLBaseEdit : public TUCLCustomBevelPanel, public TUCLEditEngine, public IUCLFaceEdit {
    Q_OBJECT
    ZK_ABSTRACT_CLASS(TUCLBaseEdit, TUCLCustomBevelPanel)
public:
    explicit TUCLBaseEdit(QWidget* Parent = nullptr);
    ~TUCLBaseEdit() override;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TContextPopupEvent OnContextPopup;
    // Shown on a right click instead of the edit's own menu.
    QPointer<QMenu> PopupMenu;

    // The edit messages, answered from the edit's own state with characters
    // counted from 0 as the system's edit control counts them; messages not
    // listed answer 0 and change nothing. EM_GETLINE copies the text into
    // Line, at most LParam characters (the buffer's size); EM_REPLACESEL
    // takes its text from Line; EM_GETRECT stores the text rectangle in Rect;
    // EM_POSFROMCHAR stores the point in Point.
    virtual Integer EditMessage(Cardinal Msg, Integer WParam, Integer LParam, AnsiString* Line = nullptr,
                                TPoint* Point = nullptr, TRect* Rect = nullptr);

    TUCLCaret& Caret() { return FCaret; }
    // The text's 3D style and the extra pixels between characters.
    TUCL3DCaption& Font3D() { return FFont3D; }
    const TUCL3DCaption& Font3D() const { return FFont3D; }
    void SetFont3D(const TUCL3DCaption& Value) { FFont3D.Assign(Value); }
    TUCLEditOptions Options() const { return FOptions; }
    void SetOptions(TUCLEditOptions Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // The font's colour (Qt's fonts carry none).
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);
    TColor HighlightText = clHighlightText;
    TColor HighlightBack = clHighlight;
    bool UseGlobalTimer = false;

    // The client area inside the border and bevel, the part of it the text
    // may use (custom buttons and the spin button take the rest) and the
    // text rectangle inside that.
    const TRect& ClientRectangle() const { return FClientRect; }
    const TRect& TextAreaRect() const { return FTextAreaRect; }
    const TRect& TextRect() const { return FTextRect; }
    void UpdateTextRects();

    // The font with Font3D's extra spacing between characters.
    QFont TextFont() const;
    // The width of S drawn with that font; 0 for an empty S.
    Integer TextWidth(const QString& S) const;
    // The font's height, plus the shadow of the shadow styles.
    virtual Integer TextHeight(const QString& S) const;

    // The update bracket of the control serves the engine too.
    void BeginUpdate() override { TUCLCustomControl::BeginUpdate(); }
    void EndUpdate(bool Repaint) override;
    bool IsUpdating() const override { return TUCLCustomControl::IsUpdating(); }

    bool IsReadOnlyState() const override { return ReadOnly(); }
    // IUCLFaceEdit; no edit of the library marks its data wrong.
    bool StateModified() const override { return Modified(); }
    bool StateReadOnly() const override { return ReadOnly(); }
    bool StateWrongData() const override { return false; }
    bool SelectionTimerRunning() const { return FSelectionTimer != nullptr; }
    TUCLTimer* SelectionTimer() const { return FSelectionTimer.get(); }

protected:
    // Narrows the text area (the custom buttons, the spin button).
    virtual void AdjustTextRect(TRect& TextArea) {}
    virtual void TextRectsChanged() {}
    virtual void AlignmentChanged() {}
    // Places the caret at (X, Y), lowered for the underline styles.
    void SetCaretPixelPos(Integer X, Integer Y);
    // The text area's background (the control's colour unless a parent
    // supplies the background).
    void EraseTextBackground(QPainter& Painter, const TRect& R);
    void UpdateCaretHeight();

    TPersistent* EventSender() override { return this; }
    bool IsEnabled() const override { return isEnabled(); }
    void SelectNextControl() override;
    void DragCursorChanged(bool Dragging) override;
    void RepaintText(Integer Position) override { update(); }

    // The text itself (the single-line edit draws it).
    virtual void PaintText(QPainter& Painter) {}

    // The edit claims its editing keys from the window's shortcuts, as
    // Qt's edits do.
    bool event(QEvent* Event) override;
    void GetChange(TPersistent* Sender) override;
    void Paint(QPainter& Painter) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    // Characters composed by the input method (dead keys) are typed.
    void inputMethodEvent(QInputMethodEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void MouseEnter() override;

    Integer FTextInset = 1;

private:
    void StopSelectionTimer();
    void ShowContextMenu(QPoint Pos);

    TUCLCaret FCaret;
    TUCL3DCaption FFont3D;
    TUCLEditOptions FOptions = 0;
    TAlignment FAlignment = taLeftJustify;
    TColor FFontColor = clWindowText;
    TRect FClientRect;
    TRect FTextAreaRect;
    TRect FTextRect;
    std::unique_ptr<TUCLTimer> FSelectionTimer;
};

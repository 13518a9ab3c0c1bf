// The one print preview of the program: the recorders, the front panel and
// the board print through it. The owner draws the page into pvPaintBox
// (OnPaint), takes headline and comment lines back from the text dialog
// (OnBeschriftungChange) and the scale from the size bar (OnZoomChange).
// The page picture has the proportions of the printer's page; dragging it
// moves the print-out and unchecks the centring. Results: "&Abbrechen"
// mrCancel, "&OK" mrOk (keep the layout, do not print), "Drucken" mrPrint.
#pragma once

#include "dialogs/ModalForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

// The text dialog of the print-out: a headline of at most 40 characters and
// comment lines.
class TprTextDlg : public TModalForm {
    Q_OBJECT
public:
    explicit TprTextDlg(QWidget* parent = nullptr);

    QLineEdit* HeadlineEdit;
    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;

    AnsiString Headline() const;
    void SetHeadline(const AnsiString& text);
    std::vector<AnsiString> Lines() const;
    void SetLines(const std::vector<AnsiString>& lines);
};

// The page picture: paints through the dialog and hands it the mouse.
class TPreviewBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent*, QEvent::Type)> OnMouse;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TPreviewDlg : public TModalForm {
    Q_OBJECT
public:
    static constexpr Integer mrPrint = 6;

    // printer: the printer the owner prints on (kept by the owner, so that
    // a file chosen in the setup stays chosen); none: the dialog's own.
    explicit TPreviewDlg(QWidget* parent = nullptr, QPrinter* printer = nullptr);
    ~TPreviewDlg() override;

    QPrinter& Printer;
    QWidget* pvPanel;
    QWidget* Paper;
    TPreviewBox* pvPaintBox;
    QPushButton* BitBtn1;       // "&Setup..."
    QGroupBox* GroupBox1;       // "Größe"
    QLabel* LabelMax;
    QScrollBar* ZoomScroller;   // 0..200, "Max" at the top
    QLabel* LabelMin;
    QPushButton* TextBtn;
    QCheckBox* CB_SW;
    QCheckBox* CB_Mitte;
    QCheckBox* cb_Hintergrund;
    QPushButton* CancelBtn;
    QPushButton* BitBtn2;       // "&OK"
    QPushButton* OK;            // "Drucken"
    TprTextDlg* TextDlg;

    // The picture's offset in preview pixels, moved by dragging.
    QPoint PreviewOffset;

    std::function<void(QPainter&)> OnPaint;
    std::function<void()> OnBeschriftungChange;
    std::function<void()> OnZoomChange;

    // The printer of the index (the default one for an index it does not
    // have) and the orientation (1 landscape, else portrait).
    void SelectPrinter(Integer printerIndex, Integer orientation);
    // The printer's index among the installed ones (-1: default or a file)
    // and its orientation value.
    Integer PrinterIndex() const;
    Integer Orientation() const;
    // Paper takes the page's proportions inside pvPanel.
    void PageLayout();
    // The page's printable area within the page picture.
    QRect PrintableArea() const;
    // The text dialog; OK hands the texts to the owner and repaints.
    void TextBtnClick();
    // Closes with mrPrint, or says what to do when there is no printer.
    void PrintBtnClick();

protected:
    void BeforeShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Mouse(QMouseEvent* event, QEvent::Type type);

    std::unique_ptr<QPrinter> ownPrinter_;
    bool dragging_ = false;
    QPoint dragAt_;
};

// Scale from the size bar's position 0..200: 10 at 0, 1 at 100, 0.1 at 200.
double PrintScaleOf(Integer size);

// The fields a print layout record names in its own way: the centring, the
// black-and-white option, the size bar's position, the comment lines and the
// preview offset (a point, or two coordinates on the board).
template <class Layout>
struct TPrintLayoutFields {
    bool Layout::*Centred;
    bool Layout::*BlackWhite;
    Integer Layout::*Size;
    std::vector<AnsiString> Layout::*Comment;
    QPoint (*PreviewOffset)(const Layout&);
    void (*SetPreviewOffset)(Layout&, QPoint);
};

// The preview over a print layout record (the board's, the panel's or an
// instrument's): it shows the record, keeps headline, comment lines and scale
// in step while it is open, and "&Abbrechen" or a close puts the whole record
// back (the preview moves scale, offsets and texts meanwhile). OK and
// "Drucken" take what the dialog shows; an OK with nothing the user sets
// changed keeps the stored record, as the scale and the placement are worked
// out again by every preview (a centred picture's offsets too) and only a
// print needs them. The owner sets OnPaint and hides or disables what it does
// not offer; the result is the dialog's.
template <class Layout>
Integer EditPrintLayout(TPreviewDlg& dialog, Layout& layout, const TPrintLayoutFields<Layout>& fields)
{
    const Layout before = layout;
    dialog.SelectPrinter(layout.PrinterIndex, layout.PrintOrientation);
    dialog.TextDlg->SetHeadline(layout.PrintHeadline);
    dialog.TextDlg->SetLines(layout.*fields.Comment);
    dialog.CB_Mitte->setChecked(layout.*fields.Centred);
    dialog.CB_SW->setChecked(layout.*fields.BlackWhite);
    dialog.cb_Hintergrund->setChecked(layout.PrintBackground);
    dialog.ZoomScroller->setValue(std::clamp<Integer>(layout.*fields.Size, 0, 200));
    dialog.PreviewOffset = fields.PreviewOffset(layout);
    dialog.OnBeschriftungChange = [&layout, &dialog, &fields] {
        layout.PrintHeadline = dialog.TextDlg->Headline();
        layout.*fields.Comment = dialog.TextDlg->Lines();
    };
    dialog.OnZoomChange = [&layout, &dialog] { layout.PrintScale = PrintScaleOf(dialog.ZoomScroller->value()); };
    layout.PrintScale = PrintScaleOf(dialog.ZoomScroller->value());

    const Integer result = dialog.ShowModal();
    dialog.OnPaint = nullptr;
    dialog.OnBeschriftungChange = nullptr;
    dialog.OnZoomChange = nullptr;
    if (result == mrCancel || result == mrNone) {
        layout = before;
        return result;
    }
    layout.PrintOrientation = dialog.Orientation();
    layout.PrinterIndex = dialog.PrinterIndex();
    layout.*fields.Centred = dialog.CB_Mitte->isChecked();
    layout.*fields.BlackWhite = dialog.CB_SW->isChecked();
    layout.PrintBackground = dialog.cb_Hintergrund->isChecked();
    layout.*fields.Size = dialog.ZoomScroller->value();
    layout.PrintScale = PrintScaleOf(layout.*fields.Size);
    layout.PrintHeadline = dialog.TextDlg->Headline();
    layout.*fields.Comment = dialog.TextDlg->Lines();
    fields.SetPreviewOffset(layout, dialog.PreviewOffset);
    if (result == TPreviewDlg::mrPrint)
        return result;
    const bool placed = !(layout.*fields.Centred) && fields.PreviewOffset(layout) != fields.PreviewOffset(before);
    if (!placed && layout.PrintOrientation == before.PrintOrientation && layout.PrinterIndex == before.PrinterIndex &&
        layout.*fields.Centred == before.*fields.Centred && layout.*fields.BlackWhite == before.*fields.BlackWhite &&
        layout.PrintBackground == before.PrintBackground && layout.*fields.Size == before.*fields.Size &&
        layout.PrintHeadline == before.PrintHeadline && layout.*fields.Comment == before.*fields.Comment)
        layout = before;
    return result;
}

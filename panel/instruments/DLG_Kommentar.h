// The dialog of a chart annotation: the annotated point's x and y, the text,
// the label's font, a default text from the point, and a button that deletes
// the annotation (modal result 5).
#pragma once

#include "dialogs/ModalForm.h"
#include "platform/Canvas.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

class TKommentarDlg : public TModalForm {
    Q_OBJECT
public:
    static constexpr Integer mrDelete = 5;

    explicit TKommentarDlg(QWidget* parent = nullptr);

    // The point as the annotation stores it; a value left as shown is kept
    // exactly, not as its shown rounding.
    Extended PointX = 0, PointY = 0;
    AnsiString Text;
    TFont Font;

    QGroupBox* GroupBox1;
    QLineEdit* xEdit;
    QLineEdit* yEdit;
    QLineEdit* KommentarEdit;
    QPushButton* FontBtn;
    QPushButton* defaultBtn;
    QPushButton* BitBtn1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Every close takes the edits back: a text that is no number keeps that
    // value as it was.
    void done(int result) override;

protected:
    void BeforeShow() override;

private:
    QString shownX_, shownY_;   // the point's texts as the dialog opened
    void TakeEdits();
    void DefaultText();
};

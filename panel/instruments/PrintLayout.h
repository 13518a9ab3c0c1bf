// The print layout an instrument keeps (recorders, oscilloscope, logic
// analyser, pen plotter) and the one preview protocol that edits it.
#pragma once

#include "platform/SysTypes.h"

#include <QPoint>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;
class TPreviewDlg;
class TReader;
class TWriter;

// The thirteen print settings as the records store them.
struct TPrintLayout {
    QPoint PrintOffset;            // where the picture sits on the page, window pixels
    QPoint PreviewOffset;          // the same in preview pixels
    Integer PrintSize = 120;       // the preview's size bar
    double PrintScale = 0.5;
    AnsiString PrintHeadline;
    bool PrintBlackWhite = false;
    bool PrintCentred = true;
    bool PrintBackground = false;
    Integer PrinterIndex = -1;     // -1: the default printer
    Integer PrintOrientation = 0;
    std::vector<AnsiString> PrintComment;

    void Write(TWriter& writer) const;
    // A damaged comment count ends at the stream's end.
    void Read(TReader& reader);
};

// How an instrument takes part in its print preview.
struct TPrintPreviewParts {
    // The page drawn into the preview (the dialog gives its check boxes).
    std::function<void(QPainter&, TPreviewDlg&)> Paint;
    // "Drucken": the printout on the preview's printer, so a file chosen in
    // its set-up stays chosen.
    std::function<void(QPrinter&)> Print;
    // A picture printed as it is: black-and-white and background stay off.
    bool ColoursFixed = false;
};

// The preview over the layout: OK keeps what was set, "Drucken" also
// prints, "&Abbrechen" puts the layout back as it was (the preview moves
// scale, offsets and texts while it is open).
void PrintWithPreview(TPrintLayout& layout, QWidget* owner, const TPrintPreviewParts& parts);

// Printing the shown board through the shared print preview.
#pragma once

#include "platform/SysTypes.h"

#include <QStringList>

class QPrinter;
class QFont;
class QPainter;
class TForm1;
class TPreviewDlg;
class TPlatine;

// The size of the print-out from the size position, relative to the drawing
// filling the page: 1 at a new board's position 120, ten times larger 100
// positions up, a tenth 100 down.
double PrintFactorOf(Integer size);

// Draws the board's objects into the printable area (its size in device
// pixels) of a printer page or of the preview (with the dialog's options and
// offsets). The view's zoom plays no part.
void PaintBoardForPrint(TPlatine& board, QPainter& painter, QSize area, bool blackAndWhite, TPreviewDlg* preview);

// The print command: preview, settings back into the board unless
// cancelled, and the print-out on "Drucken".
void PrintBoard(TForm1& form);
// The printer the board print-outs use (made on first use).
QPrinter& BoardPrinter();

// The text of the bill of materials on paper: after the print dialog, in
// the text's font at a seventh of an inch, three empty lines, then every
// line after a tab.
void PrintTextLines(const QStringList& lines, const QFont& font);

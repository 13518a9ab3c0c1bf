/*
 * Saves and loads an instrument's print settings and runs the preview dialog that edits them.
 * Write and Read share one unnamed field sequence, so a change to either needs the same change in
 * the other. PrintWithPreview lends the dialog the instrument's own paint and print functions.
 */
#include "panel/instruments/PrintLayout.h"

#include "dialogs/ModalForm.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Stream.h"

#include <QCheckBox>

void TPrintLayout::Write(TWriter& writer) const
{
    writer.WriteInteger(PrintOffset.x());
    writer.WriteInteger(PrintOffset.y());
    writer.WriteInteger(PreviewOffset.x());
    writer.WriteInteger(PreviewOffset.y());
    writer.WriteInteger(PrintSize);
    writer.WriteFloat(PrintScale);
    writer.WriteString(PrintHeadline);
    writer.WriteBoolean(PrintBlackWhite);
    writer.WriteBoolean(PrintCentred);
    writer.WriteBoolean(PrintBackground);
    writer.WriteInteger(PrinterIndex);
    writer.WriteInteger(PrintOrientation);
    WriteLines(writer, PrintComment);
}

void TPrintLayout::Read(TReader& reader)
{
    // Named locals fix the reading order, x before y; as two constructor arguments the calls could
    // run in either order and swap the coordinates.
    const Integer px = reader.ReadInteger(), py = reader.ReadInteger();
    PrintOffset = QPoint(px, py);
    const Integer vx = reader.ReadInteger(), vy = reader.ReadInteger();
    PreviewOffset = QPoint(vx, vy);
    PrintSize = reader.ReadInteger();
    PrintScale = static_cast<double>(reader.ReadFloat());
    PrintHeadline = reader.ReadString();
    PrintBlackWhite = reader.ReadBoolean();
    PrintCentred = reader.ReadBoolean();
    PrintBackground = reader.ReadBoolean();
    PrinterIndex = reader.ReadInteger();
    PrintOrientation = reader.ReadInteger();
    ReadLines(reader, PrintComment);
}

void PrintWithPreview(TPrintLayout& layout, QWidget* owner, const TPrintPreviewParts& parts)
{
    TPreviewDlg dialog(owner);
    // Capturing by reference works because the dialog is local and parts outlives this call.
    dialog.OnPaint = [&parts, &dialog](QPainter& painter) { parts.Paint(painter, dialog); };
    dialog.CB_SW->setEnabled(!parts.ColoursFixed);
    dialog.cb_Hintergrund->setEnabled(!parts.ColoursFixed);
    const TPrintLayoutFields<TPrintLayout> fields{
        &TPrintLayout::PrintCentred, &TPrintLayout::PrintBlackWhite, &TPrintLayout::PrintSize,
        &TPrintLayout::PrintComment, [](const TPrintLayout& layout) { return layout.PreviewOffset; },
        [](TPrintLayout& layout, QPoint offset) { layout.PreviewOffset = offset; }};
    // Only the print result reaches the printer. The call happens while the dialog still exists,
    // because the printer belongs to it.
    if (EditPrintLayout(dialog, layout, fields) == TPreviewDlg::mrPrint)
        parts.Print(dialog.Printer);
}

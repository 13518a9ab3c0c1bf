#include "panel/instruments/PrintLayout.h"

#include "dialogs/ModalForm.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QScrollBar>

#include <algorithm>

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
    const TPrintLayout before = layout;

    TPreviewDlg dialog(owner);
    dialog.SelectPrinter(layout.PrinterIndex, layout.PrintOrientation);
    dialog.TextDlg->SetHeadline(layout.PrintHeadline);
    dialog.TextDlg->SetLines(layout.PrintComment);
    dialog.OnPaint = [&parts, &dialog](QPainter& painter) { parts.Paint(painter, dialog); };
    dialog.OnBeschriftungChange = [&layout, &dialog] {
        layout.PrintHeadline = dialog.TextDlg->Headline();
        layout.PrintComment = dialog.TextDlg->Lines();
    };
    dialog.OnZoomChange = [&layout, &dialog] { layout.PrintScale = PrintScaleOf(dialog.ZoomScroller->value()); };
    dialog.CB_Mitte->setChecked(layout.PrintCentred);
    dialog.CB_SW->setChecked(layout.PrintBlackWhite);
    dialog.cb_Hintergrund->setChecked(layout.PrintBackground);
    dialog.CB_SW->setEnabled(!parts.ColoursFixed);
    dialog.cb_Hintergrund->setEnabled(!parts.ColoursFixed);
    dialog.ZoomScroller->setValue(std::clamp<Integer>(layout.PrintSize, 0, 200));
    dialog.PreviewOffset = layout.PreviewOffset;
    layout.PrintScale = PrintScaleOf(dialog.ZoomScroller->value());

    const Integer result = dialog.ShowModal();
    dialog.OnPaint = nullptr;
    dialog.OnBeschriftungChange = nullptr;
    dialog.OnZoomChange = nullptr;
    if (result == mrCancel || result == mrNone) {
        layout = before;
        return;
    }
    layout.PrintOrientation = dialog.Orientation();
    layout.PrinterIndex = dialog.PrinterIndex();
    layout.PrintCentred = dialog.CB_Mitte->isChecked();
    layout.PrintBlackWhite = dialog.CB_SW->isChecked();
    layout.PrintBackground = dialog.cb_Hintergrund->isChecked();
    layout.PrintSize = dialog.ZoomScroller->value();
    layout.PrintScale = PrintScaleOf(layout.PrintSize);
    layout.PrintHeadline = dialog.TextDlg->Headline();
    layout.PrintComment = dialog.TextDlg->Lines();
    layout.PreviewOffset = dialog.PreviewOffset;
    if (result == TPreviewDlg::mrPrint)
        parts.Print(dialog.Printer);
}

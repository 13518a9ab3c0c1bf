/*
 * Builds the recorder chart in a lowered frame and carries its four colours between the chart, the
 * settings sheet and the record. The chart itself stores them: grid and zero lines in its raster,
 * the text colour in the label palettes and both scales. The sheet works on a copy, which
 * ApplyChartColours puts back in one go.
 */
#include "panel/instruments/RecorderElement.h"

#include "dialogs/Props.h"
#include "engine/Language.h"
#include "platform/Colors.h"
#include "platform/Stream.h"

TRecorderElement::TRecorderElement()
{
    BevelOuter = bvLowered;
    BevelWidth = 1;
    BevelInner = bvNone;
    BorderWidth = 0;
    Graph = new TGraf(this);
    Graph->PrintSize = 120;
    Graph->PrintScale = 0.5;
    Graph->PrintCentred = true;
    Graph->PrinterIndex = -1;
}

TRecorderElement::~TRecorderElement()
{
    // The traces point into the owner's samples: they go first.
    for (const auto& curve : Graph->Curves)
        curve->Points.clear();
}

void TRecorderElement::SetHintergrundFarbe(TColor color)
{
    TFP_Element::SetHintergrundFarbe(color);
    Graph->SetColor(color);
}

// UnitLabel answers for all the chart's texts, because SetTextColor gives both labels and both
// scales the same colour.
TColor TRecorderElement::TextColor() const
{
    return QColorToColor(Graph->UnitLabel->palette().color(QPalette::WindowText));
}

void TRecorderElement::SetTextColor(TColor color)
{
    for (QLabel* label : {Graph->UnitLabel, Graph->TimeLabel}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, ColorToQColor(color));
        label->setPalette(colours);
    }
    Graph->XScale->TextColor = color;
    Graph->YScale->TextColor = color;
}

void TRecorderElement::AddChartColourRows(TPropScrollbox& props, TChartColours& colours) const
{
    // The values follow the field order of TChartColours; they are filled in before the rows are
    // added, so the rows start from the chart's present colours.
    colours = {HintergrundFarbe, Graph->Raster->GridColor, Graph->Raster->ZeroLineColor, TextColor()};
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Hintergrund"), colours.Background);
    props.AddColor(Translate("Raster"), colours.Grid);
    props.AddColor(Translate("Nulllinien"), colours.ZeroLines);
    props.AddColor(Translate("Text"), colours.Text);
}

void TRecorderElement::ApplyChartColours(const TChartColours& colours)
{
    // Goes through the setter, since the element and the graph each take the background.
    SetHintergrundFarbe(colours.Background);
    Graph->Raster->GridColor = colours.Grid;
    Graph->Raster->ZeroLineColor = colours.ZeroLines;
    SetTextColor(colours.Text);
}

void TRecorderElement::WriteChartColours(TWriter& writer) const
{
    // ReadChartColours must take these three integers in the same order; the background is not
    // among them.
    writer.WriteInteger(static_cast<Integer>(Graph->Raster->GridColor));
    writer.WriteInteger(static_cast<Integer>(Graph->Raster->ZeroLineColor));
    writer.WriteInteger(static_cast<Integer>(TextColor()));
}

void TRecorderElement::ReadChartColours(TReader& reader)
{
    Graph->Raster->GridColor = static_cast<TColor>(reader.ReadInteger());
    Graph->Raster->ZeroLineColor = static_cast<TColor>(reader.ReadInteger());
    SetTextColor(static_cast<TColor>(reader.ReadInteger()));
}

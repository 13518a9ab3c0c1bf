// What the Y(t) and the XY recorder elements share: the recorder chart
// inside the frame (printed centred at half scale on the default printer),
// its colours in the settings sheet and in the record, and the traces
// emptied before the samples they point into go.
#pragma once

#include "panel/framework/FP_Element.h"
#include "panel/instruments/Graf.h"

class TPropScrollbox;

class TRecorderElement : public TFP_Element {
    ZK_ABSTRACT_CLASS(TRecorderElement, TFP_Element)
public:
    ~TRecorderElement() override;

    TGraf* Graph;

    void SetHintergrundFarbe(TColor color) override;

protected:
    // The chart's colours as the settings sheet edits them.
    struct TChartColours {
        TColor Background, Grid, ZeroLines, Text;
    };

    TRecorderElement();
    // The colour of the corner labels and of both scales' texts.
    TColor TextColor() const;
    void SetTextColor(TColor color);
    // The "Farbe" section of the sheet: background, grid, zero lines and
    // text, edited in colours (which takes the chart's colours first).
    void AddChartColourRows(TPropScrollbox& props, TChartColours& colours) const;
    void ApplyChartColours(const TChartColours& colours);
    // Grid, zero-line and text colour as three integers of the record.
    void WriteChartColours(TWriter& writer) const;
    void ReadChartColours(TReader& reader);
};

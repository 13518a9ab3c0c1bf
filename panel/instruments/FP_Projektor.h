// The picture projector element: a slide tray of picture files, of which the
// circuit shows picture n (1-based; 0 shows none). The element keeps its
// height and takes the width of the picture's aspect ratio.
#pragma once

#include "panel/framework/FP_Element.h"

#include <QImage>

#include <vector>

class TProjektor : public TFP_Element {
    ZK_CLASS(TProjektor, TFP_Element)
public:
    TProjektor();

    // The picture files, as resolved when read.
    std::vector<AnsiString> Pictures;

    Integer PictureIndex() const { return index_; }
    // Beyond the tray the last picture is shown; 0 or less shows none. The
    // same index again does not load the file again.
    void SetPictureIndex(Integer n);
    // The picture shown; null while none is.
    const QImage& Image() const { return image_; }

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    // The slide-tray dialog; the current picture is loaded again afterwards.
    Integer EditProperties() override;

private:
    Integer index_ = 0;
    QImage image_;
};

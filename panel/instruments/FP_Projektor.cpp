/*
 * Shows one picture out of a list of files and fits the element's width to it. SetPictureIndex is
 * the centre: it limits the index, loads the file into image_ and sets the new width, and Paint
 * only stretches image_ into the frame. The record holds the size and the list but not the index.
 */
#include "panel/instruments/FP_Projektor.h"

#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/instruments/DLG_Projektor.h"
#include "panel/instruments/MediaFrame.h"
#include "platform/Canvas.h"
#include "platform/NamedValues.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TProjektor::TProjektor()
{
    FollowPanel(*this);
    resize(128, 96);
    setMinimumSize(16, 16);
    SetHint(ByLanguage<AnsiString>("Projektor", "Projector", "Projecteur"));
}

void TProjektor::SetPictureIndex(Integer n)
{
    if (n == index_)
        return;
    const Integer count = Integer(Pictures.size());
    if (n > count) {
        // Limited before the second comparison, so with three pictures and the third shown, asking
        // for 5 returns without loading the file again.
        n = count;
        if (n == index_)
            return;
    }
    index_ = n;
    // Dropped first, so that index 0 or an unreadable file leaves a null image and Paint draws the
    // frame alone.
    image_ = QImage();
    if (n > 0) {
        image_ = ReadNamedPicture(ResolveDataFile(Pictures[std::size_t(n - 1)]));
        // A picture without height has no aspect ratio: the width stays.
        if (!image_.isNull() && image_.height() > 0) {
            // A picture of 1600 x 800 has the ratio 2, so an element 96 high becomes 192 wide.
            const double ratio = double(image_.width()) / image_.height();
            const Integer w = std::clamp<Integer>(Integer(std::nearbyint(ratio * height())), minimumWidth(),
                                                  MaxElementWidth);
            SetBounds(x(), y(), w, height());
        }
    }
    update();
}

void TProjektor::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    PaintMediaFrame(canvas, *this, true);
    if (image_.isNull())
        return;
    // The picture stretched over the area inside the frame.
    const Integer w = FrameWidth();
    const QRect area(w, w, width() - 2 * w, height() - 2 * w);
    if (!area.isEmpty())
        canvas.Painter()->drawImage(area, image_);
}

void TProjektor::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    // The last index is stored, not the count: three pictures give 2, an empty list gives -1, for
    // which the loop in ReadData does not run.
    writer.WriteInteger(Integer(Pictures.size()) - 1);
    for (const AnsiString& picture : Pictures)
        writer.WriteString(picture);
}

void TProjektor::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = std::max(ReadExtent(reader), 16);
    const Integer h = std::max(ReadExtent(reader), 16);
    SetBounds(x(), y(), w, h);
    Pictures.clear();
    // Read as they come: a damaged count ends at the stream's end.
    const Integer last = reader.ReadInteger();
    for (Integer i = 0; i <= last; ++i)
        Pictures.push_back(ResolveDataFile(reader.ReadString()));
}

Integer TProjektor::EditProperties()
{
    TProjektor_Dlg dialog(*this);
    const Integer result = dialog.ShowModal();
    if (result == mrOk) {
        SetHint(dialog.Hint);
        RuntimeAdjustable = dialog.Editable;
        Pictures = dialog.Pictures;
    }
    const Integer shown = index_;
    // Without this the unchanged index would return early, and an edited list would not show. If
    // the list became shorter, the index is limited again.
    index_ = -1;
    SetPictureIndex(shown);
    return result;
}

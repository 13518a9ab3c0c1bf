// Element sizes from records: the elements that add their frame to a size of
// their own record (the instruments, the switch's picture, the selection
// list's one line) stay within the largest element, frame included, however
// wide a damaged record makes the frame.
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/FP_XY.h"

#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/framework/ElementRecord.h"

#include "dialogs/DLG_Frame.h"
#include "engine/Globals.h"

#include <functional>
#include <memory>

namespace {

class ElementLimits : public ::testing::Test, protected TElementRecords {
protected:
    void TearDown() override { ResetGlobals(); }
};

TEST_F(ElementLimits, FrameWidthsOfARecordCannotMakeAnElementLargerThanTheLargest)
{
    const struct {
        const char* Name;
        std::function<std::unique_ptr<TFP_Element>()> Make;
    } classes[] = {
        {"scope", [] { return std::make_unique<TFP_Scope>(); }},
        {"analyser", [] { return std::make_unique<TFP_Analyser>(); }},
        {"yt-recorder", [] { return std::make_unique<TFPGraf>(); }},
        {"xy-recorder", [] { return std::make_unique<TFPXY>(); }},
        {"plotter", [] { return std::make_unique<TStiftplotter>(); }},
        {"switch", [] { return std::make_unique<TSchalter>(); }},
        {"selection-list", [] { return std::make_unique<TAuswahlliste>(); }},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.Name);
        // The element's own part as written at the largest size without a
        // frame, behind a base part whose frame is as wide as a record can
        // make it.
        std::unique_ptr<TFP_Element> element = c.Make();
        element->BorderWidth = 0;
        element->BevelInner = element->BevelOuter = bvNone;
        element->SetBounds(0, 0, MaxElementWidth, MaxElementHeight);
        const TBytes full = Record(*element);
        const std::size_t own = BaseSize(*element);
        element->BorderWidth = 0x7FFFFFFF;
        element->BevelWidth = 0x7FFFFFFF;
        element->BevelInner = element->BevelOuter = bvRaised;
        TMemoryStream base;
        {
            TWriter writer(base);
            element->TFP_Element::WriteData(base, writer);
        }
        TBytes record = base.Bytes();
        record.insert(record.end(), full.begin() + static_cast<std::ptrdiff_t>(own), full.end());

        std::unique_ptr<TFP_Element> read = c.Make();
        Read(*read, record, 46);
        EXPECT_EQ(read->BorderWidth, MaxBorderWidth);
        EXPECT_EQ(read->BevelWidth, MaxBevelWidth);
        EXPECT_LE(read->width(), MaxElementWidth);
        EXPECT_LE(read->height(), MaxElementHeight);
        EXPECT_GT(read->width(), 2 * read->FrameWidth());
        EXPECT_GT(read->height(), 2 * read->FrameWidth());
    }
}

} // namespace

// The background colour row of the elements' settings sheets: never while
// the background follows the panel; on a transparent element only for the
// elements whose sheet keeps the colour for the day they are opaque again.
#include "OperatingElementTest.h"

#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Meter.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TFP_Element>()> Make;
    bool OfferedWhileTransparent;
    // The row heads the options section instead of standing among the
    // colours.
    bool InOptions = false;
};

template <class T>
std::function<std::unique_ptr<TFP_Element>()> Maker()
{
    return [] { return std::make_unique<T>(); };
}

class BackgroundRow : public OperatingElementTest {
protected:
    // Whether the element's sheet offers the background row; inOptions tells
    // whether it follows the options heading at once.
    static bool Offered(TFP_Element& element, bool* inOptions = nullptr)
    {
        std::vector<AnsiString> captions;
        Sheet([&] { return element.EditProperties(); }, [](const AnsiString&, TPropEditor*) {}, false, &captions);
        const auto row = std::find(captions.begin(), captions.end(), Translate("Hintergrund"));
        if (inOptions && row != captions.end())
            *inOptions = row != captions.begin() && *(row - 1) == Translate("Optionen");
        return row != captions.end();
    }
};

TEST_F(BackgroundRow, OfferedByTheRuleOfEachElement)
{
    const TCase cases[] = {
        {"TPLED", Maker<TPLED>(), false},
        {"TMeter", Maker<TMeter>(), false},
        {"TCounter", Maker<TCounter>(), true},
        {"TNumDisplay", Maker<TNumDisplay>(), false},
        {"TLEDDisplay", Maker<TLEDDisplay>(), false},
        {"THexInput", Maker<THexInput>(), true},
        {"THexDisplay", Maker<THexDisplay>(), true},
        {"TASCII_Display", Maker<TASCII_Display>(), false},
        {"TNumEingabe", Maker<TNumEingabe>(), false},
        {"TFPJoystick", Maker<TFPJoystick>(), true},
        {"TPoti", Maker<TPoti>(), false, true},
        {"TDPoti", Maker<TDPoti>(), false, true},
        {"TSlider", Maker<TSlider>(), false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TFP_Element> element = c.Make();
        element->BackgroundFollowsPanel = false;
        element->SetBisteTransparent(false);
        bool inOptions = false;
        EXPECT_TRUE(Offered(*element, &inOptions));
        EXPECT_EQ(inOptions, c.InOptions);
        element->SetBisteTransparent(true);
        EXPECT_EQ(Offered(*element), c.OfferedWhileTransparent);
        element->SetBisteTransparent(false);
        element->BackgroundFollowsPanel = true;
        EXPECT_FALSE(Offered(*element));
    }
}

} // namespace

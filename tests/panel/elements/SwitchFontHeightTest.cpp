// A button switch from a project file whose caption font has a height no
// whole point size gives (another program's file, an older screen's
// resolution, a cell height): the switch dialog closed with OK untouched or
// with only the caption changed leaves the font as the file had it, and the
// size list shows the point size nearest to it.
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/FP_Schalter.h"

#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/Globals.h"
#include "ui/controls/UCLFontPickers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

// Named: the test sources of a folder are compiled together.
namespace switch_font_height {

Integer Edit(TSchalter& element, const std::function<void(TSchalterDlg&)>& action)
{
    TFormHook hook({[&](TModalForm& form) {
        auto* dlg = dynamic_cast<TSchalterDlg*>(&form);
        ASSERT_NE(dlg, nullptr);
        action(*dlg);
        QTest::mouseClick(dlg->Button1, Qt::LeftButton);
    }});
    return element.EditProperties();
}

TEST(SwitchFontHeightTest, AnUntouchedSizeKeepsTheFilesFontHeight)
{
    ResetGlobals();
    // 16.5, 11.25 and 0.75 point at the program's 96 dots per inch, a positive cell height,
    // a large one.
    for (const Integer height : {-22, -15, -1, 16, -200}) {
        SCOPED_TRACE(height);
        for (const bool caption : {false, true}) {
            TSchalter s;
            s.SetLook(TSchalter::LookButton);
            s.ButtonFont.Height = height;
            const TFont before = s.ButtonFont;
            int shown = -1;
            Edit(s, [&](TSchalterDlg& dlg) {
                shown = dlg.cbFontSize->GetFontSize();
                if (caption) {
                    dlg.Text->setFocus();
                    dlg.Text->selectAll();
                    QTest::keyClicks(dlg.Text, "Pump");
                }
            });
            EXPECT_EQ(s.ButtonFont.Height, before.Height) << (caption ? "caption changed" : "untouched");
            EXPECT_EQ(s.ButtonFont.Name, before.Name);
            const double points = std::abs(height) * 72.0 / 96;
            EXPECT_LE(std::abs(shown - points), 1.0) << "the list shows " << shown << " for " << points << " point";
        }
    }
    ResetGlobals();
}

} // namespace switch_font_height

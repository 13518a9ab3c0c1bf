// The settings sheets of the instrument and clock elements: the hint row of
// each sheet takes as many characters and is as wide as its element lets it.
#include "panel/instruments/FP_Analyser.h"
#include "support/TextLimit.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/FP_SchaltUhr.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/FP_StopUhr.h"
#include "panel/instruments/FP_XY.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Elements live only inside the test body, so the globals are reset after the last of them has
// been destroyed.
class InstrumentSheets : public ::testing::Test {
protected:
    void TearDown() override { ResetGlobals(); }
};

// EditProperties opens each real sheet, and the hook measures the row while the form exists. The
// checks run after the sheet has closed, on the copied numbers.
TEST_F(InstrumentSheets, TheHintRowTakesTheLengthAndWidthOfItsElement)
{
    // No limit of characters is the line edit's own (32767).
    constexpr int Unlimited = 32767;
    const struct {
        const char* Name;
        std::function<std::unique_ptr<TFP_Element>()> Make;
        int MaxLength, Width;
    } cases[] = {
        {"yt-recorder", [] { return std::make_unique<TFPGraf>(); }, Unlimited, 200},
        {"xy-recorder", [] { return std::make_unique<TFPXY>(); }, Unlimited, 140},
        {"scope", [] { return std::make_unique<TFP_Scope>(); }, 200, 190},
        {"analyser", [] { return std::make_unique<TFP_Analyser>(); }, 200, 190},
        {"stopwatch", [] { return std::make_unique<TStopUhr>(); }, 190, 190},
        {"alarm-clock", [] { return std::make_unique<TSchaltUhr>(); }, 190, 190},
        {"pen-plotter", [] { return std::make_unique<TStiftplotter>(); }, 120, 190},
        {"media-player", [] { return std::make_unique<TMediPlayer>(); }, 190, 190},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TFP_Element> element = c.Make();
        // Set anew for every case, so a row found in an earlier sheet cannot stand in for a
        // missing one.
        const QLineEdit* hint = nullptr;
        int maxLength = 0, width = 0;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            // A row counts only if its editor is a TEditPropEditor and its caption is the
            // translated one; the search runs on, so the last match would win.
            for (const auto& row : dlg.Props->Rows)
                if (auto* editor = dynamic_cast<TEditPropEditor*>(row->Editor);
                    editor && row->Caption == Translate("Hinweistext"))
                    hint = editor->Edit;
            // Length and width are copied here because the line edit belongs to the open form;
            // afterwards the pointer is only compared with null.
            if (hint) {
                maxLength = TextLimit(*hint);
                width = hint->width();
            }
            // Pressed even when no row was found, so the sheet ends and the assertion below can
            // report it.
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        }});
        element->EditProperties();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(maxLength, c.MaxLength);
        EXPECT_EQ(width, c.Width);
    }
}

} // namespace

// The components that operate the front-panel window: the page activation
// (shown and printed on a falling edge, pages the panel lacks ignored), the
// hotkey receiver (Ctrl+A exactly, released with A whatever Ctrl does) and
// the sender (press on a falling edge, release on a rising one, reaching the
// receivers and the window's own keys in the same step).
#include "SystemTestSupport.h"

#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelClasses.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"

#include <QCheckBox>

#include <QPrinter>
#include <QTabBar>

namespace {

class PanelKeysTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        RegisterPanelClasses();
        Panel = std::make_unique<TFrontplatte>();
        Panel->ResetToNewProject();
        PanelWindow = Panel.get();
    }
    void TearDown() override
    {
        PanelWindow = nullptr;
        Panel.reset();
        SystemTest::TearDown();
    }
    std::unique_ptr<TFrontplatte> Panel;
    // The keys and page activations as the operating components send them.
    IPanelOperation& Operation() { return *Panel; }
};

TEST_F(PanelKeysTest, ActivationShowsAndPrintsItsPageOnAFallingEdge)
{
    for (int i = 0; i < 3; ++i)
        Panel->NeueFrontplatte1Click();
    Panel->TabControl1->setCurrentIndex(0);
    Panel->TabControl1Change();
    auto activate = Make<TBTFPActivate>("TBTFPActivate");
    EXPECT_EQ(activate->PanelCode, 1);
    EXPECT_EQ(Edit(*activate, true, [](TDefault_Dlg& dlg) {
                  dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows[0]->Editor).Spin->SetValue(3);
                  dlg.Props->Rows[1]->Editor->findChild<QCheckBox*>()->setChecked(true);
              }),
              1);
    EXPECT_EQ(activate->PanelCode, 4099);
    EXPECT_EQ(RowCaptions.mid(0, 2), (QStringList{"Frontplatte #", "Drucken"}));
    EXPECT_EQ(activate->GetHintText().substr(activate->GetHintText().rfind('\r')), "\r# 3");
    const QString pdf = Path("page.pdf");
    PanelPrinterSetup = [pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    activate->ResetForStart();
    // The first step cannot fall; a rise does nothing.
    Step(*activate, {{0, 0.0L}});
    Step(*activate, {{0, 5.0L}});
    EXPECT_EQ(Panel->AktiveFrontplatte(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
    Step(*activate, {{0, 0.0L}});
    PanelPrinterSetup = nullptr;
    EXPECT_EQ(Panel->AktiveFrontplatte(), 2);
    EXPECT_TRUE(QFile::exists(pdf));
    // A page the panel lacks leaves the shown page.
    activate->PanelCode = 7;
    Step(*activate, {{0, 5.0L}});
    Step(*activate, {{0, 0.0L}});
    EXPECT_EQ(Panel->AktiveFrontplatte(), 2);
    EXPECT_EQ(ReadBack<TBTFPActivate>(Record(*activate), "TBTFPActivate")->PanelCode, 7);
}

TEST_F(PanelKeysTest, ReceiverFollowsItsExactCombination)
{
    auto receiver = Make<TBTHotkey_Empfangen>("TBTHotkey_Empfangen");
    ASSERT_EQ(HotkeyReceivers.size(), 1u);
    EXPECT_EQ(receiver->Outputs[0].Name, "");
    receiver->Hotkey.Key = 'A';
    receiver->Hotkey.Shift = ssCtrl;
    receiver->ResetForStart();
    Panel->SetRunMode(true);
    Operation().FormKeyDown('A', 0);
    EXPECT_FALSE(High(*receiver, 0));
    Operation().FormKeyUp('A', 0);
    Operation().FormKeyDown('A', ssCtrl);
    EXPECT_TRUE(High(*receiver, 0));
    // Released with A while Ctrl is still held.
    Operation().FormKeyUp('A', ssCtrl);
    EXPECT_FALSE(High(*receiver, 0));
    // Not in edit mode.
    Panel->SetRunMode(false);
    Operation().FormKeyDown('A', ssCtrl);
    EXPECT_FALSE(High(*receiver, 0));
    // The record keeps the combination; a deleted receiver leaves the list.
    auto copy = ReadBack<TBTHotkey_Empfangen>(Record(*receiver), "TBTHotkey_Empfangen");
    EXPECT_EQ(copy->Hotkey.Key, 'A');
    EXPECT_EQ(copy->Hotkey.Shift, ssCtrl);
    EXPECT_EQ(HotkeyReceivers.size(), 2u);
    receiver.reset();
    ASSERT_EQ(HotkeyReceivers.size(), 1u);
    EXPECT_EQ(HotkeyReceivers[0], &copy->Hotkey);
}

TEST_F(PanelKeysTest, SenderPressesOnFallingAndReleasesOnRisingEdges)
{
    auto receiver = Make<TBTHotkey_Empfangen>("TBTHotkey_Empfangen");
    auto sender = Make<TBTHotkey_Senden>("TBTHotkey_Senden");
    EXPECT_EQ(sender->Inputs[0].Name, "|SND");
    for (THotkey* key : {&receiver->Hotkey, &sender->Hotkey}) {
        key->Key = 'K';
        key->Shift = ssShift;
    }
    receiver->ResetForStart();
    Panel->SetRunMode(true);
    // Unconnected: reads high, a release without a press changes nothing.
    sender->Calculate();
    EXPECT_TRUE(sender->LastLevel);
    EXPECT_FALSE(High(*receiver, 0));
    Step(*sender, {{0, 0.0L}});
    EXPECT_TRUE(High(*receiver, 0));
    Step(*sender, {{0, 0.0L}});
    EXPECT_TRUE(High(*receiver, 0));
    Step(*sender, {{0, 5.0L}});
    EXPECT_FALSE(High(*receiver, 0));
    // Kept from run to run.
    sender->ResetForStart();
    EXPECT_TRUE(sender->LastLevel);
    // Escape stops the run through the window's callback.
    int stops = 0;
    Panel->OnStopKey = [&] { ++stops; };
    sender->Hotkey.Key = 27;   // Escape
    sender->Hotkey.Shift = 0;
    Step(*sender, {{0, 0.0L}});
    EXPECT_EQ(stops, 1);
}

TEST_F(PanelKeysTest, HotkeySheetsInThreeLanguages)
{
    const char* captions[][2] = {{"Hotkey empfangen", "Hotkey senden"},
                                 {"Receive Hotkey", "Send Hotkey"},
                                 {"Réception touche raccourci"_utf8, "Envoi touche raccourci"}};
    for (const Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        auto receiver = Make<TBTHotkey_Empfangen>("TBTHotkey_Empfangen");
        auto sender = Make<TBTHotkey_Senden>("TBTHotkey_Senden");
        Edit(*receiver, false);
        EXPECT_EQ(AnsiToQString(Caption), QString::fromUtf8(captions[language][0]));
        EXPECT_EQ(RowCaptions.value(0), QStringList({"Hotkey", "Hotkey", "Raccourci"})[language]);
        EXPECT_EQ(HelpContext, 18865);
        Edit(*sender, false);
        EXPECT_EQ(AnsiToQString(Caption), QString::fromUtf8(captions[language][1]));
        EXPECT_EQ(HelpContext, 18868);
    }
}

} // namespace

// Choosing a module: the selection list filled from a discovery of modules on
// loopback, OK only with a line chosen, and a network module's select row
// that runs it and fills the address rows, which OK hands over.
#include "drivers/vendors/quorin/DLG_SelectRavlin.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/RavlinModels.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the selection dialog against modules on loopback. Its tests act from inside the open dialog
// through a hook, since RavlinSelect returns only after the dialog has closed.
class SelectRavlin : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        // Makes the maker's devices known to the bench, which creates one by its class name.
        TDriverBench::RegisterRows(QuorinDeviceRows());
        // Comes last, so that these values are the ones in force when a test begins.
        AimAtLoopback();
    }
    void TearDown() override
    {
        // Several tests switch the language, which is a global and would carry over to the next
        // test.
        LanguageIndex = 0;
        RavlinNetTest::TearDown();
    }
    // The network settings of the fixture (a bench's end resets them).
    void AimAtLoopback()
    {
        RavlinNet().ModulePort = port_;
        RavlinNet().SilenceMs = 600;
        RavlinNet().AnswerMs = 1200;
        // The address the tests' discovery responders bind. A test that starts no responder there
        // finds nothing.
        RavlinNet().DiscoveryAddress = "127.0.0.60";
    }
    static std::vector<std::string> ListLines(TModalForm& form)
    {
        std::vector<std::string> lines;
        // The cast is unchecked, so the form passed in must be the selection dialog.
        const QListWidget& list = *static_cast<TSelectRavlinDlg&>(form).SelectList;
        for (int i = 0; i < list.count(); ++i)
            lines.push_back(list.item(i)->text().toStdString());
        return lines;
    }
};

TEST_F(SelectRavlin, TheChosenLinesModuleGivesHostAndPortOnlyWithOk)
{
    TRavlinModuleModel first("127.0.0.61", port_, "Hall 2", rmtDigitalIO);
    TRavlinModuleModel second("127.0.0.62", port_, "Store", rmtDigitalIO);
    TUdpResponder discovery("127.0.0.60", port_, [](const std::string&) {
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.61"), DiscoveryAnswer("127.0.0.62")};
    });
    ASSERT_TRUE(first.Bound() && second.Bound() && discovery.Bound());

    // Start values that differ from both modules, so the final ones can only come from the chosen
    // line.
    AnsiString host = "0.0.0.0";
    Integer port = 1;
    {
        // The hook has to stand before RavlinSelect, which blocks while the dialog is open. The
        // block around both ends this hook before the next one is set.
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TSelectRavlinDlg&>(form);
            // A wanted type is named in the caption; with rmtAny it is plain "Ravlin", as the next
            // test shows.
            EXPECT_EQ(dialog.Caption(), "Ravlin /GARLO");
            EXPECT_EQ(ListLines(form), (std::vector<std::string>{"Ravln /GARLO: Hall 2 (" + Listed("127.0.0.61") + ")",
                                                                 "Ravln /GARLO: Store (" + Listed("127.0.0.62") + ")"}));
            // The list is filled but no line is chosen yet, and that is what keeps OK disabled.
            EXPECT_FALSE(dialog.OKBtn->isEnabled());
            // The second line, so a result that always took the first module would show up in the
            // host.
            dialog.SelectList->setCurrentRow(1);
            EXPECT_TRUE(dialog.OKBtn->isEnabled());
            QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        }});
        RavlinSelect(rmtDigitalIO, host, port);
    }
    EXPECT_EQ(host, "127.0.0.62");
    EXPECT_EQ(port, port_);

    // Cancel after choosing a line leaves both as they were.
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TSelectRavlinDlg&>(form);
            dialog.SelectList->setCurrentRow(0);
            QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
        }});
        RavlinSelect(rmtAny, host, port);
    }
    EXPECT_EQ(host, "127.0.0.62");
}

TEST_F(SelectRavlin, NothingFoundShowsAnEmptyListWithoutOk)
{
    // No responder is started, so each round sits through the discovery's silence before the
    // dialog shows its empty list.
    for (const Integer language : {0, 1}) {
        LanguageIndex = language;
        AnsiString host = "10.0.0.7";
        Integer port = 4000;
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TSelectRavlinDlg&>(form);
            EXPECT_EQ(dialog.Caption(), "Ravlin");
            EXPECT_EQ(dialog.SelectList->count(), 0);
            EXPECT_FALSE(dialog.OKBtn->isEnabled());
            EXPECT_EQ(dialog.CancelBtn->text(), language == 0 ? "&Abbrechen" : "&Cancel");
            // Ends the dialog as if by OK, which the disabled button would not allow. Even then
            // host and port stay, because no line is chosen.
            dialog.done(mrOk);
        }});
        RavlinSelect(rmtAny, host, port);
        EXPECT_EQ(host, "10.0.0.7");
        EXPECT_EQ(port, 4000);
    }
}

// A port text that is no port (no number, beyond 65535) is told once at OK,
// the sheet stays open and the device keeps its address; digits of another
// script are the port they show.
TEST_F(SelectRavlin, TheSelectRowFillsTheAddressRowsAndOkTakesThePortAsANumber)
{
    TRavlinModuleModel module("127.0.0.63", port_, "Lab", rmtDigitalIO);
    TUdpResponder discovery("127.0.0.60", port_,
                            [](const std::string&) { return std::vector<std::string>{DiscoveryAnswer("127.0.0.63")}; });
    ASSERT_TRUE(module.Bound() && discovery.Bound());

    struct TCase {
        Integer Language;
        bool Choose;          // the select row runs and a module is chosen
        const char* PortText; // typed into the port edit afterwards; nullptr: left
        const char* Host;
        Integer Port;
        bool Told = false;    // refused with a box, the sheet kept open
    };
    // A null text leaves the port row alone, while an empty one clears it and is refused. In the
    // second case the typed 4001 wins over the module's port but the chosen host stays. The third
    // types 4001 in other digits. 70000 is beyond 65535 and "1 2" is no single number, so the
    // device keeps 37000.
    const TCase cases[] = {
        {0, true, nullptr, "127.0.0.63", port_},
        {1, true, "4001", "127.0.0.63", 4001},
        {1, false, "\u06F4\u06F0\u06F0\u06F1"_utf8, "10.0.0.7", 4001},
        {2, false, "port", "10.0.0.7", 37000, true},
        {0, false, "", "10.0.0.7", 37000, true},
        {1, false, "70000", "10.0.0.7", 37000, true},
        {1, false, "1 2", "10.0.0.7", 37000, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TDriverBench bench("TQUORIN_Garlo_NET");
        // Needed in every round, after the bench is made: the end of the bench before it has reset
        // the network settings.
        AimAtLoopback();
        auto& garlo = bench.DeviceAs<TQUORIN_Multi>();
        // A known address to start from, which the refused cases must still find in the device at
        // the end.
        garlo.Host = "10.0.0.7";
        garlo.Port = 37000;
        // The function works on the open sheet, then the bench presses OK. The device is therefore
        // checked after this call and not inside it.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            const auto& rows = page.Dialog().Props->Rows;
            // The rows are reached by index below, so a shorter sheet has to stop here.
            ASSERT_GE(rows.size(), 4u);
            std::vector<AnsiString> captions;
            for (std::size_t i = 0; i < 4; ++i)
                captions.push_back(rows[i]->Caption);
            EXPECT_EQ(captions, (std::vector<AnsiString>{"UDP", "IP / Host", "Port", "Ravlin / Garlo"}));
            // A cast to a reference throws if the row has another kind of editor, so a changed
            // order of rows can't go unnoticed.
            auto& select = dynamic_cast<TDialogPropEditor&>(*rows[3]->Editor);
            // Languages 1 and 2 show the same text; language 0 alone differs.
            EXPECT_EQ(select.ValueLabel->text(), c.Language == 0 ? QString("Auswählen"_utf8) : QString("Select"));
            auto& portEdit = *dynamic_cast<TEditPropEditor&>(*rows[2]->Editor).Edit;
            EXPECT_EQ(portEdit.text(), "37000");
            // Set before the click, since the click opens the list and does not return until it is
            // closed. Where no module is chosen it stays unused.
            TFormHook list({[](TModalForm& form) {
                static_cast<TSelectRavlinDlg&>(form).SelectList->setCurrentRow(0);
                form.done(mrOk);
            }});
            if (c.Choose)
                QTest::mouseClick(select.ValueLabel, Qt::LeftButton);
            // Typed after the selection, because the selection itself fills the port row and would
            // overwrite the text.
            if (c.PortText)
                portEdit.setText(c.PortText);
        });
        EXPECT_EQ(garlo.Host, c.Host);
        EXPECT_EQ(garlo.Port, c.Port);
        // A refused port leaves the sheet open and shows exactly one box; an accepted one closes
        // it without a box.
        EXPECT_EQ(bench.StayedOpen, c.Told);
        EXPECT_EQ(bench.Boxes().size(), c.Told ? 1u : 0u);
    }
}

// The select row cancelled or finding nothing leaves the port row as the user
// typed it, a text that is no port included: nothing put in its place.
TEST_F(SelectRavlin, ASelectWithoutAChoiceLeavesThePortRowAsTyped)
{
    TDriverBench bench("TQUORIN_Garlo_NET");
    AimAtLoopback();
    bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
        const auto& rows = page.Dialog().Props->Rows;
        ASSERT_GE(rows.size(), 4u);
        auto& select = dynamic_cast<TDialogPropEditor&>(*rows[3]->Editor);
        auto& portEdit = *dynamic_cast<TEditPropEditor&>(*rows[2]->Editor).Edit;
        // One text that is no port and one that is. Writing back a converted number would leave
        // "4001" unchanged, so the first text is the one that would show it.
        for (const char* typed : {"port", "4001"}) {
            portEdit.setText(typed);
            // No discovery responder runs here, so the list is empty as well as cancelled.
            TFormHook list({[](TModalForm& form) { form.done(mrCancel); }});
            QTest::mouseClick(select.ValueLabel, Qt::LeftButton);
            EXPECT_EQ(portEdit.text(), QString(typed));
        }
    });
}

TEST_F(SelectRavlin, SelectionDialogToLookAt)
{
    // Makes pictures for a person to look at and checks nothing itself, so it is skipped unless a
    // folder is given.
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    TRavlinModuleModel first("127.0.0.64", port_, "Hall 2", rmtDigitalIO);
    TRavlinModuleModel second("127.0.0.65", port_, "EighteenCharacters", rmtDigitalIO);
    TUdpResponder discovery("127.0.0.60", port_, [](const std::string&) {
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.64"), DiscoveryAnswer("127.0.0.65")};
    });
    for (const Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        AnsiString host;
        Integer port = 0;
        TFormHook hook({[&](TModalForm& form) {
            static_cast<TSelectRavlinDlg&>(form).SelectList->setCurrentRow(1);
            // Lets the waiting events run, so the chosen line is drawn before the picture is
            // taken.
            QCoreApplication::processEvents();
            // The language number in the name keeps the three pictures from overwriting each
            // other.
            form.grab().save(look + "/SelectRavlinDlg-dialog-" + QString::number(language) + ".png");
            form.done(mrCancel);
        }});
        RavlinSelect(rmtDigitalIO, host, port);
    }
}

} // namespace

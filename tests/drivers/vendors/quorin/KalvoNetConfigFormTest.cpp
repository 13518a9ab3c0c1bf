// The network Kalvo dialog against modules on 127.0.0.x: the probe and the
// poll of each tick with the live values, the alarm and limit lines, the
// output switch, a new address, a missing module, the upload over the link,
// its files and the network device's "Konfiguration" row.
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"
#include "drivers/vendors/quorin/DLG_SelectRavlin.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/KalvoModel.h"
#include "engine/Language.h"
#include "hardware/framework/TcpSocket.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Runs each network dialog test with HOME, the config home and the program folder all inside a
// fresh temporary folder, so files the dialog writes by itself, such as the recent configuration,
// land there. Tests drive the form by calling its handlers and then read what the model recorded.
class KalvoNetFormTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        // Kept before the next line overwrites it; TearDown puts this value back.
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        // On Linux, QStandardPaths finds the documents folder through user-dirs.dirs in the config
        // home, so with HOME alone changed it could still follow the real user's settings.
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
        SetProgramFolder(home_.path().toStdString() + "/");
        // Index 0 is German; the expected texts such as "Kanal C2" and "TIEF" depend on it.
        LanguageIndex = 0;
    }
    void TearDown() override
    {
        // The folder itself goes only when the fixture is destroyed, after this method, so HOME
        // does not point at a deleted folder in between.
        qputenv("HOME", oldHome_);
        qunsetenv("XDG_CONFIG_HOME");
        SetProgramFolder("");
        RavlinNetTest::TearDown();
    }
    static AnsiString Text(QLabel* label) { return QStringToAnsi(label->text()); }
    // Returned in the program's own encoding, so a test can compare a single byte such as \xB0 for
    // the degree sign.
    static std::vector<std::string> Lines(QListWidget* list)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(QStringToAnsi(list->item(i)->text()));
        return lines;
    }
    // Counts whole-string matches only; a request that merely contains the text is not counted.
    static std::size_t Count(const std::vector<std::string>& requests, const std::string& request)
    {
        return std::size_t(std::count(requests.begin(), requests.end(), request));
    }
    // Only types the address. The tests call Timer1Timer afterwards to have it probed.
    void Address(TKalvoNetConfigForm& form, const char* host)
    {
        form.IP_Edit->setText(host);
        form.Port_Edit->setText(QString::number(port_));
    }

    QTemporaryDir home_;
    QByteArray oldHome_;
};

// A port text that is no port is probed nowhere, not at the modules' own
// port in its place: a module there stays unasked and the form shows none.
TEST_F(KalvoNetFormTest, APortTextThatIsNoPortProbesNothing)
{
    // On RavlinUdpPort instead of the fixture's port_, because a dialog falling back to the
    // modules' own port would have to be caught here.
    TKalvoNetModel model("127.0.0.219", RavlinUdpPort);
    // Without a bound socket the empty request list below would prove nothing.
    ASSERT_TRUE(model.Module.Bound());
    TKalvoNetConfigForm form;
    form.IP_Edit->setText("127.0.0.219");
    // One text without a number, one with a blank inside, and one above the largest port, 65535.
    for (const char* typed : {"Port", "1 2", "70000"}) {
        SCOPED_TRACE(typed);
        form.Port_Edit->setText(typed);
        form.Timer1Timer();
        // The list grows over the whole test, so a probe caused by an earlier text would still
        // show in a later round.
        EXPECT_TRUE(model.Module.Requests().empty());
        EXPECT_FALSE(form.ConnectLabel->isHidden());
        EXPECT_FALSE(form.UploadBtn->isEnabled());
    }
    // Its own port typed, the module is asked.
    form.Port_Edit->setText(QString::number(RavlinUdpPort));
    // The counter-check: the same host does reach the model, so the silence above came from the
    // port text alone.
    form.Timer1Timer();
    EXPECT_FALSE(model.Module.Requests().empty());
    EXPECT_TRUE(form.ConnectLabel->isHidden());
}

TEST_F(KalvoNetFormTest, TicksShowTheLiveValuesAlarmAndLimitsAndTheSwitchSendsOneOutput)
{
    TKalvoNetModel model("127.0.0.4", port_);
    ASSERT_TRUE(model.Module.Bound());
    // Under the lock, since the model's thread reads the same registers. Texts shorter than 6
    // characters are padded by the model, so "12.5\x03" travels with one trailing blank.
    model.With([](TKalvoRegisters& r) {
        r.Values = {"  ON  ", "  OFF ", "12.5\x03", "", "", "", "21.0\x02", "  OFF ", "  7.25"};
        return 0;
    });
    TKalvoNetConfigForm form;
    Address(form, "127.0.0.4");
    form.Config.Channel(7).Mode = kmDigitalOut;   // C1
    form.Config.Channel(8).SensorUnit = "V";
    form.Config.Channel(8).LowLimit = 1.5;
    form.Config.Channel(0).AlarmCondition = 24;   // C2 below its low limit
    // Qt signals no change when the index already is 0, so the handler is called by hand.
    form.channel_combo->setCurrentIndex(0);
    form.channel_comboChange();
    // A single tick is enough here: it probes the new address and polls the module it found.
    form.Timer1Timer();
    const std::vector<std::string> values = Lines(form.ValueList);
    ASSERT_EQ(values.size(), 12u);
    // The list runs from the last channel to the first, row = 11 - channel: row 11 is channel 0,
    // row 9 channel 2 and row 5 channel 6.
    EXPECT_EQ(values[11], "  ON  ");
    EXPECT_EQ(values[9], "12.5\xB0 ");   // the display's code back as the degree sign
    EXPECT_EQ(values[5], "21.0\xB0 ");
    EXPECT_EQ(Text(form.DisplayLabel), "  ON  ");
    EXPECT_EQ(Text(form.AlarmValueLabel), "Kanal C2 =   7.25");
    EXPECT_EQ(Text(form.LLimitLabel), "\"TIEF\" < 1.5 V");
    // The test sets no high limit for channel 8, so 22 is the value the configuration starts with.
    EXPECT_EQ(Text(form.HLimitLabel), "\"HOCH\" > 22 V");
    EXPECT_TRUE(form.ConnectLabel->isHidden());
    EXPECT_TRUE(form.UploadBtn->isEnabled());
    EXPECT_EQ(model.Blocks().back(), TKalvoNetConfigForm::ReadRequest);

    form.channel_combo->setCurrentIndex(7);
    form.channel_comboChange();
    EXPECT_FALSE(form.ToggleBtn->isHidden());
    form.Timer1Timer();
    EXPECT_EQ(Text(form.DisplayLabel), "  OFF ");
    form.ToggleBtnClick();
    // Channel n sits at byte 1 + n, so channel 7 is byte 8, the only one of the 12 channel places
    // holding a digit. With the 8 dashes the block has the 21 bytes the model insists on.
    EXPECT_EQ(model.Blocks().back(), "Bxxxxxxx1xxxx--------");
    // Channel 6 was not made an output, so the switch has to disappear again.
    form.channel_combo->setCurrentIndex(6);
    form.channel_comboChange();
    EXPECT_TRUE(form.ToggleBtn->isHidden());
}

TEST_F(KalvoNetFormTest, ANewAddressIsProbedAndAMissingModuleIsNotProbedAgain)
{
    // Three kinds of partner: one that fits, one that is bound but never answers, and one that
    // answers as another type.
    TKalvoNetModel kalvo("127.0.0.5", port_);
    TRavlinModuleModel silent("127.0.0.6", port_, "none", 1, {.Silent = true});
    TRavlinModuleModel garlo("127.0.0.7", port_, "Garlo", rmtDigitalIO);
    ASSERT_TRUE(kalvo.Module.Bound() && silent.Bound() && garlo.Bound());
    TKalvoNetConfigForm form;
    Address(form, "127.0.0.6");
    form.Timer1Timer();
    EXPECT_FALSE(form.ConnectLabel->isHidden());
    EXPECT_EQ(form.ConnectLabel->text(), " TIMEOUT! ");
    EXPECT_FALSE(form.UploadBtn->isEnabled());
    EXPECT_EQ(Lines(form.ValueList), std::vector<std::string>(12, ""));
    // Remembered instead of compared with a fixed number, so the check holds however many times
    // one probe asks.
    const std::size_t asked = silent.Requests().size();
    form.Timer1Timer();
    EXPECT_EQ(silent.Requests().size(), asked);   // the same address: no new probe
    EXPECT_FALSE(form.UploadToDevice());          // no usable module

    Address(form, "127.0.0.5");
    form.Timer1Timer();
    EXPECT_EQ(Count(kalvo.Module.Requests(), "Ravlin?"), 1u);
    EXPECT_TRUE(form.ConnectLabel->isHidden());
    form.Timer1Timer();
    EXPECT_EQ(Count(kalvo.Module.Requests(), "Ravlin?"), 1u);   // polled, not probed

    // A module that stops answering the poll: probed again at the next tick.
    kalvo.With([](TKalvoRegisters& r) { return r.AnswerBlocks = r.Blocks.size(); });
    // The model now falls silent from the next block on, but its probe answer does not go through
    // the registers and still comes. The first tick therefore loses the poll, and the second finds
    // the module again with probe number two.
    form.Timer1Timer();
    form.Timer1Timer();
    EXPECT_EQ(Count(kalvo.Module.Requests(), "Ravlin?"), 2u);

    // Another kind of module: dropped, probed at every tick.
    Address(form, "127.0.0.7");
    form.Timer1Timer();
    form.Timer1Timer();
    // Two ticks, two probes, unlike the silent address above, which is left alone after its
    // timeout.
    EXPECT_EQ(Count(garlo.Requests(), "Ravlin?"), 2u);
}

TEST_F(KalvoNetFormTest, UploadsOverTheLinkAndItsFilesCarryHostAndPort)
{
    TKalvoNetModel model("127.0.0.8", port_);
    ASSERT_TRUE(model.Module.Bound());
    // The folder is made when missing, with the documents folder above it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Has to stop the test before the next line: that one deletes the documents folder with
    // everything in it, which must be the temporary one.
    ASSERT_TRUE(documents.startsWith(home_.path()));
    QDir(documents).removeRecursively();
    EXPECT_TRUE(QDir(AnsiToQString(KalvoConfigFolder())).exists());
    TKalvoNetConfigForm form;
    Address(form, "127.0.0.8");
    // Finds the module, which the upload needs, and leaves one poll block in the model as
    // blocks[0].
    form.Timer1Timer();
    form.Config.Channel(3).Mode = kmDigitalIn;
    std::vector<Cardinal> pauses;
    // Records the pauses instead of waiting; 25 times 200 ms would cost the test 5 seconds.
    SetModuleSleep([&pauses](Cardinal ms) { pauses.push_back(ms); });
    EXPECT_TRUE(form.UploadToDevice());
    // The hook holds a reference to the local pauses, so it must be gone before the test ends. The
    // upload is checked with EXPECT, not ASSERT, so a failure still gets here.
    SetModuleSleep(nullptr);
    // 200 ms after each reply before the next block.
    EXPECT_EQ(pauses, std::vector<Cardinal>(25, 200));
    const std::vector<std::string> blocks = model.Blocks();
    // 1 poll plus 25 upload blocks, matching the 25 pauses above.
    ASSERT_EQ(blocks.size(), 26u);   // the poll, then the upload
    EXPECT_EQ(blocks[1][0], 'I');
    // The second upload block carries the modes; channel 3 is at byte 1 + 3 = 4.
    EXPECT_EQ(blocks[2][4], kmDigitalIn);
    EXPECT_FALSE(form.Timer1.Enabled());   // not shown: no ticks
    // The recent file of a good upload, in the documents folder.
    EXPECT_TRUE(QFile::exists(AnsiToQString(KalvoConfigFolder() + "Recent_Config.Kalvo")));

    const AnsiString file = KalvoConfigFolder() + "hall.KALVO";
    // Differs from the German the test starts in, so the language found after loading must come
    // from the file.
    form.cbSprache->setCurrentIndex(1);
    ASSERT_TRUE(form.SaveToFile(file));
    TKalvoNetConfigForm other;
    ASSERT_TRUE(other.LoadFromFile(file));
    EXPECT_EQ(other.IP_Edit->text(), "127.0.0.8");
    EXPECT_EQ(other.IP_Edit->toolTip(), "127.0.0.8");
    EXPECT_EQ(other.Port_Edit->text(), QString::number(port_));
    EXPECT_EQ(other.cbSprache->currentIndex(), 1);
    EXPECT_EQ(other.Config.Channel(3).Mode, kmDigitalIn);
    // The serial dialog reads the same file, but host and port give it no COM number, so its field
    // ends at 0.
    TKalvoConfigForm serial;
    ASSERT_TRUE(serial.LoadFromFile(file));
    EXPECT_EQ(serial.com_Spin->Value(), 0);

    // The save dialog proposes host and port in the documents folder.
    TModalHook save({TModalAnswer::Cancel()});
    // The hook answers with cancel, so nothing is saved and only the proposal is examined.
    form.SaveBtnClick();
    ASSERT_EQ(save.Requests().size(), 1u);
    EXPECT_EQ(save.Requests()[0].File.FileName, "127.0.0.8-" + std::to_string(port_) + ".KALVO");
    EXPECT_EQ(save.Requests()[0].File.InitialDir, KalvoConfigFolder());
}

TEST_F(KalvoNetFormTest, TheSearchOffersTheKalvoModulesAndTakesTheChosenOnesAddress)
{
    // Sends the search to the responder below on the loopback network.
    RavlinNet().DiscoveryAddress = "127.0.0.13";
    TKalvoNetModel kalvo("127.0.0.14", port_);
    TRavlinModuleModel garlo("127.0.0.15", port_, "Garlo", rmtDigitalIO);
    // The Garlo is named first, so a search that took the first answer unchecked would end at
    // 127.0.0.15.
    TUdpResponder discovery("127.0.0.13", port_, [](const std::string&) {
        return std::vector<std::string>{DiscoveryAnswer("127.0.0.15"), DiscoveryAnswer("127.0.0.14")};
    });
    ASSERT_TRUE(kalvo.Module.Bound() && garlo.Bound() && discovery.Bound());
    TKalvoNetConfigForm form;
    TFormHook hook({[&](TModalForm& shown) {
        auto& dialog = static_cast<TSelectRavlinDlg&>(shown);
        ASSERT_EQ(dialog.SelectList->count(), 1);   // only the module of type 1
        dialog.SelectList->setCurrentRow(0);
        dialog.done(mrOk);
    }});
    form.SearchDeviceBtnClick();
    EXPECT_EQ(form.IP_Edit->text(), "127.0.0.14");
    EXPECT_EQ(form.Port_Edit->text(), QString::number(port_));
}

TEST_F(KalvoNetFormTest, TheTimerRunsOnTheClockOnlyWhileTheFormIsShown)
{
    TFakeClock clock(1'000'000'000);
    // In force before the form exists, so its timer counts in fake time that moves only when the
    // test advances it.
    TScopedClock scope(clock);
    TKalvoNetModel model("127.0.0.9", port_);
    ASSERT_TRUE(model.Module.Bound());
    TKalvoNetConfigForm form;
    Address(form, "127.0.0.9");
    // ShowModal blocks, so everything to be seen while the form is open happens in this hook.
    TFormHook hook({[&](TModalForm&) {
        EXPECT_TRUE(form.Timer1.Enabled());
        EXPECT_EQ(Count(model.Blocks(), TKalvoNetConfigForm::ReadRequest), 1u);   // the tick of the showing
        clock.AdvanceMs(TKalvoNetConfigForm::PollMs);
        // Real time, independent of the fake clock, so the wait ends after 5 seconds even if no
        // tick comes.
        QElapsedTimer waited;
        waited.start();
        while (Count(model.Blocks(), TKalvoNetConfigForm::ReadRequest) < 2 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Exactly one more: the clock was moved by one period and then stands still, however long
        // the loop ran.
        EXPECT_EQ(Count(model.Blocks(), TKalvoNetConfigForm::ReadRequest), 2u);
        // Closes the form; without it ShowModal would not return.
        form.CancelBtnClick();
    }});
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST_F(KalvoNetFormTest, TheNetworkDevicesRowTakesHostAndAPortThatIsANumber)
{
    TDriverBench::RegisterRows(QuorinDeviceRows());
    TDriverBench bench("TQUORIN_KalvoNET");
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    // The order matters, as the device carries over from case to case: a refused port leaves the
    // last accepted one. "4x" keeps the 40001 of the first case, and "1e400" and "8 0" keep the 80
    // before them.
    const struct {
        const char* Host;
        const char* Port;
        Integer Expected;
        bool Told;   // the port refused with a message
    } cases[] = {{"127.0.0.11", "40001", 40001, false},
                 {"127.0.0.12", "4x", 40001, true},
                 {"127.0.0.13", "\u06F4\u06F0\u06F0\u06F0\u06F2"_utf8, 40002, false},
                 {"127.0.0.14", "-1", 40002, true},
                 {"127.0.0.15", "65535", 65535, false},
                 {"127.0.0.16", "65536", 65535, true},
                 {"127.0.0.17", " 80 ", 80, false},
                 {"127.0.0.18", "\uFF18\uFF10"_utf8, 80, false},   // full-width digits
                 {"127.0.0.19", "0", 0, false},
                 {"127.0.0.20", "\u0668\u0660"_utf8, 80, false},   // Arabic-Indic digits
                 {"127.0.0.21", "1e400", 80, true},
                 {"127.0.0.22", "8 0", 80, true}};
    kalvo.Host = "127.0.0.10";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        // New for each case, so its request count covers this port text alone; it confirms the
        // message that would otherwise block.
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            TFormHook dialog({[&](TModalForm& shown) {
                auto& form = dynamic_cast<TKalvoNetConfigForm&>(shown);
                // No tick should poll the typed addresses, where no module is running.
                form.Timer1.SetEnabled(false);
                // The dialog opens with what the device holds, from the second case on the host of
                // the case before.
                EXPECT_EQ(form.IP_Edit->text(), AnsiToQString(kalvo.Host));
                form.IP_Edit->setText(c.Host);
                form.Port_Edit->setText(c.Port);
                form.Config.Channel(1).Mode = kmDigitalOut;
                form.OKBtnClick();
            }});
            // The row is found by its caption; EditValue opens the dialog, which the hook above
            // fills in and closes.
            for (const auto& row : page.Dialog().Props->Rows)
                if (auto* konfig = dynamic_cast<TDialogProp*>(row.get()); konfig && row->Caption == "Konfiguration")
                    konfig->EditValue();
        });
        // The host is taken even where the port beside it is refused.
        EXPECT_EQ(kalvo.Host, c.Host);
        EXPECT_EQ(kalvo.Port, c.Expected);
        // A refused port is told as the module's port row tells it.
        ASSERT_EQ(person.Requests().size(), c.Told ? 1u : 0u);
        if (c.Told) {
            EXPECT_EQ(person.Requests().front().Text, PortRowMessage(c.Port));
        }
        EXPECT_EQ(kalvo.Kalvo.Config.Channel(1).Mode, kmDigitalOut);
    }
}

} // namespace

namespace {

// With ZK_LOOK_DIR set: both dialogs (as shown by the devices and as the
// tools show them) in German and English, and in the program's French.
TEST_F(KalvoNetFormTest, DialogsToLookAt)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    if (look.isEmpty())
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
    const char* const languages[] = {"de", "en", "fr"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // Both forms are made anew in each round, after the language index has changed.
        TKalvoConfigForm serial;
        TKalvoNetConfigForm net;
        for (TKalvoConfigForm* form : {static_cast<TKalvoConfigForm*>(&serial), static_cast<TKalvoConfigForm*>(&net)}) {
            // The dialog's own language choice goes no further than 1 here, so the French round
            // (index 2) uses 1, like the English one.
            form->cbSprache->setCurrentIndex(std::min<Integer>(language, 1));
            form->SetzeSprache();
            form->channel_combo->setCurrentIndex(6);
            form->Config.Channel(6).Mode = kmAdc;
            // Called after the mode is set, so the picture shows channel 6 as an ADC input.
            form->channel_comboChange();
            form->show();
            // Lets Qt handle the pending show and layout events before the picture is taken.
            QCoreApplication::processEvents();
            form->grab().save(look + "/" + form->objectName() + "_" + languages[language] + ".png");
            form->hide();
        }
    }
}

} // namespace

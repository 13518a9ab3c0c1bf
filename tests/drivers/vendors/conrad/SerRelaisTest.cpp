// The relay card chain against a model of the cards on a pty: the
// initialisation at start, the set command of a changed card, nothing for
// an unchanged pattern (also across runs), the card count and its clamp, the
// inputs of two cards, the record and the cards row of the settings.
#include "drivers/vendors/ModuleTestSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

namespace {

// The cards: 4-byte commands, each card keeps the pattern addressed to it.
class TRelayCards : public TBoardModel {
public:
    using TBoardModel::TBoardModel;
    // Whole frames in order of arrival; bytes of an unfinished one wait in command_, so a count
    // taken here never includes half a command.
    std::vector<std::string> Commands;
    std::map<int, int> Relays;   // card address -> pattern

protected:
    // Bytes arrive one at a time and frames are cut by count alone: four bytes make a command of
    // code, card address, data and check byte. There is no start mark to look for, so one extra
    // byte would shift each frame after it and show up as a failed check. The check is the XOR of
    // the first three: 03 03 81 gives 81.
    void Take(unsigned char byte) override
    {
        command_ += static_cast<char>(byte);
        if (command_.size() < 4)
            return;
        Commands.push_back(command_);
        const Byte c = command_[0], a = command_[1], d = command_[2], x = command_[3];
        EXPECT_EQ(Byte(c ^ a ^ d), x) << Hex(command_);
        // Only code 3 sets relays; the code 1 sent at start is logged in Commands but leaves the
        // map alone.
        if (c == 3)
            Relays[a] = d;
        command_.clear();
    }

private:
    std::string command_;
};

class SerRelaisTest : public ModuleTest {};

TEST_F(SerRelaisTest, StartInitialisesTheChainAndAChangedCardGetsItsSetCommand)
{
    auto device = Make<TSerRelais>("TSerRelais");
    // Three cards give 24 inputs, so inputs 16 to 23 used below exist and belong to the third
    // card.
    device->SetKartenAnz(3);
    TRelayCards cards(pty_.Device);
    Start(*device);
    cards.Serve(2000);
    ASSERT_EQ(cards.Commands.size(), 1u);
    // One command initialises the whole chain: its address is 1 although three cards are
    // configured.
    EXPECT_EQ(Hex(cards.Commands[0]), "01 01 00 00");

    // Card 3, relays 1 and 8.
    device->setPinValue(16, 5.0L);
    // Input 23 is 2 * 8 + 7, thus bit 7 of card 3, and input 16 is its bit 0: together 0x81. Both
    // changes travel in one command, and cards 1 and 2 get none.
    device->setPinValue(23, 5.0L);
    device->MachEsJetzt();
    cards.Serve(2000);
    ASSERT_EQ(cards.Commands.size(), 2u);
    EXPECT_EQ(Hex(cards.Commands[1]), "03 03 81 81");
    EXPECT_EQ(cards.Relays[3], 0x81);

    // Nothing changed: nothing is written.
    device->MachEsJetzt();
    // The pty must be served before counting, otherwise a command sent by mistake would still be
    // unread and the test would pass.
    cards.Serve(100);
    EXPECT_EQ(cards.Commands.size(), 2u);
}

TEST_F(SerRelaisTest, APatternSentInAnEarlierRunIsNotSentAgain)
{
    auto device = Make<TSerRelais>("TSerRelais");
    TRelayCards cards(pty_.Device);
    Start(*device);
    // Input 1 is the second relay of card 1, bit 1, so the pattern is 0x02 and the check byte 3 ^
    // 1 ^ 2 = 0.
    device->setPinValue(1, 5.0L);
    device->MachEsJetzt();
    // Stop and start on the same object repeat the initialisation but keep the remembered pattern.
    // The expected log is therefore initialise, set, initialise, with no second set command.
    device->SimStop();
    device->SimStart();
    device->MachEsJetzt();
    // The three commands may come through the pty in pieces on a loaded machine.
    QElapsedTimer waited;
    waited.start();
    while (cards.Commands.size() < 3 && waited.elapsed() < 2000)
        cards.Serve(100);
    // One more round after the third command, so that a fourth, unwanted one would be counted too.
    cards.Serve(100);
    ASSERT_EQ(cards.Commands.size(), 3u);
    EXPECT_EQ(Hex(cards.Commands[1]), "03 01 02 00");
    EXPECT_EQ(Hex(cards.Commands[2]), "01 01 00 00");
}

TEST_F(SerRelaisTest, TheCardCountIsClampedAndEachCardHasItsEightInputs)
{
    auto device = Make<TSerRelais>("TSerRelais");
    // Pairs of the count asked for and the count kept: the limits are 1 and 60, with 61 as the
    // first value cut off at the top.
    const std::pair<Integer, Integer> counts[] = {{0, 1}, {-5, 1}, {2, 2}, {60, 60}, {61, 60}};
    for (const auto& [asked, cards] : counts) {
        device->SetKartenAnz(asked);
        EXPECT_EQ(device->KartenAnz, cards) << asked;
        EXPECT_EQ(device->InputCount, 8 * cards) << asked;
        EXPECT_EQ(device->Ports.size(), std::size_t(cards)) << asked;
    }
    device->SetKartenAnz(2);
    std::vector<AnsiString> names;
    for (Integer i = 0; i < 16; ++i)
        names.push_back(device->getInputShortName(i));
    EXPECT_EQ(names, (std::vector<AnsiString>{"1K1", "1K2", "1K3", "1K4", "1K5", "1K6", "1K7", "1K8", "2K1", "2K2",
                                              "2K3", "2K4", "2K5", "2K6", "2K7", "2K8"}));
    // Input 9 is 1 * 8 + 1, the second relay of the second card; the index counts from 0, the
    // names from 1.
    EXPECT_EQ(device->getInputLongName(9), "Relais 2");
    EXPECT_EQ(device->Card(1).PortName, "Relaiskarte 2");
    EXPECT_EQ(device->getOutputShortName(0), "!!!");
}

TEST_F(SerRelaisTest, TheRecordKeepsCardsAndNumber)
{
    auto device = Make<TSerRelais>("TSerRelais");
    device->SetKartenAnz(4);
    device->SetComPort(7);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device->writeToStream(stream, writer);
    }
    auto copy = Make<TSerRelais>("TSerRelais");
    // Writing leaves the position at the end of the record, so reading has to start from 0 again.
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy->readFromStream(stream, reader);
    }
    EXPECT_EQ(copy->KartenAnz, 4);
    EXPECT_EQ(copy->InputCount, 32);
    EXPECT_EQ(copy->ComNumber, 7);
    EXPECT_EQ(copy->getInputShortName(31), "4K8");
}

TEST_F(SerRelaisTest, TheCardsRowChangesThePortsAtOnceAndCancelTakesThemBack)
{
    // The device is released into the hardware object, which holds it from here on; the reference
    // below is good only as long as hardware lives.
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make<TSerRelais>("TSerRelais").release()));
    auto& device = static_cast<TSerRelais&>(*hardware->Device());
    // Cancel has to come first: it is expected to return to the single card of a new device, while
    // the OK round leaves three.
    for (const bool ok : {false, true}) {
        // The hook must exist before EditProperties opens the dialog, since its handler does the
        // clicking that closes it.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            std::vector<AnsiString> captions;
            TSpinPropEditor* cards = nullptr;
            for (const auto& row : dlg.Props->Rows) {
                captions.push_back(row->Caption);
                if (row->Caption == "Karten")
                    cards = qobject_cast<TSpinPropEditor*>(row->Editor);
            }
            EXPECT_EQ(captions, (std::vector<AnsiString>{"COM", "Karten", "Zur Laufzeit einstellbar"}));
            ASSERT_NE(cards, nullptr);
            cards->Spin->SetValue(3);
            // The ports follow the spin box before any button is pressed, so Cancel has something
            // to undo.
            EXPECT_EQ(device.Ports.size(), 3u);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        EXPECT_EQ(device.KartenAnz, ok ? 3 : 1);
        EXPECT_EQ(hardware->InputCount, ok ? 24 : 8);
    }
}

} // namespace

// A family's field list: the record through the generated writer and reader
// (places around the device record, a version gate, stored values limited or
// refused),
// and the settings rows on edit copies (three languages, hidden while the
// circuit runs, OK hands them over, Cancel restores the snapshot).
#include "hardware/framework/DeviceFields.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A device made of its field list around the device record, as a family base does it.
class TFieldCard : public TIOInterface {
    ZK_CLASS(TFieldCard, TIOInterface)

public:
    Integer Count = 1;
    Integer Mode = 0;
    Integer Hidden = 0;

    void SetCount(Integer value) { Count = value; }
    void SetMode(Integer value) { Mode = value; }
    void SetHidden(Integer value) { Hidden = value; }

    void getKonfigData() override;
    void applyKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    TFieldRows rows_;
};

const TDeviceField CardFields[] = {
    {.Access = FieldOf<TFieldCard, &TFieldCard::Count, &TFieldCard::SetCount>,
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Anzahl", "Count", "Nombre"},
     .Min = 1,
     .Max = 60,
     .StoppedOnly = true},
    {.Access = FieldOf<TFieldCard, &TFieldCard::Mode, &TFieldCard::SetMode>,
     .Since = 2,
     .Caption = {"Modus", "Mode"},
     .Min = 0,
     .Max = 9},
    {.Access = FieldOf<TFieldCard, &TFieldCard::Hidden, &TFieldCard::SetHidden>, .Min = -5, .Max = 1000},
};

void TFieldCard::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (KonfigDialog)
        rows_.Add(*this, CardFields, *KonfigDialog->Props, IsSimulating);
}

void TFieldCard::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    rows_.Apply(*this, CardFields);
}

void TFieldCard::writeToStream(TStream& stream, TWriter& writer)
{
    WriteFields(*this, CardFields, TFieldPlace::BeforeDevice, writer);
    TIOInterface::writeToStream(stream, writer);
    WriteFields(*this, CardFields, TFieldPlace::AfterDevice, writer);
}

void TFieldCard::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, CardFields, TFieldPlace::BeforeDevice, reader);
    TIOInterface::readFromStream(stream, reader);
    ReadFields(*this, CardFields, TFieldPlace::AfterDevice, reader);
}

struct TValues {
    Integer Count, Mode, Hidden;
    bool operator==(const TValues&) const = default;
};

TValues ValuesOf(const TFieldCard& card)
{
    return {card.Count, card.Mode, card.Hidden};
}

class DeviceFieldsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // The card's settings in a holder (which frees it) with one action on the dialog.
    static void Edit(TFieldCard* card, const std::function<void(TDefault_Dlg&)>& action)
    {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        TFormHook hook({[&](TModalForm& form) { action(static_cast<TDefault_Dlg&>(form)); }});
        hardware->EditProperties();
    }
    static TSpinPropEditor* SpinOf(TDefault_Dlg& dlg, const AnsiString& caption)
    {
        for (const auto& row : dlg.Props->Rows)
            if (row->Caption == caption)
                return dynamic_cast<TSpinPropEditor*>(row->Editor);
        return nullptr;
    }
};

TEST_F(DeviceFieldsTest, TheRecordReadsBackTheFieldsItsVersionHolds)
{
    const struct {
        const char* Name;
        Integer Version;    // of the writing device
        TValues Written;
        TValues Read;       // into a card holding {2, 3, 4}
    } cases[] = {
        {"all fields", 2, {5, 7, 300}, {5, 7, 300}},
        {"a record before the gated field", 1, {5, 7, 300}, {5, 3, 300}},
        {"stored values outside the limits", 2, {500, -4, -9}, {60, 0, -5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFieldCard writer;
        writer.Version = c.Version;
        writer.Count = c.Written.Count;
        writer.Mode = c.Written.Mode;
        writer.Hidden = c.Written.Hidden;
        TMemoryStream stream;
        {
            TWriter w(stream);
            writer.writeToStream(stream, w);
        }
        stream.SetPosition(0);
        TFieldCard reader;
        reader.Count = 2;
        reader.Mode = 3;
        reader.Hidden = 4;
        {
            TReader r(stream);
            reader.readFromStream(stream, r);
        }
        EXPECT_EQ(ValuesOf(reader), c.Read);
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

TEST_F(DeviceFieldsTest, ARefusingFieldTakesItsRecordRangeAndRefusesAnythingElse)
{
    // The row offers 1..100, the record holds up to 1000.
    const TDeviceField refusing[] = {
        {.Access = FieldOf<TFieldCard, &TFieldCard::Mode>, .Min = 1, .Max = 100, .Refuse = true, .RecordMax = 1000},
    };
    const struct {
        const char* Name;
        Integer Stored;
        bool Refused;
        Integer Read;   // into a card holding 3
    } cases[] = {
        {"the lowest", 1, false, 1},
        {"above the row, within the record", 1000, false, 1000},
        {"below the lowest", 0, true, 3},
        {"above the record", 1001, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        {
            TWriter w(stream);
            w.WriteInteger(c.Stored);
        }
        stream.SetPosition(0);
        TFieldCard card;
        card.Mode = 3;
        TReader r(stream);
        if (c.Refused)
            EXPECT_THROW(ReadFields(card, refusing, TFieldPlace::AfterDevice, r), EReadError);
        else
            ReadFields(card, refusing, TFieldPlace::AfterDevice, r);
        EXPECT_EQ(card.Mode, c.Read);
    }
}

TEST_F(DeviceFieldsTest, TheRowsShowTheCaptionsOfTheLanguageAndOnlyWhatMayChangeNow)
{
    const struct {
        Integer Language;
        bool Running;
        std::vector<AnsiString> Rows;   // the field rows, in order
    } cases[] = {
        {0, false, {"Anzahl", "Modus"}},
        {1, false, {"Count", "Mode"}},
        {2, false, {"Nombre", "Modus"}},   // no French caption: the German one
        {0, true, {"Modus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Language << (c.Running ? " running" : ""));
        LanguageIndex = c.Language;
        SimulationRunning = c.Running;
        std::vector<AnsiString> rows;
        Edit(new TFieldCard, [&](TDefault_Dlg& dlg) {
            for (const auto& row : dlg.Props->Rows)
                if (dynamic_cast<TSpinPropEditor*>(row->Editor))
                    rows.push_back(row->Caption);
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        SimulationRunning = false;
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST_F(DeviceFieldsTest, OkHandsTheRowsOverAndCancelRestoresTheSnapshot)
{
    const struct {
        const char* Name;
        bool Ok;
        TValues After;   // of a card holding {2, 3, 4}
    } cases[] = {
        {"OK", true, {8, 6, 77}},
        {"Cancel", false, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* card = new TFieldCard;
        card->Count = 2;
        card->Mode = 3;
        card->Hidden = 4;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            ASSERT_NE(SpinOf(dlg, "Anzahl"), nullptr);
            ASSERT_NE(SpinOf(dlg, "Modus"), nullptr);
            SpinOf(dlg, "Anzahl")->Spin->SetValue(8);
            SpinOf(dlg, "Modus")->Spin->SetValue(6);
            // What a row that acts at once does to the device itself.
            card->SetHidden(77);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        EXPECT_EQ(ValuesOf(*card), c.After);
        EXPECT_FALSE(KonfigSnapshotExists());
    }
}

} // namespace

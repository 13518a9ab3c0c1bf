// A family's field list: the record through the generated writer and reader
// (places around the device record, a version gate, stored values limited or
// refused, each kind of field and what the record may hold for it),
// and the settings rows on edit copies (three languages, hidden while the
// circuit runs, OK hands them over, Cancel restores the snapshot), also as
// the device base's page adds them around a class's own rows.
#include "hardware/framework/DeviceFields.h"
#include "support/TextLimit.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/DLG_Format.h"
#include "dialogs/DLG_Sync.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

// A device made of its field list alone: the base writes and reads the
// fields around the device record and makes the rows.
class TFieldCard : public TIOInterface {
    ZK_CLASS(TFieldCard, TIOInterface)

public:
    // Starts at 1 because that is the lowest value its field in CardFields allows; the other two
    // start at 0, which lies within their limits.
    Integer Count = 1;
    Integer Mode = 0;
    Integer Hidden = 0;

    void SetCount(Integer value) { Count = value; }
    void SetMode(Integer value) { Mode = value; }
    void SetHidden(Integer value) { Hidden = value; }

    // Handing out the list is all a card has to do: the base's writeToStream, readFromStream and
    // settings page work from it, so this class overrides nothing else.
    std::span<const TDeviceField> Fields() const override;
};

// The list order is the record order within one place. Count goes before the device record; Mode
// and Hidden name no place and come after it. A stored Count of 500 is read as 60 and one of -9 as
// 1. Hidden has no caption and so gets no row, though it is written and read. Mode has no third
// caption, so a French sheet falls back to the German one.
const TDeviceField CardFields[] = {
    {.Access = FieldOf<TFieldCard, &TFieldCard::Count, &TFieldCard::SetCount>,
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Anzahl", "Count", "Nombre"},
     .Min = 1,
     .Max = 60,
     .StoppedOnly = true,
     .Outside = TOutside::Clamp},
    {.Access = FieldOf<TFieldCard, &TFieldCard::Mode, &TFieldCard::SetMode>,
     .Caption = {"Modus", "Mode"},
     .Min = 0,
     .Max = 9,
     // The record holds it from the device's version 2 on; an older one leaves the value.
     .Present = [](const TIOPort&, Integer version) { return version >= 2; }},
    {.Access = FieldOf<TFieldCard, &TFieldCard::Hidden, &TFieldCard::SetHidden>, .Min = -5, .Max = 1000},
};

// The span only points at the list, so the list has to outlive the call; it does, being a constant
// at namespace scope.
std::span<const TDeviceField> TFieldCard::Fields() const
{
    return CardFields;
}

// The defaulted comparison lets one check cover the three values together, so a case also fails
// when a field it is not about has changed.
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
    // The language is put back by hand because some tests leave it at 1 or 2. The next one would
    // otherwise look for "Anzahl" on a sheet that says "Count".
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // The card's settings in a holder (which frees it) with one action on the dialog.
    static void Edit(TFieldCard* card, const std::function<void(TDefault_Dlg&)>& action)
    {
        // The holder takes the card over and frees it when this function returns, so a caller must
        // not touch the card afterwards. Tests that look at the card after the dialog build the
        // holder themselves.
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        // The hook has to stand before EditProperties is called, because that call shows the
        // dialog and comes back only once it is over. The action must therefore end the dialog
        // itself, normally by clicking OK or Cancel. The cast relies on the first form shown being
        // the settings sheet.
        TFormHook hook({[&](TModalForm& form) { action(static_cast<TDefault_Dlg&>(form)); }});
        hardware->EditProperties();
    }
    // Looks for the first row with this caption. Null means either that there is no such row or
    // that its editor is not a spin, so callers check before they dereference. The caption must be
    // in the language the sheet was built in.
    static TSpinPropEditor* SpinOf(TDefault_Dlg& dlg, const AnsiString& caption)
    {
        for (const auto& row : dlg.Props->Rows)
            if (row->Caption == caption)
                return dynamic_cast<TSpinPropEditor*>(row->Editor);
        return nullptr;
    }
};

// Writes a card with one version and reads the bytes into a fresh card. The reading card's own
// version is never set, yet the gated field is taken in one case and left in another, so the gate
// goes by the version found in the record.
TEST_F(DeviceFieldsTest, TheRecordReadsBackTheFieldsItsVersionHolds)
{
    // In the second case the writer has version 1: Mode's 7 is not in the record, and the reading
    // card keeps its 3. In the third, Count 500 is cut to 60 while Hidden -5, exactly its lowest
    // value, passes unchanged.
    const struct {
        const char* Name;
        Integer Version;    // of the writing device
        TValues Written;
        TValues Read;       // into a card holding {2, 3, 4}
    } cases[] = {
        {"all fields", 2, {5, 7, 300}, {5, 7, 300}},
        {"a record before the gated field", 1, {5, 7, 300}, {5, 3, 300}},
        {"a count outside the limits of a limiting field", 2, {500, 7, -5}, {60, 7, -5}},
        {"the lowest of a limiting field", 2, {-9, 0, 1000}, {1, 0, 1000}},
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
            // The braces end the writer before the stream is rewound, so that whatever it still
            // does to the stream on destruction is done before a byte is read.
            TWriter w(stream);
            writer.writeToStream(stream, w);
        }
        stream.SetPosition(0);
        {
            // The field placed before the device record opens the record.
            TReader r(stream);
            // Compared with the written number, not the limited one: in the third case the record
            // really holds 500. The limit acts when reading, not when writing.
            EXPECT_EQ(r.ReadInteger(), c.Written.Count);
        }
        // The check above has moved the stream on, so it is rewound again; the full read needs the
        // record from its first byte.
        stream.SetPosition(0);
        TFieldCard reader;
        // Start values that differ from the class's defaults 1, 0 and 0, so that a field left
        // alone can be told from one that was reset.
        reader.Count = 2;
        reader.Mode = 3;
        reader.Hidden = 4;
        {
            TReader r(stream);
            reader.readFromStream(stream, r);
        }
        EXPECT_EQ(ValuesOf(reader), c.Read);
        // The record must be used up exactly. If the gate skipped Mode on one side only, the
        // values after it would shift or bytes would be left over.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

TEST_F(DeviceFieldsTest, ARefusingFieldTakesItsRecordRangeAndRefusesAnythingElse)
{
    // The row offers 1..100, the record holds up to 1000.
    const TDeviceField refusing[] = {
        {.Access = FieldOf<TFieldCard, &TFieldCard::Mode>, .Min = 1, .Max = 100, .RecordMax = 1000},
    };
    // The field names no way to treat values outside its limits, which means it refuses them.
    // RecordMax replaces Max for the record alone: 1000 is taken although the row ends at 100, and
    // 1001 is refused. The lower limit has no such second value here, so 0 is refused by Min.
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
            // With a single field in the list, one integer is the whole of what ReadFields
            // expects; no device record is needed around it.
            TWriter w(stream);
            w.WriteInteger(c.Stored);
        }
        stream.SetPosition(0);
        TFieldCard card;
        // 3 is a legal value that no case stores, so finding it afterwards proves that the refused
        // number never reached the card.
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
    // Count is marked StoppedOnly, so its row is missing while the circuit runs. Hidden appears in
    // no case, because it has no caption in any language.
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
        // Language and running state are read while the sheet is being built, so both have to be
        // set before Edit opens it.
        SimulationRunning = c.Running;
        std::vector<AnsiString> rows;
        Edit(new TFieldCard, [&](TDefault_Dlg& dlg) {
            // Only spin rows are collected, because the base puts a row of its own on the sheet
            // that this test is not about.
            for (const auto& row : dlg.Props->Rows)
                if (dynamic_cast<TSpinPropEditor*>(row->Editor))
                    rows.push_back(row->Caption);
            // Without this click the dialog would stay open and EditProperties would not return by
            // itself.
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
        // The holder below owns the card. The plain pointer stays good as long as the holder
        // lives, which is why this test does not use Edit: the values are looked at after the
        // dialog has closed.
        auto* card = new TFieldCard;
        card->Count = 2;
        card->Mode = 3;
        card->Hidden = 4;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            // SpinOf gives null for a missing row, so both rows are checked before they are used.
            ASSERT_NE(SpinOf(dlg, "Anzahl"), nullptr);
            ASSERT_NE(SpinOf(dlg, "Modus"), nullptr);
            SpinOf(dlg, "Anzahl")->Spin->SetValue(8);
            SpinOf(dlg, "Modus")->Spin->SetValue(6);
            // What a row that acts at once does to the device itself.
            card->SetHidden(77);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        // Hidden has no row and was set to 77 directly on the device, yet Cancel brings back 4. So
        // the snapshot holds the device's values and not just those shown as rows; on OK the 77
        // stays.
        EXPECT_EQ(ValuesOf(*card), c.After);
        // The snapshot must be gone after OK as well as after Cancel, otherwise it would be
        // carried into the next dialog.
        EXPECT_FALSE(KonfigSnapshotExists());
    }
}

// ---- The kinds of field: a Boolean, a text, a choice and values kept in a
// port through its accessor.

// A port that keeps settings of its own, reached through the device.
class TKindsPort : public TIOPort {
    ZK_CLASS(TKindsPort, TIOPort)

public:
    Byte Range = 0;
    AnsiString Host;
    void SetRange(Byte value) { Range = value; }
};

class TKindsCard : public TIOInterface {
    ZK_CLASS(TKindsCard, TIOInterface)

public:
    // Port() casts the first entry without a check, so the port added here has to be the first one
    // in the list.
    TKindsCard() { Ports.push_back(std::make_unique<TKindsPort>()); }

    bool Enabled = false;
    AnsiString Name;
    Integer Choice = 0;
    bool Model2 = false;   // what a row would say: the record holds Extra only then
    Integer Extra = 0;

    TKindsPort& Port() const { return static_cast<TKindsPort&>(*Ports[0]); }

    void getKonfigData() override;
    void applyKonfigData() override;

private:
    // Links the two halves of a dialog: getKonfigData adds the rows here and applyKonfigData hands
    // their values over. This class does not override Fields(), so its list reaches the sheet
    // through this member and not through the base's page.
    TFieldRows rows_;
};

const std::vector<AnsiString>& ChoiceTexts(const TIOPort&)
{
    // Static because the function returns a reference. The position in the list is the stored
    // value, so "blau" stands for 2, and the choice field's Max of 2 matches the last entry.
    static const std::vector<AnsiString> texts = {"rot", "gruen", "blau"};
    return texts;
}

// The order here is the order in the record, and the records written by hand further down depend
// on it. Range and Host live in the port but are written in line with the card's own values. Range
// and Extra have no caption and get no row. Extra accepts any integer, but is in the record only
// if the card's Model2 is set.
const TDeviceField KindsFields[] = {
    {.Access = FieldOf<TKindsCard, &TKindsCard::Enabled>, .Caption = {"Aktiv"}},
    {.Access = FieldOf<TKindsCard, &TKindsCard::Name>, .Caption = {"Name"}, .MaxLength = 8},
    {.Access = FieldOf<TKindsCard, &TKindsCard::Choice>, .Caption = {"Farbe"}, .Min = 0, .Max = 2, .Outside = TOutside::Keep,
     .Choices = ChoiceTexts},
    {.Access = FieldIn<TKindsCard, &TKindsCard::Port, &TKindsPort::Range, &TKindsPort::SetRange>, .Min = 0, .Max = 255},
    {.Access = FieldIn<TKindsCard, &TKindsCard::Port, &TKindsPort::Host>, .Caption = {"Host"}},
    {.Access = FieldOf<TKindsCard, &TKindsCard::Extra>,
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Present = [](const TIOPort& device, Integer) { return static_cast<const TKindsCard&>(device).Model2; }},
};

void TKindsCard::getKonfigData()
{
    // The base goes first, so its part of the page is set up before this class adds rows to it.
    TIOInterface::getKonfigData();
    // The method can be called without a dialog; then there is no page to put rows on.
    if (KonfigDialog)
        rows_.Add(*this, KindsFields, *KonfigDialog->Props, false);
}

void TKindsCard::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // Until this call the rows hold copies. This is where the edited values reach the card and its
    // port.
    rows_.Apply(*this);
}

struct TKinds {
    bool Enabled = false;
    AnsiString Name;
    Integer Choice = 0;
    Byte Range = 0;
    AnsiString Host;
    Integer Extra = 0;
    bool operator==(const TKinds&) const = default;
};

TKinds KindsOf(const TKindsCard& card)
{
    return {card.Enabled, card.Name, card.Choice, card.Port().Range, card.Port().Host, card.Extra};
}

// Sets the members directly and not through the fields, so no limit is applied on the way. Model2
// is not among the values and has to be set separately, since it decides whether Extra is in the
// record.
void SetKinds(TKindsCard& card, const TKinds& values)
{
    card.Enabled = values.Enabled;
    card.Name = values.Name;
    card.Choice = values.Choice;
    card.Port().Range = values.Range;
    card.Port().Host = values.Host;
    card.Extra = values.Extra;
}

// Writes the fields alone, without a device record around them, so that the bytes can be compared
// with, or replaced by, a record written by hand. The writer ends before the bytes are taken.
std::vector<Byte> FieldBytes(const TKindsCard& card)
{
    TMemoryStream stream;
    {
        TWriter w(stream);
        WriteFields(card, KindsFields, TFieldPlace::AfterDevice, w);
    }
    return stream.Bytes();
}

// The values a card holding Start takes from the bytes; false: refused.
bool ReadKinds(const std::vector<Byte>& bytes, bool model2, const TKinds& start, TKinds& read)
{
    TKindsCard card;
    // Has to be set before reading: the gate of Extra asks the card and not the record. If it
    // differed from the writing card, Extra would be left unread or looked for where there is
    // none.
    card.Model2 = model2;
    SetKinds(card, start);
    TMemoryStream stream(bytes);
    TReader r(stream);
    bool refused = false;
    try {
        ReadFields(card, KindsFields, TFieldPlace::AfterDevice, r);
    } catch (const EReadError&) {
        // Only a read error counts as a refusal; any other exception goes through and fails the
        // test.
        refused = true;
    }
    // Filled in after a refusal too, so the caller can see whether part of a refused record got
    // into the card.
    read = KindsOf(card);
    return !refused;
}

// The text limit of 8 is met exactly in several cases. Eight emoji are sixteen UTF-16 units, so a
// limit that counted QString units would refuse them; counting characters lets them pass.
TEST_F(DeviceFieldsTest, EachKindOfFieldReadsBackWhatItWrote)
{
    const struct {
        const char* Name;
        bool Model2;
        TKinds Written;
    } cases[] = {
        {"all off and empty", false, {false, "", 0, 0, "", 0}},
        {"set, up to the limits", false, {true, "12345678", 2, 255, "192.168.0.10", 0}},
        {"texts with Windows-1252 bytes", false, {true, "\xe4\xf6", 1, 7, "h\xfcst", 0}},
        // The limit counts characters: eight letters of any script fit.
        {"eight Russian letters", false,
         {true, QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442\u0438\u043A"_utf8)), 1, 7, "h", 0}},
        {"eight emoji", false, {true, QStringToAnsi(QString::fromUtf8("\U0001F600"_utf8).repeated(8)), 1, 7, "h", 0}},
        {"the field of one model only", true, {true, "a", 1, 1, "b", -123456789}},
    };
    // Differs from the written values in most places, so a field that was not read shows up. Its
    // 42 in Extra is what must survive when the model has no such field.
    const TKinds start{true, "start", 1, 9, "old", 42};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKindsCard writer;
        writer.Model2 = c.Model2;
        SetKinds(writer, c.Written);
        TKinds read;
        ASSERT_TRUE(ReadKinds(FieldBytes(writer), c.Model2, start, read));
        TKinds expected = c.Written;
        // Without Model2 the writer leaves Extra out and the reader does not look for it. The card
        // then keeps 42 from the start values, although the case names 0.
        if (!c.Model2)
            expected.Extra = start.Extra;
        EXPECT_EQ(read, expected);
    }
}

TEST_F(DeviceFieldsTest, AFieldListTakesNothingFromARecordItRefuses)
{
    // Records written by hand: Boolean, text, choice, range, host.
    const auto record = [](const std::function<void(TWriter&)>& write) {
        TMemoryStream stream;
        {
            TWriter w(stream);
            write(w);
        }
        return stream.Bytes();
    };
    // Builds a record in the order of KindsFields with one value wrong at a time. A negative first
    // argument puts an integer where the Boolean belongs. The host is always "h", and Extra is
    // left out because these records are read without Model2.
    const auto fields = [&](Integer enabled, const AnsiString& name, Integer choice, Integer range) {
        return record([=](TWriter& w) {
            if (enabled < 0)
                w.WriteInteger(1);   // a number where a Boolean stands
            else
                w.WriteBoolean(enabled != 0);
            w.WriteString(name);
            w.WriteInteger(choice);
            w.WriteInteger(range);
            w.WriteString("h");
        });
    };
    const TKinds start{false, "start", 1, 9, "old", 0};
    // Refusal is all or nothing. With range 256 the Boolean, the text and the choice in front of
    // it are readable and valid, yet the card keeps its start values. The choice field is
    // different: it is marked Keep, so 3 leaves the present 1 while the rest of the record is
    // taken. The text "2" is not converted to a number.
    const struct {
        const char* Name;
        std::vector<Byte> Bytes;
        bool Refused;
        TKinds Read;
    } cases[] = {
        {"a record that fits", fields(1, "neu", 2, 200), false, {true, "neu", 2, 200, "h", 0}},
        {"a text longer than its field", fields(1, "123456789", 2, 200), true, start},
        {"a number where a Boolean stands", fields(-1, "neu", 2, 200), true, start},
        {"a range outside 0..255", fields(1, "neu", 2, 256), true, start},
        {"a choice outside its list keeps the present one", fields(1, "neu", 3, 200), false,
         {true, "neu", 1, 200, "h", 0}},
        {"a text where a number stands", record([](TWriter& w) {
             w.WriteBoolean(true);
             w.WriteString("neu");
             w.WriteString("2");
         }),
         true, start},
        {"a record that ends early", record([](TWriter& w) { w.WriteBoolean(true); }), true, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKinds read;
        EXPECT_EQ(ReadKinds(c.Bytes, false, start, read), !c.Refused);
        // Checked after refusals as well: comparing the card with its start values is what shows
        // that nothing was taken.
        EXPECT_EQ(read, c.Read);
    }
}

TEST_F(DeviceFieldsTest, TheRowsOfEachKindHandTheirCopiesOver)
{
    auto* card = new TKindsCard;
    SetKinds(*card, {false, "alt", 0, 3, "host", 0});
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
    std::vector<AnsiString> rows;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        // The sheet also holds rows that come from the base; they are passed over so the expected
        // list names only the fields' rows.
        const std::set<AnsiString> captions = {"Aktiv", "Name", "Farbe", "Host"};
        for (const auto& row : dlg.Props->Rows) {
            if (!captions.contains(row->Caption))
                continue;
            // The type of editor shows which kind of row the field got: a Boolean makes a check
            // box, a list of choices a combo box, a plain text an edit field.
            if (auto* check = dynamic_cast<TCheckPropEditor*>(row->Editor)) {
                rows.push_back("check " + row->Caption);
                check->Check->setChecked(true);
            } else if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor)) {
                rows.push_back("combo " + row->Caption + " " + std::to_string(combo->Combo->count()));
                // Index 2 is "blau", the last of the three texts, and is stored as 2.
                combo->Combo->setCurrentIndex(2);
            } else if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor)) {
                // Name is limited to 8 by its MaxLength. Host gives none and shows 32767, the
                // limit a QLineEdit has by default.
                rows.push_back("edit " + row->Caption + " " + std::to_string(TextLimit(*edit->Edit)));
                edit->Edit->setText(row->Caption == "Name" ? "neu" : "10.0.0.1");
            }
        }
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    EXPECT_EQ(rows, (std::vector<AnsiString>{"check Aktiv", "edit Name 8", "combo Farbe 3", "edit Host 32767"}));
    // Range is still 3: it has no caption, so no row could change it, and handing the rows over
    // must leave it alone.
    EXPECT_EQ(KindsOf(*card), (TKinds{true, "neu", 2, 3, "10.0.0.1", 0}));
}

// ---- The device base's page: the rows of a device's field list after its
// own, one of its own placed among them.

class TPageCard : public TIOInterface {
    ZK_CLASS(TPageCard, TIOInterface)

public:
    Integer Count = 1;
    Integer Mode = 0;
    bool Analog = false;
    Integer Extra = 0;   // no field of the list: a row of the class's own

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
};

// A constant of its own so that getKonfigData can name it as the place to stop. PageFields holds a
// copy of it, so the field is not recognised by its address in the list.
const TDeviceField PageModeField = {
    .Access = FieldOf<TPageCard, &TPageCard::Mode>, .Caption = {"Modus", "Mode", "Mode"}, .Min = 0, .Max = 9};

const TDeviceField PageFields[] = {
    {.Access = FieldOf<TPageCard, &TPageCard::Count>,
     .Caption = {"Anzahl", "Count", "Nombre"},
     .Min = 1,
     .Max = 60,
     .StoppedOnly = true},
    PageModeField,
    // A Boolean shown as a choice between two texts.
    {.Access = FieldOf<TPageCard, &TPageCard::Analog>, .Caption = {"Eingang"}, .Width = 120, .Choices = ChoiceTexts},
};

std::span<const TDeviceField> TPageCard::Fields() const
{
    return PageFields;
}

// The order of calls is the order on the sheet: the heading, the list's rows before Mode, then
// Extra. Mode and what follows it are not added here; the base adds the rest of the list
// afterwards, without repeating Count.
void TPageCard::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Without a dialog there is no page, and the lines below would dereference a null pointer.
    if (!KonfigDialog)
        return;
    KonfigDialog->Props->AddCaption("Kopf");
    // Adds the rows in front of Mode, which is Count alone here, and none at all while the circuit
    // runs, as Count is StoppedOnly.
    AddFieldRowsUpTo(PageModeField);
    KonfigDialog->Props->AddSpin("Extra", Extra, 0, 9, 60);
}

TEST_F(DeviceFieldsTest, TheBasesPageAddsTheFieldsRowsAfterTheClasssOwnAndOneOfItsOwnBetween)
{
    // In the running case two rows go: Count, and the base's own last row. "Kopf" and "Extra" read
    // the same in both languages because they are given as plain texts, not as a caption for each
    // language.
    const struct {
        Integer Language;
        bool Running;
        std::vector<AnsiString> Rows;
    } cases[] = {
        {0, false, {"Kopf", "Anzahl", "Extra", "Modus", "Eingang", "Zur Laufzeit einstellbar"}},
        {1, false, {"Kopf", "Count", "Extra", "Mode", "Eingang", "Configurable at run-time"}},
        {0, true, {"Kopf", "Extra", "Modus", "Eingang"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Language << (c.Running ? " running" : ""));
        LanguageIndex = c.Language;
        SimulationRunning = c.Running;
        std::vector<AnsiString> rows;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(new TPageCard));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows)
                rows.push_back(row->Caption);
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        SimulationRunning = false;
        EXPECT_EQ(rows, c.Rows);
    }
}

TEST_F(DeviceFieldsTest, TheBasesPageHandsItsFieldsOverOnOkOnly)
{
    // The dialog makes the same edits in both cases: 8, 6, 5 and the first choice. After Cancel
    // the card must hold 2, 3, 4 and true again, including Extra, which is not in the field list.
    const struct {
        const char* Name;
        bool Ok;
        bool Analog;   // of a card that is analogue
        Integer Count, Mode, Extra;
    } cases[] = {
        {"OK", true, false, 8, 6, 5},
        {"Cancel", false, true, 2, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* card = new TPageCard;
        card->Count = 2;
        card->Mode = 3;
        card->Extra = 4;
        card->Analog = true;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const AnsiString caption : {"Anzahl", "Modus", "Extra"})
                ASSERT_NE(SpinOf(dlg, caption), nullptr) << caption;
            SpinOf(dlg, "Anzahl")->Spin->SetValue(8);
            SpinOf(dlg, "Modus")->Spin->SetValue(6);
            SpinOf(dlg, "Extra")->Spin->SetValue(5);
            TComboPropEditor* input = nullptr;
            for (const auto& row : dlg.Props->Rows)
                if (row->Caption == "Eingang")
                    input = dynamic_cast<TComboPropEditor*>(row->Editor);
            ASSERT_NE(input, nullptr);
            // A Boolean shown as a choice uses its two values as positions: true is entry 1.
            // Choosing entry 0 therefore hands over false.
            EXPECT_EQ(input->Combo->currentIndex(), 1);
            input->Combo->setCurrentIndex(0);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        EXPECT_EQ((std::array{card->Count, card->Mode, card->Extra}), (std::array{c.Count, c.Mode, c.Extra}));
        EXPECT_EQ(card->Analog, c.Analog);
    }
}

// ---- Rows in an order of their own, headings among them, and rows by model.

class TModelCard : public TIOInterface {
    ZK_CLASS(TModelCard, TIOInterface)

public:
    Integer Model = 0;   // 0 small, 1 large, 2 without a range
    Integer Range = 0;
    Integer Address = 0;
    Integer Input = 0;

    std::span<const TDeviceField> Fields() const override;
};

const std::vector<AnsiString>& InputsByModel(const TIOPort& device)
{
    // Both lists are static because a reference is returned. Only model 0 gets the short list;
    // models 1 and 2 share the one with four entries.
    static const std::vector<AnsiString> small = {"A", "B"}, large = {"A", "B", "C", "D"};
    return static_cast<const TModelCard&>(device).Model == 0 ? small : large;
}

// Range comes first in the record but last among the field rows: its RowOrder of 1 puts it after
// the rows that name none. The heading has no value behind it and is only a row. Its place in the
// list puts it above Address.
const TDeviceField ModelFields[] = {
    {.Access = FieldOf<TModelCard, &TModelCard::Range>,
     .Caption = {"Bereich", "Range", "Plage"},
     .Min = 0,
     .Max = 99,
     .RowOrder = 1,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         // Adjusts the row for the model, while the list itself is constant and keeps 0..99 for
         // the record. Model 0 narrows the row to 9; model 1 matches neither case and keeps 99.
         switch (static_cast<const TModelCard&>(device).Model) {
         case 0: row.Max = 9; break;
         // Removing the first caption drops the row in other languages too: the test shows the
         // sheet in English, where "Range" would still be there as the second caption.
         case 2: row.Caption[0] = nullptr; break;
         }
     }},
    {.Place = TFieldPlace::Heading, .Caption = {"Karte", "Card", "Carte"}},
    {.Access = FieldOf<TModelCard, &TModelCard::Address>, .Caption = {"Adresse", "Address", "Adresse"}, .Max = 7},
    {.Access = FieldOf<TModelCard, &TModelCard::Input>, .Caption = {"Eingang", "Input", "Entrée"_ansi}, .Choices = InputsByModel},
};

std::span<const TDeviceField> TModelCard::Fields() const
{
    return ModelFields;
}

TEST_F(DeviceFieldsTest, RowsGoByTheirOrderWithHeadingsAndTheModelsLimitsWhileTheRecordKeepsItsOwn)
{
    // Input offers two entries for model 0 and four for the others. Model 2 loses the Range row,
    // and the remaining rows keep their order.
    const struct {
        Integer Model;
        std::vector<AnsiString> Rows;
        Integer RangeMax;   // of the spin; -1: no such row
        int Inputs;
    } cases[] = {
        {0, {"Card", "Address", "Input", "Range", "Configurable at run-time"}, 9, 2},
        {1, {"Card", "Address", "Input", "Range", "Configurable at run-time"}, 99, 4},
        {2, {"Card", "Address", "Input", "Configurable at run-time"}, -1, 4},
    };
    LanguageIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model);
        auto* card = new TModelCard;
        card->Model = c.Model;
        card->Range = 5;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            std::vector<AnsiString> rows;
            // These start values stay if the sheet has no such row, which is what the third case
            // expects for the range.
            Integer rangeMax = -1;
            int inputs = 0;
            for (const auto& row : dlg.Props->Rows) {
                rows.push_back(row->Caption);
                if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor); spin && row->Caption == "Range")
                    rangeMax = spin->Spin->MaxValue();
                if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor); combo && row->Caption == "Input")
                    inputs = combo->Combo->count();
            }
            EXPECT_EQ(rows, c.Rows);
            EXPECT_EQ(rangeMax, c.RangeMax);
            EXPECT_EQ(inputs, c.Inputs);
            // Ends with OK, not Cancel, so that an unchanged range shows that handing over kept it
            // and not that the snapshot was restored.
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        hardware->EditProperties();
        // The model's narrower row left the stored range as it was.
        EXPECT_EQ(card->Range, 5);
    }
}

// ---- A base's rows before the family's, a number typed as text, a choice
// among what is found now, and a row that acts while the sheet is open.

class TBasedCard : public TIOInterface {
    ZK_CLASS(TBasedCard, TIOInterface)

public:
    Integer Line = 0;     // the base's value
    Integer Model = 0;
    Integer Number = 0;   // typed
    Integer Board = 0;    // among the boards found now
    Integer Count = 1;
    // ChoiceTexts has three entries, so 7 fits no choice, though it lies within the field's 0..9.
    Integer Kind = 7;     // beyond its choices
    // Belongs to the card and is lost with it. CountReports stands outside so that a report can be
    // noticed even after the card is gone.
    std::vector<Integer> CountsSeen;   // what the count row told while the sheet was open

    std::span<const TDeviceField> BaseFields() const override;
    std::span<const TDeviceField> Fields() const override;
};

const std::vector<AnsiString>& BoardsFound(const TIOPort&)
{
    // The position is the stored value, so 0 is "Kein". A stored 5 lies beyond the list but within
    // the field's 0..127.
    static const std::vector<AnsiString> boards = {"Kein", "Board #1", "Board #2"};
    return boards;
}

// Placed in the base's record, and handed out by BaseFields() instead of Fields(). Its row comes
// before the family's rows unless one of those asks to go first.
const TDeviceField BasedBaseFields[] = {
    {.Access = FieldOf<TBasedCard, &TBasedCard::Line>, .Place = TFieldPlace::InBaseRecord, .Caption = {"Linie"},
     .Min = 0, .Max = 9},
};

// Positions in BasedFields, used to name a field to FieldEditor. They must follow the list's
// order: a field put in front of Board without an entry here would make BoardField point at the
// wrong one.
enum BasedField : std::size_t { ModelField, NumberField, BoardField, CountField };

// Every report the count row's hook took, of any card (a freed one's included).
int CountReports = 0;

// Model's RowOrder of -1 puts it even before the base's row, and RowsAfterSheet puts Kind behind
// the base's last row. Number is typed as text and converted by FromText. Its 12 characters hold
// the longest 32-bit number, whose ten digits and sign take 11, but also texts too large to
// convert.
const TDeviceField BasedFields[] = {
    {.Access = FieldOf<TBasedCard, &TBasedCard::Model>, .Caption = {"Modell"}, .Min = 0, .Max = 3, .RowOrder = -1},
    {.Access = FieldOf<TBasedCard, &TBasedCard::Number>, .Caption = {"Nummer"}, .Min = AnyInteger[0],
     .Max = AnyInteger[1], .MaxLength = 12, .FromText = DecimalFromText},
    {.Access = FieldOf<TBasedCard, &TBasedCard::Board>, .Caption = {"Karte"}, .Min = 0, .Max = 127,
     .Choices = BoardsFound, .OutsideShowsFirst = true},
    {.Access = FieldOf<TBasedCard, &TBasedCard::Count>, .Caption = {"Anzahl"}, .Min = 1, .Max = 8,
     .Changed = [](TIOPort& device, Integer count) {
         // Counted before the device is touched, so that the count does not depend on the card the
         // hook was given.
         ++CountReports;
         auto& card = static_cast<TBasedCard&>(device);
         card.CountsSeen.push_back(count);
         // One board takes at most four channels.
         if (TPropEditor* board = card.FieldEditor(BasedFields[BoardField]))
             board->SetRowEnabled(count <= 4);
     }},
    {.Access = FieldOf<TBasedCard, &TBasedCard::Kind>, .Caption = {"Art"}, .Min = 0, .Max = 9, .Outside = TOutside::Keep,
     .Choices = ChoiceTexts, .RowOrder = RowsAfterSheet},
};

std::span<const TDeviceField> TBasedCard::BaseFields() const
{
    return BasedBaseFields;
}

std::span<const TDeviceField> TBasedCard::Fields() const
{
    return BasedFields;
}

// Does what SpinOf does, for any kind of editor: null if the caption is missing or its row is of
// another kind.
template <class Editor>
Editor* RowEditor(TDefault_Dlg& dlg, const AnsiString& caption)
{
    for (const auto& row : dlg.Props->Rows)
        if (row->Caption == caption)
            return dynamic_cast<Editor*>(row->Editor);
    return nullptr;
}

TEST_F(DeviceFieldsTest, TheBasesRowsComeFirstUnlessAFamilyRowGoesBeforeAndRowsActWhileTheSheetIsOpen)
{
    auto* card = new TBasedCard;
    card->Board = 5;   // a board no longer found
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        std::vector<AnsiString> rows;
        for (const auto& row : dlg.Props->Rows)
            rows.push_back(row->Caption);
        // "Modell" comes before the base's "Linie" because of its negative order, the unmarked
        // rows follow in list order, and "Art" stands after the base's closing row.
        EXPECT_EQ(rows, (std::vector<AnsiString>{"Modell", "Linie", "Nummer", "Karte", "Anzahl",
                                                 "Zur Laufzeit einstellbar", "Art"}));
        auto* board = RowEditor<TComboPropEditor>(dlg, "Karte");
        auto* count = RowEditor<TSpinPropEditor>(dlg, "Anzahl");
        ASSERT_TRUE(board && count);
        // 5 is no entry of the three boards, and OutsideShowsFirst makes the row show the first
        // entry instead. That is display only, as the stored value checked at the end shows.
        EXPECT_EQ(board->Combo->currentIndex(), 0);
        // Building the sheet and filling the count row must not set off its hook.
        EXPECT_TRUE(card->CountsSeen.empty());
        // 6 is above the four channels of one board, so the hook disables the board row; 3 enables
        // it again. The hook runs within SetValue, so the effect can be checked on the next line.
        count->Spin->SetValue(6);
        EXPECT_FALSE(board->PropPanel->isEnabled());
        count->Spin->SetValue(3);
        EXPECT_TRUE(board->PropPanel->isEnabled());
        EXPECT_EQ(card->Count, 1);   // handed over on OK only
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    // Exactly the two changes were reported; handing the rows over on OK adds no third one.
    EXPECT_EQ(card->CountsSeen, (std::vector<Integer>{6, 3}));
    EXPECT_EQ(card->Count, 3);
    // The board not found now, shown as none and left so, stays chosen; the
    // kind that showed no choice is kept.
    EXPECT_EQ(card->Board, 5);
    EXPECT_EQ(card->Kind, 7);
}

// A row's hook acts only while the sheet that made the row is open and its
// page and device exist: a control that reports afterwards calls nothing.
TEST_F(DeviceFieldsTest, ARowsHookIsSilentOnceItsSheetPageOrDeviceIsGone)
{
    // The three things a row's hook depends on, each taken away while the others remain, as far as
    // they can.
    enum class TGone { Sheet, Device, Page };
    for (const TGone gone : {TGone::Sheet, TGone::Device, TGone::Page}) {
        SCOPED_TRACE(int(gone));
        // Card and dialog are held separately, without a hardware holder or EditProperties, so
        // that the test can end either one first.
        auto card = std::make_unique<TBasedCard>();
        auto dialog = std::make_unique<TDefault_Dlg>();
        card->KonfigDialog = dialog.get();
        card->BuildKonfigPage();
        // A QPointer turns null when the editor is destroyed. A plain pointer would dangle in the
        // page case and make the check further down meaningless.
        QPointer<TSpinPropEditor> count = card->FieldEditor<TSpinPropEditor>(BasedFields[CountField]);
        ASSERT_TRUE(count);
        // Shows that the hook works while all is in place; without this the silence afterwards
        // would prove nothing.
        count->Spin->SetValue(2);
        ASSERT_EQ(card->CountsSeen, (std::vector<Integer>{2}));
        CountReports = 0;
        switch (gone) {
        case TGone::Sheet:
            // Ends the sheet as Cancel does, while dialog and editor still exist. The control can
            // still report, but must no longer reach the card.
            card->restoreKonfigData();
            break;
        case TGone::Device:
            // The dialog outlives the card here, so an editor still on it could call a hook with a
            // device that is gone.
            card.reset();
            break;
        case TGone::Page:
            // The card's pointer is cleared before the dialog goes, so that the card never holds
            // the address of a freed dialog.
            card->KonfigDialog = nullptr;
            dialog.reset();
            // The page's rows are not handed out once freed.
            EXPECT_EQ(card->FieldEditor(BasedFields[BoardField]), nullptr);
            break;
        }
        if (count)
            count->Spin->SetValue(5);
        EXPECT_EQ(CountReports, 0);
        if (card) {
            EXPECT_EQ(card->CountsSeen, (std::vector<Integer>{2}));
            // Closes the settings before the card is destroyed. In the sheet case this is the
            // second call, so restoring twice has to be possible.
            card->restoreKonfigData();
            card->KonfigDialog = nullptr;
        }
    }
}

// A row is asked for as its own editor, and rows are placed before a field
// of the lists only: anything else is a fault, not a misplaced row.
TEST_F(DeviceFieldsTest, AFieldsRowIsItsOwnEditorAndRowsArePlacedBeforeAFieldOfTheListsOnly)
{
    TBasedCard card;
    TDefault_Dlg dialog;
    card.KonfigDialog = &dialog;
    card.BuildKonfigPage();
    EXPECT_NE(card.FieldEditor<TComboPropEditor>(BasedFields[BoardField]), nullptr);
    // The board's row exists but is a combo box. Asking for it as a spin throws, whereas a row
    // that is not there gives null, as the page case above shows.
    EXPECT_THROW(card.FieldEditor<TSpinPropEditor>(BasedFields[BoardField]), std::logic_error);
    // The dialog is destroyed before the card, since it was declared after it, so the card lets go
    // of it first.
    card.restoreKonfigData();
    card.KonfigDialog = nullptr;

    TFieldRows rows;
    // PageModeField belongs to another class's list and is in neither of the two given here, so
    // there is no place to stop at.
    EXPECT_THROW(rows.AddUpTo(card, BasedBaseFields, BasedFields, *dialog.Props, false, &PageModeField),
                 std::logic_error);
}

// A typed number is read at OK: a text that is none is told once, the sheet
// stays open with it marked and the other row as changed; cancelled then,
// the settings are as they were.
TEST_F(DeviceFieldsTest, ATypedNumberIsReadAtOkAndATextThatIsNoneKeepsTheSheetOpen)
{
    // Blanks around the number are accepted, so " -7 " gives -7. An empty text is no number and
    // does not count as 0. "99999999999" consists of digits but is beyond a 32-bit integer, and is
    // refused like "x1".
    const struct {
        const char* Typed;
        bool Taken;
        Integer Number;   // of a card holding 5
    } cases[] = {
        {"12", true, 12},
        {" -7 ", true, -7},
        {"5", true, 5},
        {"x1", false, 5},
        {"", false, 5},
        {"99999999999", false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        auto* card = new TBasedCard;
        card->Number = 5;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        std::optional<AnsiString> told;
        // Stands in for the person at the message box: it notes the text and answers OK. A second
        // message for the same mistake fails the check.
        TModalHook person([&](const TModalRequest& request) {
            EXPECT_FALSE(told) << "told twice";
            told = request.Text;
            return TModalAnswer::Button(IDOK);
        });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            auto* number = RowEditor<TEditPropEditor>(dlg, "Nummer");
            auto* line = RowEditor<TSpinPropEditor>(dlg, "Linie");
            ASSERT_TRUE(number && line);
            EXPECT_EQ(number->Edit->text(), "5");
            number->Edit->setText(c.Typed);
            line->Spin->SetValue(4);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            // The click is handled at once, so visibility tells the outcome: closed when the
            // number was taken, still open when it was refused.
            EXPECT_EQ(dlg.isVisible(), !c.Taken);
            if (!c.Taken) {
                EXPECT_EQ(number->Edit->text(), c.Typed);
                EXPECT_EQ(dlg.focusWidget(), number->Edit);
                EXPECT_EQ(line->Spin->Value(), 4);
            }
        }});
        // After a refused text the action ends with the sheet still open, and the dialog then
        // counts as cancelled.
        EXPECT_EQ(hardware->EditProperties(), c.Taken ? mrOk : mrCancel);
        EXPECT_EQ(card->Number, c.Number);
        // A refused text changes nothing else either.
        EXPECT_EQ(card->Line, c.Taken ? 4 : 0);
        EXPECT_EQ(told.has_value(), !c.Taken);
        if (told) {
            // The message quotes the text as typed. It is in German because the language index is
            // 0 in this test.
            EXPECT_EQ(*told, "'" + AnsiString(c.Typed) + "' ist kein gültiger Integerwert"_ansi);
        }
        EXPECT_FALSE(KonfigSnapshotExists());
    }
}

} // namespace

// ---- A port's own record from a list, with a value kept as one raw byte.

class TRawBytePort : public TIOPort {
    ZK_CLASS(TRawBytePort, TIOPort)

public:
    Byte Code = 0;
    Integer Level = 0;
};

// AsRawByte makes Code take a single byte of the record, while Level is written as an ordinary
// integer, two bytes in the records below. Code's limits still apply to the raw byte.
const TDeviceField RawBytePortFields[] = {
    {.Access = AsRawByte(FieldOf<TRawBytePort, &TRawBytePort::Code>), .Min = 1, .Max = 200},
    {.Access = FieldOf<TRawBytePort, &TRawBytePort::Level>, .Min = 0, .Max = 9},
};

TEST_F(DeviceFieldsTest, APortsListKeepsARawByteAsOneByteAndRefusesItOutsideItsLimits)
{
    // The first byte is Code by itself and the other two are Level with the value 5. 0xC8 is 200,
    // the highest allowed; 0xC9 is 201 and is refused. In the last case Code would be valid at 16,
    // but Level is missing, so Code too must keep its 7.
    const struct {
        const char* Name;
        std::vector<Byte> Bytes;   // the fields' part of the record
        bool Refused;
        Byte Code;                 // read into a port holding 7
    } cases[] = {
        {"the lowest", {0x01, 0x02, 0x05}, false, 1},
        {"the highest", {0xC8, 0x02, 0x05}, false, 200},
        {"above the limits", {0xC9, 0x02, 0x05}, true, 7},
        {"zero", {0x00, 0x02, 0x05}, true, 7},
        {"cut after the byte", {0x10}, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRawBytePort port;
        port.Code = 7;
        TMemoryStream stream(c.Bytes);
        TReader r(stream);
        if (c.Refused) {
            EXPECT_THROW(ReadFields(port, RawBytePortFields, TFieldPlace::AfterDevice, r), EReadError);
            // Level still has its default, so neither field was taken, whichever of them caused
            // the refusal.
            EXPECT_EQ(port.Level, 0);
        } else {
            ReadFields(port, RawBytePortFields, TFieldPlace::AfterDevice, r);
            EXPECT_EQ(port.Level, 5);
        }
        EXPECT_EQ(port.Code, c.Code);
        if (c.Refused)
            continue;
        TMemoryStream written;
        {
            TWriter w(written);
            WriteFields(port, RawBytePortFields, TFieldPlace::AfterDevice, w);
        }
        // Writing the port again must give the same bytes, which also shows that Code is written
        // as one byte and not as an integer.
        EXPECT_EQ(written.Bytes(), c.Bytes);
    }
}

// ---- Texts edited in a dialog of their own (a delimiter, a frame of two
// texts) and a number format.

namespace {

class TLineCard : public TIOInterface {
    ZK_CLASS(TLineCard, TIOInterface)

public:
    AnsiString Delimiter = "13";
    AnsiString Prefix = "2";
    AnsiString Suffix = "3";
    TFormat Format;

    std::span<const TDeviceField> Fields() const override;
};

// The frame row edits two values: its own field is the prefix, and FrameSuffix names the other.
// Suffix still needs its own entry to be in the record, and has no caption so that it gets no
// second row. Format stands last, and the test of its record relies on that.
const TDeviceField LineFields[] = {
    {.Access = FieldOf<TLineCard, &TLineCard::Delimiter>, .Caption = {"Trennzeichen"}, .TextRow = TTextRow::Sync},
    {.Access = FieldOf<TLineCard, &TLineCard::Prefix>,
     .Caption = {"Rahmen"},
     .TextRow = TTextRow::Frame,
     .FrameSuffix = FieldOf<TLineCard, &TLineCard::Suffix>},
    {.Access = FieldOf<TLineCard, &TLineCard::Suffix>},
    {.Access = FieldOf<TLineCard, &TLineCard::Format>, .Caption = {"Format"}},
};

std::span<const TDeviceField> TLineCard::Fields() const
{
    return LineFields;
}

// Holds only part of the format, its prefix and plus sign; a test that cares about the digits or
// the suffix has to check them separately.
struct TLine {
    AnsiString Delimiter, Prefix, Suffix, FormatPrefix;
    bool PlusSign = false;
    bool operator==(const TLine&) const = default;
};

TLine LineOf(const TLineCard& card)
{
    return {card.Delimiter, card.Prefix, card.Suffix, card.Format.Prefix, card.Format.PlusSign};
}

std::vector<Byte> LineBytes(const TLineCard& card)
{
    TMemoryStream stream;
    {
        TWriter w(stream);
        WriteFields(card, LineFields, TFieldPlace::AfterDevice, w);
    }
    return stream.Bytes();
}

} // namespace

TEST_F(DeviceFieldsTest, AFormatKeepsItsOwnRecordAmongTheFieldsAndACutOneChangesNothing)
{
    TLineCard written;
    written.Delimiter = "10";
    written.Prefix = "$02";
    written.Suffix = "";
    written.Format.Prefix = "U=";
    written.Format.Suffix = " V";
    written.Format.PlusSign = true;
    written.Format.Digits = 7;
    const std::vector<Byte> bytes = LineBytes(written);
    // The format's record is its own: what it writes by itself ends the fields'.
    TMemoryStream own;
    {
        TWriter w(own);
        written.Format.WriteData(w);
    }
    // Must hold before the next line steps back from the end by the size of the format's record.
    // It also shows that the other fields are in front of it.
    ASSERT_GT(bytes.size(), own.Bytes().size());
    EXPECT_TRUE(std::equal(own.Bytes().begin(), own.Bytes().end(), bytes.end() - own.Bytes().size()));

    const struct {
        const char* Name;
        // The format is last in the list, so leaving off 3 bytes cuts into its record while the
        // three texts before it stay whole.
        std::size_t Cut;   // bytes left off the end
        bool Refused;
    } cases[] = {
        {"the whole record", 0, false},
        {"cut within the format", 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TLineCard read;
        const TLine start = LineOf(read);
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end() - std::ptrdiff_t(c.Cut)));
        TReader r(stream);
        if (c.Refused) {
            EXPECT_THROW(ReadFields(read, LineFields, TFieldPlace::AfterDevice, r), EReadError);
            // The delimiter, prefix and suffix could be read in full from the cut record, yet they
            // too must be unchanged.
            EXPECT_EQ(LineOf(read), start);
        } else {
            ReadFields(read, LineFields, TFieldPlace::AfterDevice, r);
            EXPECT_EQ(LineOf(read), LineOf(written));
            // Checked separately because TLine does not include the digits or the format's suffix.
            EXPECT_EQ(read.Format.Digits, 7);
            EXPECT_EQ(read.Format.Suffix, " V");
        }
    }
}

TEST_F(DeviceFieldsTest, TheDelimiterFrameAndFormatRowsEditCopiesInTheirDialogsThatOkHandsOver)
{
    // Bits, so that a case can combine them. Frame and SuffixOnly open the same dialog and differ
    // in what is typed there.
    enum TEdited : unsigned { Delimiter = 1, Frame = 2, SuffixOnly = 4, Format = 8 };
    const struct {
        const char* Name;
        unsigned Edited;
        bool Ok;
        TLine Taken;   // of a card holding "13", "2", "3", no format prefix
    } cases[] = {
        {"each row edited", Delimiter | Frame | Format, true, {"10", "$02", "$03", "U=", true}},
        {"the frame's suffix only", SuffixOnly, true, {"13", "2", "4", "", false}},
        {"each row edited, then cancelled", Delimiter | Frame | Format, false, {"13", "2", "3", "", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* card = new TLineCard;
        const TLine start = LineOf(*card);
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(card));
        std::vector<AnsiString> labels;
        // One action for each dialog, in the order they open. The first runs on the sheet and
        // opens the others from within, so they must be added in the order of the rows: delimiter,
        // frame, format.
        std::vector<TFormHook::TAction> actions;
        actions.push_back([&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows) {
                // The label is read before the row is edited, so the texts collected are the ones
                // the sheet opened with.
                if (auto* label = dynamic_cast<TLabelPropEditor*>(row->Editor))
                    labels.push_back(row->Caption + ": " + QStringToAnsi(label->ValueLabel->text()));
                const bool edit = (row->Caption == "Trennzeichen" && (c.Edited & Delimiter)) ||
                                  (row->Caption == "Rahmen" && (c.Edited & (Frame | SuffixOnly))) ||
                                  (row->Caption == "Format" && (c.Edited & Format));
                if (edit)
                    row->EditValue();
            }
            // The dialogs wrote into the sheet's copies only.
            EXPECT_EQ(LineOf(*card), start);
            QTest::mouseClick(c.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        });
        if (c.Edited & Delimiter)
            actions.push_back([](TModalForm& form) {
                auto& sync = static_cast<TSync_Dlg&>(form);
                // The dialog must open with the value of the sheet's row, here the card's "13".
                EXPECT_EQ(sync.Definition(), "13");
                sync.SynchronEdit->setText("10");
                QTest::mouseClick(sync.Button2, Qt::LeftButton);
            });
        if (c.Edited & (Frame | SuffixOnly))
            actions.push_back([&c](TModalForm& form) {
                auto& frame = static_cast<TFrame_Dlg&>(form);
                EXPECT_EQ(frame.Prefix(), "2");
                EXPECT_EQ(frame.Suffix(), "3");
                // In the other case the prefix is left alone, which shows that the frame dialog
                // gives "2" back unchanged next to the new suffix "4".
                if (c.Edited & Frame) {
                    frame.PrefixEdit->setText("$02");
                    frame.SuffixEdit->setText("$03");
                } else
                    frame.SuffixEdit->setText("4");
                QTest::mouseClick(frame.Button2, Qt::LeftButton);
            });
        if (c.Edited & Format)
            actions.push_back([](TModalForm& form) {
                auto& format = static_cast<TFormatDlg&>(form);
                format.PrefixEdit->setText("U=");
                format.cbPlus->setChecked(true);
                QTest::mouseClick(format.Button1, Qt::LeftButton);
            });
        TFormHook hook(actions);
        hardware->EditProperties();
        // As many dialogs as actions: no row failed to open its dialog and none opened an extra
        // one.
        EXPECT_EQ(hook.Shown().size(), actions.size());
        EXPECT_EQ(labels, (std::vector<AnsiString>{"Trennzeichen: 13", "Rahmen: 2 // 3",
                                                   "Format: " + FormatKindName(TFormat().Options)}));
        // After OK the card holds what the dialogs returned. After Cancel it holds the start
        // values, although the dialogs themselves were closed with their own buttons before.
        EXPECT_EQ(LineOf(*card), c.Taken);
    }
}

// The trigger: high only above the threshold, rewritten every step, low at
// the start; the threshold's ten bytes in the record; the sheet, whose
// Cancel puts back the threshold as its row printed it.
#include "SheetTest.h"

#include "components/analog/BT_Trigger.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Stream.h"

#include <QLineEdit>

#include <algorithm>

namespace {

class TriggerTest : public TAnalogSheetTest {};

TEST_F(TriggerTest, HighOnlyAboveTheThresholdEveryStep)
{
    auto trigger = Make<TBTTrigger>("TBTTrigger");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->Designator, "TRG");
    EXPECT_EQ(trigger->Inputs[0].Name, "E");
    EXPECT_EQ(trigger->Outputs[0].Name, "A");
    trigger->Schwelle = 2.0L;
    TFeeder feeder;
    const struct {
        Extended E;
        bool A;
    } steps[] = {{1.9L, false}, {2.0L, false}, {2.0000001L, true}, {-5, false}, {1e30L, true}};
    for (const auto& s : steps) {
        feeder.Step(*trigger, {s.E});
        EXPECT_EQ(trigger->Outputs[0].Value == 5, s.A) << static_cast<double>(s.E);
    }
    // Written every step, not only on change.
    trigger->SetOutputValue(0, 1.0L);
    feeder.Step(*trigger, {1e30L});
    EXPECT_EQ(trigger->Outputs[0].Value, 5);
    trigger->ResetForStart();
    EXPECT_EQ(trigger->Outputs[0].Value, 0);
    EXPECT_NE(trigger->GetHintText().find("\r= " + ValueToStr(2.0L)), std::string::npos);
}

TEST_F(TriggerTest, TheThresholdIsTheRecordsLastTenBytes)
{
    auto trigger = Make<TBTTrigger>("TBTTrigger");
    trigger->Schwelle = -1.5L;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        trigger->WriteData(stream, writer);
        writer.FlushBuffer();
    }
    const std::vector<Byte> bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), 10u);
    Byte expected[ExtendedSize];
    ExtendedToBytes(-1.5L, expected);
    EXPECT_TRUE(std::equal(bytes.end() - 10, bytes.end(), expected));
    auto copy = Make<TBTTrigger>("TBTTrigger");
    TMemoryStream in(bytes);
    TReader reader(in);
    copy->ReadData(in, reader, 41);
    EXPECT_EQ(copy->Schwelle, -1.5L);
}

TEST_F(TriggerTest, TheSheetHasTheThresholdRowAndCancelKeepsItsValue)
{
    auto trigger = Make<TBTTrigger>("TBTTrigger");
    Edit(*trigger, true, [](TDefault_Dlg& dlg) { Row<TEditPropEditor>(dlg, 0).Edit->setText("3,25"); });
    EXPECT_EQ(HelpContext, 18415);
    EXPECT_EQ(RowCaptions.value(0), "Schwelle");
    EXPECT_EQ(trigger->Schwelle, 3.25L);
    // Cancel, and OK with the text as shown, keep all its digits.
    trigger->Schwelle = 1.0L / 3;
    Edit(*trigger, false);
    EXPECT_EQ(trigger->Schwelle, 1.0L / 3);
    Edit(*trigger, true);
    EXPECT_EQ(trigger->Schwelle, 1.0L / 3);
    LanguageIndex = 2;
    Edit(*trigger, false);
    EXPECT_EQ(RowCaptions.value(0), "Seuil");
}

} // namespace

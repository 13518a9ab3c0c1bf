// The mean value on the 50 ms tick: the ring filling and then running over
// the last N samples, the interval table as six-byte reals, the record with
// clamped values from a damaged file, and the sheet that restarts averaging.
#include "AnalogClock.h"

#include "components/analog/BT_Mittelwert.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "engine/Language.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

class MeanTest : public AnalogClockTest {
protected:
    // Ticks until the next sample, with E at that value.
    void Sample(TBTMittelwert& block, Extended e)
    {
        feed.Feed(block, {e});
        const Integer before = block.Count;
        for (Integer i = 0; i < 40'000 && block.Count == before; ++i)
            block.TimerTick();
    }
    static std::unique_ptr<TBTMittelwert> Read(const std::vector<Byte>& bytes)
    {
        auto block = Make<TBTMittelwert>("TBTMittelwert");
        TMemoryStream stream(bytes);
        TReader reader(stream);
        block->ReadData(stream, reader, 46);
        return block;
    }
};

TEST_F(MeanTest, TheRingFillsThenRunsOverTheLastNSamples)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    mean->SampleCount = 3;
    mean->IntervalIndex = 3;
    mean->SetInterval(ExtendedToReal48(1.0L));
    feed.Feed(*mean, {7.0L});
    mean->ResetForStart();
    EXPECT_EQ(mean->Outputs[0].Value, 7.0L);   // the input at the reset
    // The first sample comes with the first tick after the reset.
    feed.Feed(*mean, {1.0L});
    mean->TimerTick();
    EXPECT_EQ(mean->Outputs[0].Value, 1.0L);
    // Then every 20 ticks; the output moves only when a sample is taken.
    const Extended inputs[] = {2.0L, 3.0L, 4.0L, 10.0L};
    const Extended means[] = {1.5L, 2.0L, 3.0L, (3.0L + 4.0L + 10.0L) / 3.0L};
    for (std::size_t k = 0; k < std::size(inputs); ++k) {
        feed.Feed(*mean, {inputs[k]});
        for (Integer t = 0; t < 19; ++t)
            mean->TimerTick();
        EXPECT_EQ(mean->Outputs[0].Value, k == 0 ? 1.0L : means[k - 1]);
        mean->TimerTick();
        EXPECT_EQ(mean->Outputs[0].Value, means[k]) << k;
    }
}

TEST_F(MeanTest, AConstantInputStaysItsMean)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    feed.Feed(*mean, {4.0L});
    mean->ResetForStart();
    EXPECT_EQ(mean->Outputs[0].Value, 4.0L);
    for (Integer i = 0; i < 50; ++i) {
        mean->TimerTick();
        EXPECT_EQ(mean->Outputs[0].Value, 4.0L);
    }
}

// Each row: its caption, the six bytes the file holds and the ticks per sample.
TEST_F(MeanTest, TheIntervalTableAsSixByteReals)
{
    const struct {
        const char* Caption;
        TReal48 Bytes;
        Integer Ticks;
    } rows[] = {
        {"0.1 s", {0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c}, 2}, {"0.2 s", {0x7e, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c}, 4},
        {"0.5 s", {0x80, 0, 0, 0, 0, 0}, 10},                {"1 s", {0x81, 0, 0, 0, 0, 0}, 20},
        {"2 s", {0x82, 0, 0, 0, 0, 0}, 40},                  {"5 s", {0x83, 0, 0, 0, 0, 0x20}, 100},
        {"10 s", {0x84, 0, 0, 0, 0, 0x20}, 200},             {"30 s", {0x85, 0, 0, 0, 0, 0x70}, 600},
        {"1 min", {0x86, 0, 0, 0, 0, 0x70}, 1200},           {"2 min", {0x87, 0, 0, 0, 0, 0x70}, 2400},
        {"5 min", {0x89, 0, 0, 0, 0, 0x16}, 6000},           {"10 min", {0x8a, 0, 0, 0, 0, 0x16}, 12000},
        {"20 min", {0x8b, 0, 0, 0, 0, 0x16}, 24000},         {"30 min", {0x8b, 0, 0, 0, 0, 0x61}, 36000},
    };
    for (Integer i = 0; i < MeanIntervalCount; ++i) {
        const auto& row = rows[i];
        EXPECT_STREQ(MeanIntervalTable[static_cast<std::size_t>(i)].Caption, row.Caption);
        EXPECT_EQ(ExtendedToReal48(MeanIntervalTable[static_cast<std::size_t>(i)].Seconds), row.Bytes) << i;
        auto mean = Make<TBTMittelwert>("TBTMittelwert");
        mean->IntervalIndex = i;
        mean->SetInterval(row.Bytes);
        const auto read = Read(Record(*mean));
        EXPECT_EQ(read->IntervalIndex, i);
        EXPECT_EQ(read->Interval, row.Bytes);
        EXPECT_EQ(read->TicksPerSample, row.Ticks) << row.Caption;
        EXPECT_EQ(read->TickCount, row.Ticks - 1);
    }
}

TEST_F(MeanTest, ThirtyMinutesSampleFirstAtTheFirstTickThenEvery36000)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    mean->SetInterval(ExtendedToReal48(1800.0L));
    feed.Feed(*mean, {2.0L});
    mean->ResetForStart();
    mean->TimerTick();
    EXPECT_EQ(mean->Count, 1);
    for (Integer i = 0; i < 35'999; ++i)
        mean->TimerTick();
    EXPECT_EQ(mean->Count, 1);
    mean->TimerTick();
    EXPECT_EQ(mean->Count, 0);   // N = 2: the ring is full and starts over
    EXPECT_FALSE(mean->Filling);
}

// The record: six raw bytes, two raw index bytes, the count. An interval a
// damaged file brings is clamped, an index outside the table kept; a count
// outside the ring's 2 .. 1000 is refused.
TEST_F(MeanTest, TheRecordAndDamagedValues)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    mean->SampleCount = 1000;
    const std::vector<Byte> base = BaseRecord(*mean);
    std::vector<Byte> bytes = Record(*mean);
    EXPECT_EQ(std::vector<Byte>(bytes.begin() + static_cast<std::ptrdiff_t>(base.size()), bytes.end()),
              (std::vector<Byte>{0x7d, 0xcd, 0xcc, 0xcc, 0xcc, 0x4c, 0, 0, 0x03, 0xe8, 0x03}));
    const struct {
        std::vector<Byte> Tail;
        Integer Index, Ticks, Count;
    } cases[] = {
        {{0x81, 0, 0, 0, 0, 0, 13, 0, 0x03, 0xe8, 0x03}, 13, 20, 1000},               // index past the list
        {{0, 0, 0, 0, 0, 0, 13, 0, 0x02, 2}, 13, 1, 2},                               // zero seconds
        {{0xff, 0, 0, 0, 0, 0x7f, 2, 0, 0x02, 5}, 2, 36000, 5},                       // 2^126 seconds
        {{0x81, 0, 0, 0, 0, 0x80, 2, 0, 0x02, 5}, 2, 1, 5},                           // minus one second
    };
    for (const auto& c : cases) {
        std::vector<Byte> record = base;
        record.insert(record.end(), c.Tail.begin(), c.Tail.end());
        const auto read = Read(record);
        EXPECT_EQ(read->IntervalIndex, c.Index);
        EXPECT_EQ(read->TicksPerSample, c.Ticks);
        EXPECT_EQ(read->SampleCount, c.Count);
        read->ResetForStart();
        for (Integer i = 0; i < 3 * c.Ticks * c.Count; ++i)
            read->TimerTick();
        EXPECT_TRUE(std::isfinite(static_cast<double>(read->Outputs[0].Value)));
    }
    for (const std::vector<Byte>& count : {std::vector<Byte>{0x04, 0x40, 0x42, 0x0f, 0x00}, {0x02, 0xff}, {0x02, 1},
                                           {0x03, 0xe9, 0x03}}) {
        std::vector<Byte> record = base;
        record.insert(record.end(), {0x81, 0, 0, 0, 0, 0, 2, 0});
        record.insert(record.end(), count.begin(), count.end());
        EXPECT_THROW(Read(record), EReadError);
    }
    // An interval index outside the table (a damaged file, or a newer table)
    // is kept as stored: the run takes the stored seconds, and the project
    // saves the bytes it was read from.
    for (const Byte high : {Byte(0), Byte(0xff)}) {
        std::vector<Byte> pastTable = base;
        pastTable.insert(pastTable.end(), {0x81, 0, 0, 0, 0, 0, 0xff, high, 0x02, 2});
        const auto read = Read(pastTable);
        EXPECT_EQ(read->TicksPerSample, 20);
        EXPECT_EQ(Record(*read), pastTable);
    }
    // A short record is a read error, not a half-read block.
    std::vector<Byte> shortRecord = base;
    shortRecord.insert(shortRecord.end(), {0x81, 0, 0});
    EXPECT_ANY_THROW(Read(shortRecord));
}

// A stop and a new start: the first tick after the start samples again,
// whatever the ticks counted before the stop.
TEST_F(MeanTest, ARestartSamplesAtTheFirstTick)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    mean->SampleCount = 3;
    mean->IntervalIndex = 3;
    mean->SetInterval(ExtendedToReal48(1.0L));
    feed.Feed(*mean, {5.0L});
    mean->ResetForStart();
    for (Integer i = 0; i < 7; ++i)
        mean->TimerTick();
    mean->SimulationStopped();
    feed.Feed(*mean, {9.0L});
    mean->ResetForStart();
    EXPECT_EQ(mean->Outputs[0].Value, 9.0L);
    feed.Feed(*mean, {3.0L});
    mean->TimerTick();
    EXPECT_EQ(mean->Outputs[0].Value, 3.0L);
    for (Integer i = 0; i < 20; ++i)
        mean->TimerTick();
    EXPECT_EQ(mean->Outputs[0].Value, 3.0L);
}

// A project read and saved again keeps the interval's six bytes as they
// were stored, also where they are no row of the table.
TEST_F(MeanTest, AStoredIntervalIsSavedAsItWasRead)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    const std::vector<Byte> base = BaseRecord(*mean);
    const std::vector<Byte> tails[] = {
        {0x81, 0, 0, 0, 0, 0, 13, 0, 0x02, 5},                 // 1 s beside the row of 30 min
        {0x7f, 0x9a, 0x99, 0x99, 0x99, 0x19, 2, 0, 0x02, 4},   // 0.3 s
        {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 2},                     // zero seconds
        {0x81, 0, 0, 0, 0, 0x80, 3, 0, 0x03, 0xe8, 0x03},      // minus one second
    };
    for (const auto& tail : tails) {
        std::vector<Byte> record = base;
        record.insert(record.end(), tail.begin(), tail.end());
        EXPECT_EQ(Record(*Read(record)), record);
    }
}

// A stored interval off the table samples at its nearest whole number of
// ticks, a half to the even one.
TEST_F(MeanTest, AnIntervalOffTheTableRoundsToWholeTicks)
{
    const struct {
        Extended Seconds;
        Integer Ticks;
    } rows[] = {{0.07L, 1}, {0.08L, 2}, {0.125L, 2}, {0.375L, 8}, {0.96L, 19}, {1.04L, 21}};
    for (const auto& row : rows) {
        auto mean = Make<TBTMittelwert>("TBTMittelwert");
        mean->SetInterval(ExtendedToReal48(row.Seconds));
        const auto read = Read(Record(*mean));
        EXPECT_EQ(read->TicksPerSample, row.Ticks) << static_cast<double>(row.Seconds);
        feed.Feed(*read, {0.0L});
        read->ResetForStart();
        read->TimerTick();   // the first sample
        feed.Feed(*read, {6.0L});
        for (Integer i = 1; i < row.Ticks; ++i)
            read->TimerTick();
        EXPECT_EQ(read->Outputs[0].Value, 0.0L);
        read->TimerTick();
        EXPECT_EQ(read->Outputs[0].Value, 3.0L) << static_cast<double>(row.Seconds);
    }
}

TEST_F(MeanTest, TheSheetRestartsTheAveraging)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    feed.Feed(*mean, {1.0L});
    mean->ResetForStart();
    for (Integer i = 0; i < 5; ++i)
        mean->TimerTick();
    feed.Feed(*mean, {6.0L});
    QStringList captions;
    TFormHook hook({[&](TModalForm& form) {
                        auto& dlg = static_cast<TDefault_Dlg&>(form);
                        EXPECT_EQ(dlg.HelpContext(), 18435);
                        for (const auto& row : dlg.Props->Rows)
                            captions.push_back(row->Editor->NameLabel->text());
                        auto& combo = *dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo;
                        EXPECT_EQ(combo.count(), MeanIntervalCount);
                        combo.setCurrentIndex(13);
                        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
                    },
                    [&](TModalForm& form) {
                        auto& dlg = static_cast<TDefault_Dlg&>(form);
                        dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo->setCurrentIndex(0);
                        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
                    }});
    LanguageIndex = 1;
    EXPECT_EQ(mean->EditProperties(), 1);
    EXPECT_EQ(captions.mid(0, 2), (QStringList{"Sample rate", "Number of samples for mean value"}));
    EXPECT_EQ(mean->IntervalIndex, 13);
    EXPECT_EQ(mean->TicksPerSample, 36000);
    EXPECT_EQ(mean->Count, 0);
    EXPECT_EQ(mean->Outputs[0].Value, 6.0L);
    // Cancel keeps the row but restarts all the same.
    feed.Feed(*mean, {8.0L});
    EXPECT_EQ(mean->EditProperties(), 2);
    EXPECT_EQ(mean->IntervalIndex, 13);
    EXPECT_EQ(mean->Outputs[0].Value, 8.0L);
}

// A stored interval index outside the table shows no row on the sheet: left
// so, by OK or Cancel, the interval and the index stay as stored (never
// another interval nobody chose); a row chosen is taken.
TEST_F(MeanTest, TheSheetLeftWithoutARowKeepsAnIntervalOutsideTheTable)
{
    auto mean = Make<TBTMittelwert>("TBTMittelwert");
    std::vector<Byte> stored = BaseRecord(*mean);
    stored.insert(stored.end(), {0x81, 0, 0, 0, 0, 0, 20, 0, 0x02, 2});   // 1 s, index 20
    mean = Read(stored);
    const auto close = [&](bool ok, Integer choose) {
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            auto& combo = *dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo;
            EXPECT_EQ(combo.currentIndex(), -1);
            if (choose >= 0)
                combo.setCurrentIndex(choose);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        mean->EditProperties();
    };
    for (const bool ok : {false, true}) {
        close(ok, -1);
        EXPECT_EQ(mean->IntervalIndex, 20);
        EXPECT_EQ(mean->TicksPerSample, 20);
        EXPECT_EQ(Record(*mean), stored);
    }
    close(true, 2);
    EXPECT_EQ(mean->IntervalIndex, 2);
    EXPECT_EQ(mean->TicksPerSample, 10);
}

TEST_F(MeanTest, DesignatorByLanguage)
{
    const char* expected[] = {"MW", "MV", "VM"};
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        EXPECT_EQ(Make<TBTMittelwert>("TBTMittelwert")->Designator, expected[language]);
    }
    EXPECT_TRUE(Make<TBTMittelwert>("TBTMittelwert")->NeedsTimerTick);
}

} // namespace

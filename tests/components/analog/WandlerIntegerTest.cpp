// The converters and the integer components: codes and ranges, hints, the
// 32-bit word of a value, format conversions, bytes and bits.
#include "AnalogTestSupport.h"

#include "components/analog/AnalogMath.h"
#include "components/analog/BT_Integer.h"
#include "components/analog/BT_Wandler.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

class WandlerInteger : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnalogClasses(); }
    // Tests may change global state, so it is put back after each one.
    void TearDown() override { ResetGlobals(); }

    // The A/D converter's code: output named "D" + k is bit k.
    static Integer Code(const TBTADC& adc)
    {
        Integer code = 0;
        for (Integer i = 0; i < adc.OutputCount; ++i) {
            // The bit comes from the pin's name and not from its index, since the pins run from
            // the highest bit down: "D7" at index 0 sets 1 << 7, which is 128.
            const AnsiString name = adc.Outputs[i].Name;
            // Only exactly 5 counts as high, so an output at another level would show up as a
            // missing bit.
            if (adc.Outputs[i].Value == 5.0L)
                code |= 1 << std::stoi(name.substr(1));
        }
        return code;
    }

    TFeeder feed;
};

TEST_F(WandlerInteger, TheAdConverterCodesItsRange)
{
    auto adc = Make<TBTADC>("TBTADC");
    adc->ResetForStart();
    struct TCase {
        Extended In;
        Integer Code;
    };
    // The untouched converter spans 0 to 5 with eight bits, so one code step is 5/255. Inputs of
    // -1 and 7 lie outside and stop at codes 0 and 255, and NaN must give 0 instead of an
    // arbitrary code.
    for (const TCase& c : {TCase{5, 255}, TCase{2.5L, 128}, TCase{-1, 0}, TCase{7, 255}, TCase{0, 0},
                           TCase{5.0L / 255, 1}, TCase{NaN, 0}}) {
        feed.Step(*adc, {c.In});
        EXPECT_EQ(Code(*adc), c.Code) << c.In;
    }
    // 2.5 gives 127.5, rounded to the even 128: only D7 high, the output on the bottom.
    feed.Step(*adc, {2.5L});
    EXPECT_EQ(adc->Outputs[0].Name, "D7");
    EXPECT_EQ(adc->Outputs[0].Value, 5.0L);

    // A range turned round gives the code of its maximum; a range of no width 0.
    adc->RangeMin = 5;
    adc->RangeMax = 0;
    adc->ResetForStart();
    feed.Step(*adc, {3});
    EXPECT_EQ(Code(*adc), 255);
    adc->RangeMin = adc->RangeMax = 2;
    adc->ResetForStart();
    feed.Step(*adc, {3});
    EXPECT_EQ(Code(*adc), 0);
}

TEST_F(WandlerInteger, TheDaConverterScalesItsCode)
{
    auto dac = Make<TBTDAC>("TBTDAC");
    dac->ResetForStart();
    feed.Step(*dac, {5, 5, 5, 5, 5, 5, 5, 5});
    EXPECT_EQ(dac->Outputs[0].Value, 5.0L);
    // The inputs run from the lowest bit up, opposite to the A/D converter's outputs. The last of
    // eight is therefore bit 7, and its code 128 gives 128 * 5/255, about 2.51.
    feed.Step(*dac, {0, 0, 0, 0, 0, 0, 0, 5});
    EXPECT_EQ(dac->Outputs[0].Value, 128 * (5.0L / 255));
    dac->RangeMin = -10;
    dac->RangeMax = 10;
    dac->SetInputCount(2);
    dac->ResetForStart();
    // Code 0 must give the lower end of the range, here -10, whatever the number of inputs.
    feed.Step(*dac, {0, 0});
    EXPECT_EQ(dac->Outputs[0].Value, -10);
}

TEST_F(WandlerInteger, ConverterHintsAndRecords)
{
    auto adc = Make<TBTADC>("TBTADC");
    adc->SetOutputCount(2);
    EXPECT_EQ(adc->Outputs[0].Name, "D1");
    EXPECT_EQ(adc->Outputs[1].Name, "D0");
    adc->RangeMin = -2.5L;
    adc->RangeMax = 1e300L;
    const AnsiString hint = adc->GetHintText();
    EXPECT_NE(hint.find(ValueToStr(-2.5L) + " ... " + ValueToStr(1e300L)), AnsiString::npos);
    // The hint's last line shows the codes in hex. Two outputs reach binary 11, hence 0003h; the
    // eight inputs of the D/A converter below reach 00FFh.
    EXPECT_EQ(hint.substr(hint.rfind('\r') + 1), "0000h ... 0003h");
    EXPECT_EQ(Make<TBTDAC>("TBTDAC")->GetHintText().substr(Make<TBTDAC>("TBTDAC")->GetHintText().rfind('\r') + 1),
              "0000h ... 00FFh");

    TMemoryStream stream;
    {
        // The writer ends with this scope, before the stream's bytes are examined.
        TWriter writer(stream);
        adc->WriteData(stream, writer);
    }
    // Two raw 80-bit values close the record.
    EXPECT_EQ(stream.Bytes().back(), 0x43);   // high byte of 1e300's exponent
    stream.SetPosition(0);
    auto read = Make<TBTADC>("TBTADC");
    {
        TReader reader(stream);
        read->ReadData(stream, reader, 46);
    }
    EXPECT_EQ(read->RangeMin, -2.5L);
    EXPECT_EQ(read->RangeMax, 1e300L);
    // The new converter starts with eight outputs, so the 2 must have come from the record.
    EXPECT_EQ(read->OutputCount, 2);
}

TEST_F(WandlerInteger, TheWordOfAValue)
{
    struct TCase {
        Extended V;
        Cardinal W;
    };
    // Values are rounded first, with halves going to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4. Negative numbers keep their two's complement bits, so -1 becomes 4294967295. Beyond the
    // range the result stops at -2^31, whose bits read 2147483648, or at 2^32 - 1.
    for (const TCase& c : {TCase{-1, 4294967295u}, TCase{2.5L, 2}, TCase{3.5L, 4}, TCase{-0.4L, 0},
                           TCase{-1e12L, 2147483648u}, TCase{1e12L, 4294967295u}, TCase{NaN, 0},
                           TCase{-0.5L, 0}, TCase{4294967295.4L, 4294967295u}})
        EXPECT_EQ(Word32(c.V), c.W) << c.V;
    // NaN gives the lower bound here, whereas Word32 gives 0 for it.
    EXPECT_EQ(SaturatedRound(NaN, -5, 5), -5);
    EXPECT_EQ(SaturatedRound(1e30L, -5, 5), 5);
    EXPECT_EQ(SaturatedRound(2.5L, -5, 5), 2);
}

TEST_F(WandlerInteger, FormatConversions)
{
    struct TCase {
        Integer InBits, InSigned, OutBits, OutSigned;
        Extended In, Out;
    };
    auto conv = Make<TBTIntConv>("TBTIntConv");
    // A value that fits the output's width keeps its bits: 200 read as signed eight bits is 200 -
    // 256 = -56. One that is too wide stops at the limit, as 40000 does at 127. Equal formats pass
    // 3.7 unrounded but still limit 70000 to 65535. Two signed bits span -2 to 1, so 5 becomes 1.
    for (const TCase& c : {TCase{16, 1, 16, 0, -1, 65535}, TCase{16, 0, 16, 1, 65535, -1},
                           TCase{16, 0, 8, 1, 200, -56}, TCase{16, 0, 8, 1, 40000, 127},
                           TCase{16, 1, 8, 0, -1, 255}, TCase{16, 0, 16, 0, 3.7L, 3.7L},
                           TCase{16, 0, 16, 0, 70000, 65535}, TCase{32, 1, 32, 0, -1, 4294967295.0L},
                           TCase{2, 1, 2, 1, 5, 1}}) {
        conv->InputBits = c.InBits;
        conv->InputSigned = c.InSigned;
        conv->OutputBits = c.OutBits;
        conv->OutputSigned = c.OutSigned;
        feed.Step(*conv, {c.In});
        EXPECT_EQ(conv->Outputs[0].Value, c.Out) << c.In << " " << c.InBits << "/" << c.OutBits;
    }
}

TEST_F(WandlerInteger, OperationsBytesAndBits)
{
    auto op = Make<TBTIntOp>("TBTIntOp");
    struct TCase {
        Integer Operation;
        Extended A, B, Out;
    };
    // Operands act as 32-bit words. Operation 0 on -1, with all bits set, and 255 leaves 255;
    // operation 4 on binary 101 and 011 gives 110, which is 6. Operations 2 and 3 turn two zeros
    // into all ones, shown as the positive 4294967295.
    for (const TCase& c : {TCase{2, 0, 0, 4294967295.0L}, TCase{0, -1, 255, 255}, TCase{1, 1, 2, 3},
                           TCase{3, 0, 0, 4294967295.0L}, TCase{4, 5, 3, 6}}) {
        op->Operation = c.Operation;
        feed.Step(*op, {c.A, c.B});
        EXPECT_EQ(op->Outputs[0].Value, c.Out) << c.Operation;
    }

    auto toBytes = Make<TBTIntToBytes>("TBTIntToBytes");
    // 305419896 is 12345678h, and the highest byte comes out first: 12h is 18 and 78h is 120.
    feed.Step(*toBytes, {305419896});
    EXPECT_EQ(toBytes->Outputs[0].Value, 18);
    EXPECT_EQ(toBytes->Outputs[1].Value, 52);
    EXPECT_EQ(toBytes->Outputs[2].Value, 86);
    EXPECT_EQ(toBytes->Outputs[3].Value, 120);
    feed.Step(*toBytes, {-1});
    for (const TBauteilPin& pin : toBytes->Outputs)
        EXPECT_EQ(pin.Value, 255);

    auto fromBytes = Make<TBTIntFromBytes>("TBTIntFromBytes");
    // The inputs take the lowest byte first, so the bytes from above are fed in reverse order to
    // rebuild the same number.
    feed.Step(*fromBytes, {120, 86, 52, 18});
    EXPECT_EQ(fromBytes->Outputs[0].Value, 305419896);
    // Each input contributes only its low eight bits and is not limited to 255: 256 becomes 0, and
    // -1 becomes 255.
    feed.Step(*fromBytes, {256, 0, 0, 0});
    EXPECT_EQ(fromBytes->Outputs[0].Value, 0);
    feed.Step(*fromBytes, {-1, 0, 0, 0});
    EXPECT_EQ(fromBytes->Outputs[0].Value, 255);

    auto bit = Make<TBTIntBit>("TBTIntBit");
    bit->BitNumber = 31;
    feed.Step(*bit, {5});
    // Bit 31 must come out as the positive 2^31, not as a negative signed number.
    EXPECT_EQ(bit->Outputs[0].Value, 2147483648.0L);
    feed.Step(*bit, {0});
    EXPECT_EQ(bit->Outputs[0].Value, 0);

    auto check = Make<TBTIntCheckBit>("TBTIntCheckBit");
    // The value is rounded before its bit is tested: 2.5 becomes 2, binary 10, so bit 0 is low and
    // bit 1 high, while 3.5 becomes 4 and sets bit 2.
    for (const auto& [value, bitNumber, high] : {std::tuple{2.5L, 0, false}, std::tuple{2.5L, 1, true},
                                                 std::tuple{3.5L, 2, true}, std::tuple{-1.0L, 31, true}}) {
        check->BitNumber = bitNumber;
        feed.Step(*check, {value});
        EXPECT_EQ(check->Outputs[0].Value, high ? 5.0L : 0.0L) << value << " bit " << bitNumber;
    }

    // The pointers have different types, so the list's element type has to be spelled out. The
    // operation and byte blocks still hold 6 and 255 from their last steps, which the reset must
    // clear.
    for (TIOBauteil* component : std::initializer_list<TIOBauteil*>{op.get(), toBytes.get(), bit.get()}) {
        component->ResetForStart();
        for (const TBauteilPin& pin : component->Outputs)
            EXPECT_EQ(pin.Value, 0.0L);
    }
}

// A format, operation or bit outside the rows' lists (a damaged, hand-edited
// or newer record) is no choice of the user's: the record is refused rather
// than read as the nearest format, operation or bit.
TEST_F(WandlerInteger, IntegerFieldsOutsideTheirListsAreRefused)
{
    // Each row spoils one field. The conversion's rows give the two widths first and then the two
    // sign flags; 5 and 32 are the first values past the last operation and the last bit.
    const struct {
        const char* Class;
        std::vector<Integer> Fields;
    } cases[] = {
        {"TBTIntConv", {99, 16, 0, 0}}, {"TBTIntConv", {16, 1, 0, 0}}, {"TBTIntConv", {16, 16, 7, 0}},
        {"TBTIntConv", {16, 16, 0, -1}}, {"TBTIntOp", {5}},         {"TBTIntOp", {1000}},
        {"TBTIntOp", {-1}},              {"TBTIntBit", {32}},        {"TBTIntCheckBit", {-7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class + std::string(" ") + std::to_string(c.Fields[0]));
        auto component = Make<TIOBauteil>(c.Class);
        TMemoryStream stream;
        {
            TWriter writer(stream);
            // The qualified call skips the class's own override and writes only the common part,
            // so the bad fields appended next stand where the class expects its own.
            component->TIOBauteil::WriteData(stream, writer);
            for (const Integer field : c.Fields)
                writer.WriteInteger(field);
        }
        stream.SetPosition(0);
        auto read = Make<TIOBauteil>(c.Class);
        TReader reader(stream);
        EXPECT_THROW(read->ReadData(stream, reader, 46), EReadError);
    }
}

} // namespace

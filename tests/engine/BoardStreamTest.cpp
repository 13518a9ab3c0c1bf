// The board part of the object stream: the byte layout of a small board with
// components, a wire, a macro and print settings written to a file, reading
// it back, version gates, and damaged streams.
#include "support/StreamBytes.h"
#include "support/TestBoard.h"

#include "engine/Globals.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

// The print settings as a new board has them.
void DefaultPrintSettings(TStreamBytes& b)
{
    // The order is print origin X and Y, preview offset X and Y, print size, scale, headline,
    // black-and-white flag, one more flag, background flag, printer index, orientation and the
    // number of text lines. The count of 0 ends the block; where there are lines, their strings
    // follow the count, as at the end of GoldenBoard.
    b.Int(0).Int(0).Int(0).Int(0).Int(120).Half().Str("").Bool(true).Bool(true).Bool(false).Int(-1).Int(0).Int(0);
}

// A component record is the class name, a number, X and Y, the counts of input and output pins,
// then two flags plus one for each pin. A macro pin has a single pin and so three flags; the test
// gate with its three pins has five. The caption, values of the class itself and the flag for a
// panel element follow.
void MacroPinRecord(TStreamBytes& b, int y, std::string_view label)
{
    b.Str("TBTPin").Int(0).Int(300).Int(y).Int(1).Int(0).Bool(false).Bool(false).Bool(false);
    b.Str("Pin (Makros)").Str(label).Bool(false);
}

// Source at 20,40; gate at 100,20; a wire 0,120 - 60,120 with a dot at its
// end; a macro without a name at 100,100 holding macro pins I and Q. Print
// settings are written to files only.
TBytes GoldenBoard(bool file = true)
{
    TStreamBytes b;
    // Source, gate, wire and macro make 4. Stubs are neither counted nor written, so reading has
    // to make them again from the pins.
    b.Int(4);
    b.Str("TBTTestSource").Int(0).Int(20).Int(40).Int(0).Int(1).Bool(false).Bool(false).Bool(false);
    b.Str("Testquelle").Bool(false);
    b.Str("TBTTestGate").Int(2).Int(100).Int(20).Int(2).Int(1).Bool(false).Bool(false).Bool(false).Bool(false);
    // The first flag is the last of the gate's five. After the caption come the threshold 7 and
    // the flag saying that no element record follows.
    b.Bool(false).Str("TESTUND").Int(7).Bool(false);
    // After the leading number come the start 0,120 and the end 60,120. The last flag is the dot
    // at the end.
    b.Str("TSegment").Int(0).Int(0).Int(120).Int(60).Int(120).Bool(false).Bool(true);
    b.Str("TMakro").Int(0).Int(100).Int(100).Int(1).Int(1).Bool(false).Bool(false).Bool(false).Bool(false);
    b.Str("Makro").Str("");
    b.Int(-2).Int(0).Bool(false).Int(0).Int(0).Int(200).Int(150).Int(0);   // panel design
    b.Int(2);
    MacroPinRecord(b, 300, "I");
    MacroPinRecord(b, 400, "Q");
    // A macro's inner board is written like a board of its own, so a file holds print settings
    // twice: the defaults here, and those of the outer board at the very end.
    if (file)
        DefaultPrintSettings(b);
    // The macro panel's design block: no decorations, then its settings.
    b.Int(0).Int(0).Int(1).Int(0).Int(0).Raw({0x04, 0xEC, 0xE9, 0xD8, 0x00}).Raw({0x04, 0xEC, 0xE9, 0xD8, 0x00});
    b.Bool(true).Bool(true).Int(0).Bool(false).Bool(false).Int(0).Int(0);
    b.Bool(false);   // the macro has no element of its own
    if (!file)
        return b.Bytes;
    // The values that BuildGoldenBoard sets all differ from those in DefaultPrintSettings, so a
    // setting that is dropped or left at its default changes the bytes.
    b.Int(1).Int(2).Int(3).Int(4).Int(5).Half().Str("H").Bool(false).Bool(true).Bool(true).Int(6).Int(1);
    b.Int(2).Str("a").Str("b");
    return b.Bytes;
}

// Makes with calls to the board what GoldenBoard spells out in bytes, so the two have to be
// changed together. The objects are placed in the order in which their records stand in the
// stream.
void BuildGoldenBoard(TTestBoard& t)
{
    t.Place<TBTTestSource>(20, 40);
    t.Place<TBTTestGate>(100, 20);
    TSegment* wire = t.Board().AddWire(Point(0, 120), Point(60, 120));
    wire->DotAtEnd = true;
    TMakro* macro = t.PlaceMacro(100, 100, 2);
    TPlatine* inner = macro->InnerBoard();
    inner->Objects.FindMacroPin(1)->Label = "I";
    inner->Objects.FindMacroPin(2)->Label = "Q";
    TTestHost::UpdateMacroPins(*macro);
    TPlatine& board = t.Board();
    board.PrintLayout.PrintOriginX = 1;
    board.PrintLayout.PrintOriginY = 2;
    board.PrintLayout.PreviewOffsetX = 3;
    board.PrintLayout.PreviewOffsetY = 4;
    board.PrintLayout.PrintSize = 5;
    board.PrintLayout.PrintHeadline = "H";
    board.PrintLayout.PrintBlackWhiteOption = false;
    board.PrintLayout.PrintBackground = true;
    board.PrintLayout.PrinterIndex = 6;
    board.PrintLayout.PrintOrientation = 1;
    board.PrintLayout.PrintTextLines = {"a", "b"};
}

class BoardStreamTest : public ::testing::Test {
protected:
    void TearDown() override { ResetGlobals(); }

    std::string FileName() const { return dir.filePath("board.prj").toStdString(); }

    // The inner block ends the writer and the stream before the file is opened again for reading.
    // The flush comes first, so that bytes still held by the writer reach the stream.
    TBytes WriteFile(TPlatine& board)
    {
        {
            TFileStream stream(FileName(), TFileMode::fmCreate);
            TWriter writer(stream);
            board.WriteObjects(stream, writer, false);
            writer.FlushBuffer();
        }
        QFile file(QString::fromStdString(FileName()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return TBytes(bytes.begin(), bytes.end());
    }

    // Stores the bytes and reads them as a file of the given version. The inner block closes the
    // QFile, which also flushes it, before the stream opens the same path. A failing ASSERT_TRUE
    // leaves this helper only; the calling test goes on.
    void ReadFile(TPlatine& board, const TBytes& bytes, Byte version)
    {
        {
            QFile file(QString::fromStdString(FileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        }
        TFileStream stream(FileName(), TFileMode::fmOpenRead);
        TReader reader(stream);
        board.ReadObjects(stream, reader, version);
    }

    // The framework makes a new fixture object for each test, so each has its own directory, which
    // is deleted together with the fixture.
    QTemporaryDir dir;
};

TEST_F(BoardStreamTest, GoldenBoardIsWrittenFieldByField)
{
    TTestBoard t;
    BuildGoldenBoard(t);
    EXPECT_EQ(WriteFile(t.Board()), GoldenBoard());
}

// Reading has to rebuild what the records leave out: the stubs, the inner board's parent and name,
// and the outer pins' names, which come from the labels of the macro pins.
TEST_F(BoardStreamTest, GoldenBoardReadsBackWithStubsAndSelection)
{
    TTestBoard t;
    ReadFile(t.Board(), GoldenBoard(), 46);
    TPlatine& board = t.Board();
    EXPECT_EQ(CountOf<TBTTestSource>(board), 1);
    EXPECT_EQ(CountOf<TBTTestGate>(board), 1);
    EXPECT_EQ(CountOf<TMakro>(board), 1);
    EXPECT_EQ(CountOf<TSegment>(board), 1 + 1 + 3 + 2);   // the wire and one stub per pin
    for (const TBauteil* o : board.Objects)
        EXPECT_TRUE(o->IsSelected());
    EXPECT_EQ(board.PrintLayout.PrintTextLines, (std::vector<AnsiString>{"a", "b"}));
    EXPECT_EQ(board.PrintLayout.PrintScale, 0.5);
    EXPECT_TRUE(board.PrintLayout.PrintBackground);

    TMakro* macro = nullptr;
    for (TBauteil* o : board.Objects)
        if (auto* m = dynamic_cast<TMakro*>(o))
            macro = m;
    ASSERT_NE(macro, nullptr);
    TPlatine* inner = macro->InnerBoard();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ParentBoard, &board);
    // The stream holds no board name. This one is put together from the parent's name and the
    // macro's number 1.
    EXPECT_EQ(inner->BoardName(), "MAIN_MCR1");
    EXPECT_EQ(inner->Objects.MacroPinCount(), 2);
    EXPECT_EQ(CountOf<TSegment>(*inner), 2);
    EXPECT_EQ(macro->PinCount, 2);
    EXPECT_EQ(macro->Inputs[0].Name, "I");
    EXPECT_EQ(macro->Outputs[0].Name, "Q");
    EXPECT_EQ(macro->SubDesign->ElementName(), "Makro 1: ");
    EXPECT_EQ(t.Host().RootDesign.ElementCount(), 1);

    // Reading left every object selected. The selection is cleared before the second write, which
    // must give the same bytes again.
    board.Objects.SelectAll(false);
    EXPECT_EQ(WriteFile(board), GoldenBoard());
}

TEST_F(BoardStreamTest, MemoryStreamsCarryNoPrintSettings)
{
    TTestBoard t;
    BuildGoldenBoard(t);
    t.Board().Objects.SelectAll(true);
    const TBytes bytes = t.WriteToMemory();
    EXPECT_EQ(bytes, GoldenBoard(false));
    TTestBoard copy;
    copy.ReadFromMemory(bytes, InMemoryVersion);
    // The source board had 5 here. The stream has no settings to replace those of the new board,
    // so its 120 stays.
    EXPECT_EQ(copy.Board().PrintLayout.PrintSize, 120);
    EXPECT_EQ(copy.WriteToMemory(), bytes);
}

TEST_F(BoardStreamTest, ComponentElementsTravelWithTheirComponents)
{
    TTestBoard t;
    t.Place<TBTTestGate>(100, 100);
    auto* lamp = t.Place<TBTTestLamp>(100, 400);
    TFakeElement* element = t.Host().RootDesign.AddElement(lamp);
    element->SetBounds(30, 40, 10, 10);
    lamp->SetPanelElement(element);
    const TBytes bytes = t.WriteToMemory();

    TStreamBytes lampRecord;
    lampRecord.Str("TBTTestLamp").Int(0).Int(100).Int(400).Int(1).Int(0).Bool(false).Bool(false).Bool(false);
    // The flag true announces an element record, which is just left 30 and top 40. The width and
    // height of 10 are not written.
    lampRecord.Str("Testlampe").Bool(true).Int(30).Int(40);
    // Guards the subtraction from end() below. The lamp was placed last, so its record forms the
    // last bytes of the stream.
    ASSERT_GE(bytes.size(), lampRecord.Bytes.size());
    EXPECT_EQ(TBytes(bytes.end() - lampRecord.Bytes.size(), bytes.end()), lampRecord.Bytes);

    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    ASSERT_EQ(copy.Host().RootDesign.ElementCount(), 1);
    const IFP_Element* read = copy.Host().RootDesign.Element(0);
    EXPECT_EQ(read->ElementName(), "LMP1");
    EXPECT_EQ(read->Left(), 30);
    EXPECT_EQ(read->LinkedComponent()->PanelElement, read);

    // A library file carries no element flags at all.
    t.Board().WritingLibrary = true;
    const TBytes library = t.WriteToMemory();
    // A flag takes one byte, and there is one for the gate and one for the lamp. A small number
    // takes a type byte and a value byte, so left and top make 4.
    EXPECT_EQ(library.size(), bytes.size() - 2 - 4);   // two flags, one element record
    TTestBoard fromLibrary;
    // The reader has to be told that the flags are absent, or it would look for one after each
    // component. The global is switched back right after the read.
    LibraryLoading = true;
    fromLibrary.ReadFromMemory(library);
    LibraryLoading = false;
    EXPECT_EQ(fromLibrary.Host().RootDesign.ElementCount(), 0);
    EXPECT_EQ(CountOf<TBTTestLamp>(fromLibrary.Board()), 1);
}

TEST_F(BoardStreamTest, PrintSettingsOnlyFromVersion40Files)
{
    TStreamBytes b;
    b.Int(1).Str("TSegment").Int(0).Int(0).Int(0).Int(0).Int(40).Bool(false).Bool(false);
    b.Int(9).Int(9).Int(9).Int(9).Int(77).Half().Str("x").Bool(true).Bool(true).Bool(true).Int(0).Int(0).Int(0);
    // The two versions lie on either side of the gate and get the same bytes. At 39 the settings
    // stay unread behind the wire and the size remains 120; at 40 it becomes 77.
    for (Byte version : {Byte{39}, Byte{40}}) {
        TTestBoard t;
        ReadFile(t.Board(), b.Bytes, version);
        EXPECT_EQ(t.Board().PrintLayout.PrintSize, version >= 40 ? 77 : 120);
        EXPECT_EQ(CountOf<TSegment>(t.Board()), 1);
    }
}

// None of the three reads may throw. An empty stream, a type byte without its value and a count of
// 0xF0, which is -16 as a signed byte, each give a board without objects.
TEST_F(BoardStreamTest, TinyStreamsReadAsEmptyBoards)
{
    TTestBoard t;
    t.ReadFromMemory({});
    t.ReadFromMemory({0x02});
    EXPECT_TRUE(t.Board().Objects.empty());
    t.ReadFromMemory({0x02, 0xF0});   // a negative count
    EXPECT_TRUE(t.Board().Objects.empty());
}

// Registered below so that its name is found. The read then has to fail because the object is no
// board object, not because the class is unknown.
class TNotABoardObject : public TPersistent {
    ZK_CLASS(TNotABoardObject, TPersistent)
};

TEST_F(BoardStreamTest, DamagedStreamsRaiseTheStreamError)
{
    RegisterClass(TNotABoardObject::StaticClass());
    auto wire = [](TStreamBytes& b) { b.Str("TSegment").Int(0).Int(0).Int(0).Int(0).Int(40).Bool(false).Bool(false); };
    // Stops just before the pin counts, so that a case can put in its own.
    auto gateHead = [](TStreamBytes& b) { b.Str("TBTTestGate").Int(2).Int(100).Int(20); };
    struct TCase {
        const char* Name;
        TBytes Bytes;
        bool ClassError;
    };
    std::vector<TCase> cases;
    {
        TStreamBytes b;
        b.Str("4");
        cases.push_back({"CountIsAString", b.Bytes, false});
    }
    {
        TStreamBytes b;
        // Two objects are announced. The wire is complete and the second name fails, so the fault
        // comes after one object has been read.
        b.Int(2);
        wire(b);
        b.Str("TBuh");
        cases.push_back({"UnknownClass", b.Bytes, true});
    }
    {
        TStreamBytes b;
        b.Int(1).Str("TNotABoardObject");
        cases.push_back({"NoBoardObject", b.Bytes, false});
    }
    {
        TStreamBytes b;
        // A wire needs five numbers and two flags after its name; here the data ends after two
        // numbers.
        b.Int(1).Str("TSegment").Int(0).Int(0);
        cases.push_back({"ShortRecord", b.Bytes, false});
    }
    {
        TStreamBytes b;
        // 0x04 starts a four-byte number, low byte first. This one announces 2147483647 objects,
        // and a single wire follows.
        b.Raw({0x04, 0xFF, 0xFF, 0xFF, 0x7F});
        wire(b);
        cases.push_back({"HugeObjectCount", b.Bytes, false});
    }
    {
        TStreamBytes b;
        b.Int(1);
        gateHead(b);
        // 0x40000000, or 1073741824, stands where the number of input pins belongs.
        b.Raw({0x04, 0x00, 0x00, 0x00, 0x40}).Int(1);
        cases.push_back({"HugePinCount", b.Bytes, false});
    }
    {
        TStreamBytes b;
        b.Int(1).Str("TBTTestLamp").Int(0).Int(100).Int(20).Int(1).Int(0).Bool(false).Bool(false).Bool(false);
        b.Str("L").Bool(true).Int(5);
        cases.push_back({"ElementRecordCutShort", b.Bytes, false});
    }
    {
        TStreamBytes b;
        b.Int(1).Str("TMakro").Int(0).Int(100).Int(100).Int(1).Int(1).Bool(false).Bool(false).Bool(false);
        b.Bool(false).Str("Makro").Str("M").Int(-2).Int(0).Bool(false).Int(0).Int(0).Int(200).Int(150).Int(0);
        // The inner board announces 2147483647 objects but holds one pin, so the data runs out
        // while the macro is being read.
        b.Raw({0x04, 0xFF, 0xFF, 0xFF, 0x7F});
        MacroPinRecord(b, 300, "I");
        cases.push_back({"MacroInnerBoardCutShort", b.Bytes, false});
    }
    {
        TStreamBytes b;
        // X lies 47 below the largest 32-bit number, so adding a larger offset to it would
        // overflow. The record is complete otherwise, which leaves the coordinate as the cause of
        // the error.
        b.Int(1).Str("TBTTestSource").Int(0).Int(2147483600).Int(40).Int(0).Int(1).Bool(false).Bool(false);
        b.Bool(false).Str("Testquelle").Bool(false);
        cases.push_back({"ComponentBeyondTheBoard", b.Bytes, false});
    }
    {
        TStreamBytes b;
        b.Int(1).Str("TSegment").Int(0).Int(0).Int(-100000001).Int(0).Int(40).Bool(false).Bool(false);
        cases.push_back({"WireBeyondTheBoard", b.Bytes, false});
    }
    for (const TCase& c : cases) {
        TTestBoard t;
        if (c.ClassError) {
            EXPECT_THROW(t.ReadFromMemory(c.Bytes), EClassNotFound) << c.Name;
        } else {
            EXPECT_THROW(t.ReadFromMemory(c.Bytes), EReadError) << c.Name;
        }
        // What was read before the fault stays, complete with stubs.
        for (const TBauteil* o : t.Board().Objects) {
            if (auto* component = dynamic_cast<const TIOBauteil*>(o)) {
                for (const TBauteilPin& pin : component->Inputs)
                    EXPECT_NE(pin.Stub, nullptr) << c.Name;
            }
        }
        // A read that breaks off inside a macro must still leave the root design as the current
        // one.
        EXPECT_EQ(t.Host().CurrentDesign, &t.Host().RootDesign) << c.Name;
    }
}

TEST_F(BoardStreamTest, ProgressReportsAndClosesOnEveryExit)
{
    std::vector<std::string> calls;
    ShellHooks.Progress.Start = [&](const AnsiString& title, bool shown) {
        calls.push_back("start " + title + (shown ? " shown" : ""));
    };
    ShellHooks.Progress.SetTitle = [&](const AnsiString& title) { calls.push_back("title " + title); };
    ShellHooks.Progress.SetPosition = [&](Integer p) { calls.push_back(std::to_string(p)); };
    ShellHooks.Progress.Close = [&] { calls.push_back("close"); };
    {
        TTestBoard t;
        BuildGoldenBoard(t);
        t.Board().Objects.SelectAll(true);
        const TBytes bytes = t.WriteToMemory();
        // The write tells how far it is (the long command around it shows the window).
        EXPECT_EQ(calls, (std::vector<std::string>{"25", "50", "75", "100"}));
        calls.clear();
        TTestBoard copy;
        copy.ReadFromMemory(bytes);
        // Four objects give steps of 25; the two pins inside the macro add no steps. The literal
        // is split after \xD6 because the letters ff are hex digits too and would become part of
        // the escape.
        EXPECT_EQ(calls, (std::vector<std::string>{"start \xD6" "ffnen... ", "25", "50", "75", "100",
                                                   "title \xD6" "ffnen... ", "close"}));
        calls.clear();
        // A count of one with no record behind it. The window has to be closed although the read
        // throws.
        EXPECT_THROW(copy.ReadFromMemory({0x02, 0x01}), EReadError);
        EXPECT_EQ(calls.back(), "close");
    }
    // The hooks hold references to the local list of calls, so they have to go before it does.
    ShellHooks.Progress = {};
}

} // namespace

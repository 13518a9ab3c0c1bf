// The library palette: reading a library file into samples, the order of
// devices listed last, the layout and hit tests in board units, picking an
// entry as a one-object stream, the help and information marks, painting.
#include "support/LibraryDoubles.h"
#include "platform/HtmlHelp.h"
#include "support/StreamBytes.h"
#include "support/TestBoard.h"

#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "platform/FileHeader.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Its type name holds a carriage return, as names drawn on two lines do, so that the caption's
// one-line form can be checked.
class TBTTwoLines : public TGrundBT {
    ZK_CLASS(TBTTwoLines, TGrundBT)

public:
    TBTTwoLines() { SetInputCount(1); }
    AnsiString GetTypeName() const override { return "Zwei\rZeilen"; }
};

// A sample whose type name the test chooses.
class TBTNamed : public TGrundBT {
    ZK_CLASS(TBTNamed, TGrundBT)

public:
    // Shared by all instances and read whenever the type name is asked for, so a test can rename a
    // loaded sample without reading the library again. It outlives the test and has to be cleared
    // there.
    static inline AnsiString Name;
    AnsiString GetTypeName() const override { return Name; }
};

// 160 pixels are 508 board units at the palette's zoom.
constexpr int PaletteWidth = 160;
constexpr Integer StripUnits = 508;

// One temporary folder serves both as the program folder and as the place of the library files,
// and it goes away with the fixture.
class BiboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The classes have to be registered before a library is loaded, because objects are made
        // from the class names in the file; an unknown name raises EClassNotFound.
        RegisterTestClasses();
        RegisterLibraryDoubles();
        RegisterClass(TBTTwoLines::StaticClass());
        RegisterClass(TBTNamed::StaticClass());
        SetProgramFolder(folder_.path().toStdString() + "/");
        palette_.resize(PaletteWidth, 100);
        // The palette leaves the header to this handler, which must consume exactly five bytes so
        // that reading goes on at the object count. The fourth byte is the version, for example
        // 0x2E gives 46.
        palette_.OnReadHeader = [this](TStream&, TReader& reader) {
            Byte header[5];
            reader.Read(header, sizeof header);
            palette_.FileVersion = header[3];
        };
    }
    void TearDown() override
    {
        // The hooks are global and tests set them to lambdas that refer to their own local
        // variables, so they must be gone before the next test runs.
        ShellHooks.CreateHardwareHolding = nullptr;
        ShellHooks.ShowMakerLinks = nullptr;
        SetHelpOpener({});
        SetProgramFolder("");
        // Also global: a load that failed halfway in one test must not leave the next one in
        // library mode.
        LibraryLoading = false;
    }

    AnsiString Path(const char* name) const { return folder_.filePath(name).toStdString(); }

    // A library file as the library save writes it: header, the objects
    // without element data, then panel blocks (here: bytes the palette must
    // not read).
    AnsiString WriteLibrary(const char* name, const std::vector<TBauteil*>& objects)
    {
        TPlatine board;
        board.WritingLibrary = true;
        for (TBauteil* object : objects)
            board.InsertObject(object);
        TFileStream file(Path(name), TFileMode::fmCreate);
        {
            // The inner block ends the writer's life before the file's, and the buffer is flushed
            // before that so that the bytes reach the file.
            TWriter writer(file);
            WriteFileHeader(writer, false);
            board.WriteObjects(file, writer, false);
            writer.WriteString("panel blocks follow");
            writer.FlushBuffer();
        }
        return Path(name);
    }

    template <class T>
    static T* Make()
    {
        return CreateBauteil<T>();
    }
    // The input count doubles as a tag: two holders of the same device type can be told apart by
    // it after loading.
    static TBTTestHolder* Holder(IDevice* device, Integer inputs = 0)
    {
        auto* holder = CreateBauteil<TBTTestHolder>();
        holder->Hold(device);
        holder->SetInputCount(inputs);
        return holder;
    }

    // The pixel row of a board-unit y.
    static int Pixel(Integer units) { return static_cast<int>(std::lround(units * 80.0 / 254)); }

    QTemporaryDir folder_;
    TBibo palette_;
};

TEST_F(BiboTest, ReadsEntriesAsSamplesWithTheirTypeNamesAndStopsAfterTheObjects)
{
    auto* gate = Make<TBTTestGate>();
    // Both the caption and the threshold are changed from their defaults, to show that the first
    // is replaced by the type name on loading while the second survives.
    gate->SetCaption("Mein Und");
    gate->Threshold = 3;
    const AnsiString file = WriteLibrary("gatter.bib", {gate, Make<TBTTestSource>()});

    palette_.LoadFromFile(file);
    ASSERT_EQ(palette_.Entries.size(), 2u);
    EXPECT_EQ(palette_.FileName, file);
    EXPECT_EQ(palette_.FileVersion, 46);
    auto* sample = dynamic_cast<TBTTestGate*>(palette_.Entries[0]);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Caption, "TESTUND");   // a library keeps type names
    EXPECT_EQ(sample->Threshold, 3);
    // Samples belong to no board, so code that handles an entry has to cope with a null Board.
    EXPECT_EQ(sample->Board, nullptr);
    // The input counts as connected although no wire leads to it.
    EXPECT_TRUE(sample->Inputs[0].Connected);
    EXPECT_NE(dynamic_cast<TBTTestSource*>(palette_.Entries[1]), nullptr);
    EXPECT_FALSE(LibraryLoading);
}

TEST_F(BiboTest, ShortFilesGiveAnEmptyPaletteAndAnUnreadableOneRaises)
{
    // The palette is filled first, so that an empty one after the short files shows that the old
    // entries were dropped and not just that none were added.
    palette_.LoadFromFile(WriteLibrary("voll.bib", {Make<TBTTestSource>()}));
    for (const QByteArray& content : {QByteArray(), QByteArray("\x02", 1)}) {
        QFile file(folder_.filePath("kurz.bib"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        palette_.LoadFromFile(Path("kurz.bib"));
        EXPECT_TRUE(palette_.Entries.empty()) << content.size();
        EXPECT_TRUE(palette_.EntryBottoms.empty());
    }

    // Filled again for the same reason: a missing file raises, but the previous entries must be
    // gone all the same.
    palette_.LoadFromFile(Path("voll.bib"));
    EXPECT_THROW(palette_.LoadFromFile(Path("fehlt.bib")), EStreamError);
    EXPECT_TRUE(palette_.Entries.empty());

    QFile damaged(folder_.filePath("kaputt.bib"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length is given because the data contains zero bytes, which would otherwise end the
    // string early. The header is complete, so the load gets as far as the class name TBTXY, which
    // is not registered.
    damaged.write(QByteArray("\x02\x00\x00\x2E\x00\x02\x05\x06\x05TBTXY", 14));
    damaged.close();
    EXPECT_THROW(palette_.LoadFromFile(Path("kaputt.bib")), EClassNotFound);
    EXPECT_TRUE(palette_.Entries.empty());
    EXPECT_FALSE(LibraryLoading);
}

TEST_F(BiboTest, EntriesBeyondWhatThePaletteLaysOutAreRefused)
{
    // Wires from (10, top) to (10, bottom), as many as given.
    auto writeWires = [&](const char* name, Integer top, Integer bottom, int count) {
        TFileStream file(Path(name), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, false);
        // The object count comes first, then for each object its class name followed by its data,
        // the same order in which the palette reads them.
        writer.WriteInteger(count);
        for (int i = 0; i < count; ++i) {
            TSegment wire;
            wire.StartPoint = {10, top};
            wire.EndPoint = {10, bottom};
            writer.WriteString("TSegment");
            wire.WriteData(file, writer);
        }
        writer.FlushBuffer();
        return Path(name);
    };
    // The second height is 4000000016, above the 32-bit maximum of 2147483647. The third wire is
    // just 1000 units long, so its refusal is due to its position. A height of 19000 passes for a
    // single sample and 30000 does not; 40 samples of 19000 add up to 760000 units and pass, while
    // 60 add up to 1140000 and are refused.
    const struct {
        Integer Top, Bottom;
        int Count;
        bool Refused;
    } cases[] = {
        {0, 300, 1, false},
        {2000000008, -2000000008, 1, true},   // the height overflows 32 bits
        {-2000000000, -1999999000, 1, true},
        {0, 30000, 1, true},                   // one sample three metres long
        {0, 19000, 40, false},
        {0, 19000, 60, true},                  // a strip of six kilometres
    };
    // One palette goes through all rows, so a refused file also has to clear what an accepted one
    // left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Top << " .. " << c.Bottom << " x" << c.Count);
        const AnsiString file = writeWires("draht.bib", c.Top, c.Bottom, c.Count);
        if (!c.Refused) {
            palette_.LoadFromFile(file);
            EXPECT_EQ(palette_.Entries.size(), std::size_t(c.Count));
            continue;
        }
        EXPECT_THROW(palette_.LoadFromFile(file), EReadError);
        EXPECT_TRUE(palette_.Entries.empty());
        // The widget must not keep a refused or earlier size: the 40 wires of the row before the
        // last make it more than 239000 pixels high.
        EXPECT_LT(palette_.height(), 1000);
    }
}

TEST_F(BiboTest, DevicesListedLastFollowAllOtherEntriesInReverseOrder)
{
    // TTestOldCard is the device listed last. The file order old(1), gate, card, old(2), source
    // becomes gate, card, source, old(2), old(1): the others keep their order and the old cards
    // follow from the back.
    const AnsiString file = WriteLibrary(
        "hardware.bib", {Holder(new TTestOldCard, 1), Make<TBTTestGate>(), Holder(new TTestCard),
                         Holder(new TTestOldCard, 2), Make<TBTTestSource>()});
    palette_.LoadFromFile(file);
    ASSERT_EQ(palette_.Entries.size(), 5u);
    auto inputs = [&](int i) { return dynamic_cast<TIOBauteil*>(palette_.Entries[i])->InputCount; };
    EXPECT_NE(dynamic_cast<TBTTestGate*>(palette_.Entries[0]), nullptr);
    EXPECT_EQ(TBibo::EntryCaption(palette_.Entries[1]), "Testkarte");
    EXPECT_NE(dynamic_cast<TBTTestSource*>(palette_.Entries[2]), nullptr);
    EXPECT_EQ(TBibo::EntryCaption(palette_.Entries[3]), "Altkarte");
    EXPECT_EQ(inputs(3), 2);
    EXPECT_EQ(inputs(4), 1);
}

TEST_F(BiboTest, LaysEntriesOutBelowEachOtherInBoardUnits)
{
    palette_.LoadFromFile(WriteLibrary("zwei.bib", {Make<TBTTestGate>(), Make<TBTTestSource>()}));
    // Gate: 136 units high, inputs and outputs; source: 96 high, outputs only.
    EXPECT_EQ(palette_.StripWidth, StripUnits);
    // The first entry starts at 20 and ends at 20 + 136 + 75 = 231. The second starts 45 units
    // below that, at 276, and ends at 276 + 96 + 75 = 447.
    EXPECT_EQ(palette_.EntryBottoms, (std::vector<Integer>{20 + 136 + 75, 276 + 96 + 75}));
    const TBauteil* gate = palette_.Entries[0];
    const TBauteil* source = palette_.Entries[1];
    EXPECT_EQ(gate->Y, 20);
    EXPECT_EQ(source->Y, 276);
    // Samples are centred on the strip and moved 20 units to the right; one with inputs moves a
    // further 30, which is why the source below lacks that term.
    EXPECT_EQ(gate->X, StripUnits / 2 - gate->GetBounds().Width() / 2 + 20 + 30);
    EXPECT_EQ(source->X, StripUnits / 2 - source->GetBounds().Width() / 2 + 20);
    // Another 45 units follow the last bottom: 492 units are 154.96 pixels, so the widget is 155
    // high.
    EXPECT_EQ(palette_.height(), Pixel(447 + 45));

    palette_.TextOnly = true;
    palette_.LayoutEntries();
    // As text, an entry takes 99 units whatever the height of its drawing, so the 136 and 96 from
    // above no longer matter.
    EXPECT_EQ(palette_.EntryBottoms, (std::vector<Integer>{99, 198}));
    EXPECT_EQ(palette_.Entries[0]->Y, 0);
}

TEST_F(BiboTest, HitTestsFindTheEntryAndItsMarksAtTheBottomLeftOfItsArea)
{
    palette_.LoadFromFile(WriteLibrary("zwei.bib", {Make<TBTTestGate>(), Make<TBTTestSource>()}));
    // Bottoms 231 and 447 units; marks are 45 units square at the left edge.
    const struct {
        int X, Y;
        int Entry;   // -1: none
        bool Help, Info;
    } cases[] = {
        {80, 2, 0, false, false},
        {80, Pixel(230), 0, false, false},
        {5, Pixel(220), 0, true, false},      // help mark: 186..230
        {5, Pixel(160), 0, false, true},      // information mark: 141..185
        {20, Pixel(220), 0, false, false},    // right of the marks (x 63 units)
        {5, Pixel(240), 1, false, false},
        {5, Pixel(440), 1, true, false},
        {80, Pixel(460), -1, false, false},   // below the last entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(palette_.EntryAt(c.X, c.Y), c.Entry < 0 ? nullptr : palette_.Entries[c.Entry]);
        EXPECT_EQ(palette_.HelpMarkHit(c.X, c.Y), c.Help);
        EXPECT_EQ(palette_.InfoMarkHit(c.X, c.Y), c.Info);
    }

    // After an empty library the same points must hit nothing, so no bottoms from the previous
    // layout may remain.
    palette_.LoadFromFile(WriteLibrary("leer.bib", {}));
    EXPECT_EQ(palette_.EntryAt(80, 2), nullptr);
    EXPECT_FALSE(palette_.HelpMarkHit(5, 5));
}

TEST_F(BiboTest, TwoLineTypeNamesAreListedOnOneLine)
{
    palette_.LoadFromFile(WriteLibrary("text.bib", {Make<TBTTwoLines>()}));
    // The carriage return turns into a blank, and a null entry gives an empty caption, so callers
    // can pass the result of EntryAt without a check.
    EXPECT_EQ(TBibo::EntryCaption(palette_.Entries[0]), "Zwei Zeilen");
    EXPECT_EQ(TBibo::EntryCaption(nullptr), "");
}

TEST_F(BiboTest, LeftClickHandsTheEntryOverAsAOneObjectStreamAtTheOrigin)
{
    auto* gate = Make<TBTTestGate>();
    gate->Threshold = 9;
    palette_.LoadFromFile(WriteLibrary("gatter.bib", {gate}));
    // Kept for comparison, because the entry is written at the origin and must be back at its
    // place in the strip afterwards.
    const Integer x = palette_.Entries[0]->X;

    std::vector<TBytes> picked;
    palette_.OnPick = [&](TBibo* sender) {
        EXPECT_EQ(sender, &palette_);
        // The stream exists just while OnPick runs and is null after the click, so a handler has
        // to copy the bytes or use them at once. It finds the stream rewound to the start.
        picked.push_back(sender->PickStream()->Bytes());
        EXPECT_EQ(sender->PickStream()->Position(), 0);
    };
    // Neither the right button on an entry nor the left button below the last one may pick.
    palette_.MouseDown(TMouseButton::mbRight, 0, 80, 10);
    palette_.MouseDown(TMouseButton::mbLeft, 0, 80, 470);   // below every entry
    EXPECT_TRUE(picked.empty());
    palette_.MouseDown(TMouseButton::mbLeft, 0, 80, 10);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(palette_.PickStream(), nullptr);
    EXPECT_EQ(palette_.PickedMacro, nullptr);
    EXPECT_EQ(palette_.Entries[0]->X, x);   // the sample keeps its place

    TStreamBytes expected;
    // The stream starts with an object count of 1 and the class name, like the object part of a
    // library file, which lets the board read it as pasted objects.
    expected.Int(1).Str("TBTTestGate");
    expected.Int(2).Int(0).Int(0).Int(2).Int(1).Bool(false).Bool(false).Bool(false).Bool(false);
    expected.Bool(false).Str("TESTUND").Int(9);
    expected.Bool(false);   // no panel element
    EXPECT_EQ(picked[0], expected.Bytes);

    // The board takes it in like a paste.
    TTestBoard t;
    TMemoryStream stream(picked[0]);
    t.Board().PasteFromStream(stream, FileVersion);
    ASSERT_EQ(CountOf<TBTTestGate>(t.Board()), 1);
    // The pasted object is not dropped at the origin for good: the board goes into placing mode.
    EXPECT_EQ(t.Board().Mode, TBoardMode::Placing);
}

// Every hardware entry not listed last has the information mark, drawn and
// answering its click with the maker's links, whether or not a link is stored
// for it; its help mark opens the class's page. Each row: an entry, whether it
// has the mark, and the picks counted after a click on the mark's square.
TEST_F(BiboTest, MarksOpenHelpAndTheMakersLinksInsteadOfPicking)
{
    palette_.LoadFromFile(
        WriteLibrary("karten.bib", {Holder(new TTestCard), Holder(new TTestOldCard), Make<TBTTestGate>()}));
    ASSERT_EQ(palette_.Entries.size(), 3u);
    // The help context is the class's own.
    const QString page = QString("help/%1.html").arg(palette_.Entries[0]->HelpContext);
    // An empty page is put below the folder that SetUp made the program folder, where the help
    // mark's address has to lead.
    ASSERT_TRUE(QDir(folder_.path()).mkpath("help"));
    QFile pageFile(folder_.filePath(page));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly));
    pageFile.close();

    std::vector<QUrl> help;
    SetHelpOpener([&](const QUrl& url) { help.push_back(url); });
    std::vector<IDevice*> links;
    ShellHooks.ShowMakerLinks = [&](IDevice& device) { links.push_back(&device); };
    int picks = 0;
    palette_.OnPick = [&](TBibo*) { ++picks; };

    // Ten units above the bottom lies within the lower 45, the help mark. The pick count of 0 in
    // the first row below covers this click as well.
    palette_.MouseDown(TMouseButton::mbLeft, 0, 5, Pixel(palette_.EntryBottoms[0] - 10));
    ASSERT_EQ(help.size(), 1u);
    EXPECT_TRUE(help[0].toLocalFile().endsWith(page));

    // The widget and the image take in the whole strip, so that the marks of the last entry are
    // painted too.
    palette_.resize(PaletteWidth, Pixel(palette_.EntryBottoms.back() + 45));
    QImage image(palette_.size(), QImage::Format_RGB32);
    {
        // The painter must be finished before the pixels are read, hence the inner block.
        QPainter painter(&image);
        TCanvas canvas(painter);
        palette_.Paint(canvas);
    }
    struct TCase {
        const char* Name;
        std::size_t Entry;
        bool Mark;
        // The count runs on over the rows: the card's mark adds no pick, then the gate and the old
        // card add one each.
        int PicksAfter;
    };
    // The card listed last went behind the gate.
    ASSERT_NE(dynamic_cast<TTestOldCard*>(dynamic_cast<IHardwareComponent*>(palette_.Entries[2])->Driver()), nullptr);
    for (const TCase& c :
         {TCase{"card", 0, true, 0}, TCase{"gate", 1, false, 1}, TCase{"card listed last", 2, false, 2}}) {
        SCOPED_TRACE(c.Name);
        TBauteil* entry = palette_.Entries[c.Entry];
        const Integer bottom = palette_.EntryBottoms[c.Entry];
        // The mark's square: its left edge in the marks' grey.
        EXPECT_EQ(image.pixel(0, Pixel(bottom - 67)) == QColor(0x80, 0x80, 0x80).rgb(), c.Mark);
        const std::size_t opened = links.size();
        // Sixty units above the bottom is still in that square. Where the entry has no mark, the
        // click counts as one on the entry itself and picks it.
        palette_.MouseDown(TMouseButton::mbLeft, 0, 5, Pixel(bottom - 60));
        EXPECT_EQ(links.size(), opened + (c.Mark ? 1 : 0));
        if (c.Mark) {
            EXPECT_EQ(links.back(), dynamic_cast<IHardwareComponent*>(entry)->Driver());
        }
        EXPECT_EQ(picks, c.PicksAfter);
    }
}

// However long a type name, its caption leaves the marks at the left edge
// alone and stays inside the strip: the pixels there are those of a sample
// without a name.
TEST_F(BiboTest, LongCaptionsKeepClearOfTheMarksAndInsideTheStrip)
{
    palette_.LoadFromFile(WriteLibrary("lang.bib", {Make<TBTNamed>()}));
    palette_.resize(PaletteWidth, Pixel(palette_.EntryBottoms[0] + 45));
    // The same loaded sample is painted under another name, so differences between two images come
    // from the caption alone.
    auto paint = [&](const AnsiString& name) {
        TBTNamed::Name = name;
        QImage image(palette_.size(), QImage::Format_RGB32);
        {
            QPainter painter(&image);
            TCanvas canvas(painter);
            palette_.Paint(canvas);
        }
        return image;
    };
    const QImage unnamed = paint("");
    // The first column right of the marks: 45 units are 14.2 pixels, rounded to 14, plus one gives
    // 15.
    const int marks = Pixel(TBibo::MarkSize) + 1;
    for (const char* name : {"Funktion 16\rWrite Multiple Registers", "Function 03\rRead Holding Registers",
                             "Fonction 02\rRead Discrete Inputs", "Lecture de plusieurs registres de maintien",
                             "Registerschreibzugriffsverwaltungseinheit", "UND"}) {
        SCOPED_TRACE(name);
        const QImage named = paint(name);
        // Without this a caption that was not drawn at all would pass the pixel comparison below.
        EXPECT_NE(named, unnamed);
        for (int y = 0; y < named.height(); ++y) {
            // Columns 0, 7 and 15 watch the marks' side, and the last two columns the right edge
            // of the strip.
            for (int x : {0, marks / 2, marks, named.width() - 2, named.width() - 1})
                ASSERT_EQ(named.pixel(x, y), unnamed.pixel(x, y)) << x << "," << y;
        }
    }
    TBTNamed::Name.clear();
}

// The lines of a caption: as before where there is room, broken at a blank
// or cut with "…" where there is not.
TEST_F(BiboTest, CaptionLinesBreakAtABlankOrAreCut)
{
    // No library is loaded here, so the width that a layout would set is given by hand.
    palette_.StripWidth = StripUnits;
    QImage image(palette_.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    TCanvas canvas(painter);
    // With the palette's own mapping on the canvas, text widths come out in board units and can be
    // compared with StripUnits and MarkSize.
    const TMapping mapping = palette_.Mapping();
    canvas.SetMapMode(mapping.Mode);
    canvas.SetWindowExt(mapping.WindowExt.X, mapping.WindowExt.Y);
    canvas.SetViewportExt(mapping.ViewportExt.X, mapping.ViewportExt.Y);
    // Checks for each line that it starts right of the marks and ends inside the strip, then
    // returns the texts for comparison.
    auto texts = [&](const AnsiString& name) {
        std::vector<AnsiString> lines;
        for (const TBibo::TCaptionLine& line : palette_.CaptionLines(canvas, name)) {
            EXPECT_GT(line.X, TBibo::MarkSize) << name;
            EXPECT_LE(line.X + canvas.TextWidth(line.Text), StripUnits) << name;
            lines.push_back(line.Text);
        }
        return lines;
    };
    const auto und = palette_.CaptionLines(canvas, "UND");
    ASSERT_EQ(und.size(), 1u);
    // A short name is centred in the strip less 40 units: a text 100 units wide would start at
    // (508 - 100 - 40) / 2 = 184.
    EXPECT_EQ(und[0].X, (StripUnits - canvas.TextWidth("UND") - 40) / 2);
    EXPECT_EQ(texts("Funktion 01\rRead Coils"), (std::vector<AnsiString>{"Funktion 01", "Read Coils"}));
    // The break comes at the last blank that still leaves the first line short enough, not at the
    // first blank.
    EXPECT_EQ(texts("Lecture de plusieurs registres"), (std::vector<AnsiString>{"Lecture de plusieurs", "registres"}));
    const std::vector<AnsiString> cut = texts("Registerschreibzugriffsverwaltungseinheit");
    ASSERT_EQ(cut.size(), 1u);
    // The ellipsis is the single Windows-1252 byte 0x85. What stands before it must be the
    // unchanged beginning of the name, so find has to return 0.
    EXPECT_EQ(cut[0].back(), '\x85');
    EXPECT_EQ(AnsiString("Registerschreibzugriffsverwaltungseinheit").find(cut[0].substr(0, cut[0].size() - 1)), 0u);
}

TEST_F(BiboTest, PaintsItsBackgroundGreyWhenDisabledAndNothingWhileSuppressed)
{
    palette_.LoadFromFile(WriteLibrary("gatter.bib", {Make<TBTTestGate>()}));
    auto paint = [&] {
        QImage image(palette_.size(), QImage::Format_RGB32);
        // Black is none of the palette's background colours, so a pixel that is still black shows
        // that nothing was painted there.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            TCanvas canvas(painter);
            palette_.Paint(canvas);
        }
        return image;
    };
    EXPECT_EQ(paint().pixelColor(0, 0), QColor(0xFA, 0xFA, 0xFF));
    palette_.setEnabled(false);
    EXPECT_EQ(paint().pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0));
    // The palette is still disabled at this point; black instead of grey shows that suppression
    // takes precedence over the disabled background.
    palette_.PaintSuppressed = true;
    EXPECT_EQ(paint().pixelColor(0, 0), QColor(Qt::black));
}

} // namespace

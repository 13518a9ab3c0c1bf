// Every module row: created by its name and by its older component name,
// its line settings on the shared object, its record read back equal, its
// settings page in three languages (pictures of the pages and symbols under
// ZK_LOOK_DIR), and a record cut short that reads as the stream error.
#include "ModuleTestSupport.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "engine/Platine.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

namespace {

// Serialises the device into memory and hands back the raw bytes, so that two devices can be
// compared by what they would store.
std::vector<Byte> Record(TIOInterface& device)
{
    TMemoryStream stream;
    {
        // The inner block ends the writer's life before the bytes are taken, so nothing it might
        // still hold back can be missing from the result.
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    return stream.Bytes();
}

class ModuleRowsTest : public ModuleTest {};

TEST_F(ModuleRowsTest, EveryRowReadsBackItsOwnRecord)
{
    for (const TDeviceRow* row : AllModuleRows()) {
        SCOPED_TRACE(row->Class.Name);
        auto device = Make<TSerialInterface>(row->Class.Name);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->ClassName(), row->Class.Name);
        // Set on the original alone: the copy below never gets a number by hand, so the 12 it
        // shows has to come out of the record.
        device->SetComPort(12);
        const std::vector<Byte> bytes = Record(*device);
        auto copy = Make<TSerialInterface>(row->Class.Name);
        TMemoryStream stream(bytes);
        {
            TReader reader(stream);
            copy->readFromStream(stream, reader);
        }
        EXPECT_EQ(copy->ComNumber, 12);
        // Recording the copy again covers the fields that have no check of their own: one that is
        // written but not read back shows up as differing bytes.
        EXPECT_EQ(Record(*copy), bytes);
        // Cut short, the record is the stream error and nothing else.
        for (std::size_t cut : {std::size_t(0), bytes.size() / 2, bytes.size() - 1}) {
            // A new device for each cut, since a read that throws midway may leave its device
            // partly filled. A 40-byte record would be tried at 0, 20 and 39 bytes.
            auto cutCopy = Make<TSerialInterface>(row->Class.Name);
            TMemoryStream shortStream(std::vector<Byte>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
            TReader reader(shortStream);
            EXPECT_THROW(cutCopy->readFromStream(shortStream, reader), EReadError) << cut;
        }
    }
}

TEST_F(ModuleRowsTest, TheOlderComponentNamesGiveTheirDevices)
{
    const std::pair<const char*, const char*> names[] = {
        {"TBTRelaisSeriell", "TSerRelais"}, {"TBTCompuLab", "TCompuLab"}, {"TBTSIOS", "TSios"},
        {"TBTCSI7002", "TCSI7002"},         {"TBTELVInterface", "TELVInterface"}, {"TBTM232", "TM232"},
        {"TBTWetter", "TWettersensor"},
    };
    for (const auto& [legacy, device] : names) {
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateByLegacyName(legacy));
        // ASSERT rather than EXPECT here and below, because the lines that follow dereference both
        // pointers.
        ASSERT_NE(hardware, nullptr) << legacy;
        ASSERT_NE(hardware->Device(), nullptr) << legacy;
        EXPECT_STREQ(hardware->Device()->ClassName(), device);
    }
}

TEST_F(ModuleRowsTest, EachRowSetsItsLineWhenItTakesANumber)
{
    struct TCase {
        const char* Class;
        Cardinal Baud;
        TDataBits Data;
        TParity Parity;
        TStopBits Stop;
    } cases[] = {
        {"TSerRelais", 19200, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TELVInterface", 38400, TDataBits::_8, TParity::Odd, TStopBits::_2},
        {"TCSI7002", 38400, TDataBits::_8, TParity::Odd, TStopBits::_2},
        {"TCompuLab", 19200, TDataBits::_8, TParity::None, TStopBits::_2},
        {"TSios", 19200, TDataBits::_8, TParity::None, TStopBits::_2},
        {"TIO88", 9600, TDataBits::_8, TParity::Even, TStopBits::_1},
        {"TM232", 2400, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TLCR4080", 1200, TDataBits::_7, TParity::Even, TStopBits::_1},
        {"TAN80", 9600, TDataBits::_8, TParity::None, TStopBits::_1},
        {"THTronic_USB_Modul", 115200, TDataBits::_8, TParity::None, TStopBits::_1},
        {"TWettersensor", 19200, TDataBits::_8, TParity::Odd, TStopBits::_2},
    };
    // Makes a newly added row fail until it has a case here. Only the counts are compared, not the
    // names.
    ASSERT_EQ(std::size(cases), AllModuleRows().size());
    for (const TCase& c : cases) {
        auto device = Make<TSerialInterface>(c.Class);
        // The distance from the array's start is the case's index, so the eleven cases take the
        // numbers 20 to 30 and no two ask for the same one.
        device->SetComPort(20 + Integer(&c - cases));
        const TCate& comm = device->GetComm();
        // BaudRate() gives an index into the table, not the rate itself.
        EXPECT_EQ(BaudRateTable[comm.BaudRate()], c.Baud) << c.Class;
        EXPECT_EQ(comm.Databits(), c.Data) << c.Class;
        EXPECT_EQ(comm.Parity(), c.Parity) << c.Class;
        EXPECT_EQ(comm.Stopbits(), c.Stop) << c.Class;
        // Expected true for TIO88 alone. The string_view makes this a comparison of the text, not
        // of two pointers.
        EXPECT_EQ(comm.Multimeter(), std::string_view(c.Class) == "TIO88") << c.Class;
    }
}

TEST_F(ModuleRowsTest, TheSettingsPagesAndSymbolsInThreeLanguages)
{
    // Empty when the variable is not set; the pages are then still opened and checked, but no
    // picture is made.
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (Byte language : {0, 1, 2}) {
        // Set before the hardware and its dialog exist, so that both are built under this
        // language.
        LanguageIndex = language;
        for (const TDeviceRow* row : AllModuleRows()) {
            SCOPED_TRACE(row->Class.Name);
            std::unique_ptr<TBTHardware> hardware(
                TBTHardware::CreateHolding(Make<TSerialInterface>(row->Class.Name).release()));
            std::vector<AnsiString> captions;
            // Must be in place before EditProperties opens the dialog: the hook collects the
            // captions and then presses Cancel, which closes the page without a user. The captions
            // live outside it because they are checked after the dialog has gone.
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                for (const auto& r : dlg.Props->Rows)
                    captions.push_back(r->Caption);
                if (!look.isEmpty()) {
                    // Lets pending layout and paint events run before the page is grabbed.
                    QCoreApplication::processEvents();
                    dlg.grab().save(look + "/" + row->Class.Name + "-dialog-" + QString::number(language) + ".png");
                }
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            }});
            hardware->EditProperties();
            // Also fails if the hook never ran, and guards front() against an empty list.
            ASSERT_FALSE(captions.empty());
            EXPECT_EQ(captions.front(), "COM");
            if (!look.isEmpty()) {
                hardware->X = 400;
                hardware->Y = 300;
                hardware->LayoutPins();
                TPlatine board;
                // The 254.0 keeps the division in floating point: 7.9375, where whole numbers
                // would give 7.
                board.Zoom = 254.0 / 16 / 2;
                const TRect bounds = hardware->GetBounds();
                // Sized from the right and bottom edges, not from width and height, so the offset
                // set by X and Y fits in too: an edge at 600 gives 360 pixels.
                QImage image(bounds.Right / 2 + 60, bounds.Bottom / 2 + 60, QImage::Format_RGB32);
                // A new QImage holds uninitialised pixels, so the background has to be filled
                // before drawing.
                image.fill(Qt::white);
                TCanvas canvas(&image);
                board.PrepareCanvas(canvas);
                hardware->Draw(canvas);
                image.save(look + "/" + row->Class.Name + "-symbol-" + QString::number(language) + ".png");
            }
        }
    }
}

} // namespace

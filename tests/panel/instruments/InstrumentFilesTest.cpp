// The files the instruments write for the user (the pen plotter's picture
// and print, the Y(t) recorder's graph file and print) on a disk with room,
// a full one and a read-only one: the file comes out whole, or the earlier
// file stays as it was, nothing of ours is left beside it, and one box names
// the file and the system's reason.
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/Graf.h"

#include "engine/Globals.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/SafeSave.h"
#include "support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>

namespace {

class InstrumentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        plotter.SetBounds(0, 0, 202, 102);
        graf = std::make_unique<TFPGraf>();
        graf->SetBounds(0, 0, 520, 300);
        for (int i = 0; i < 200; ++i)
            graf->AddSample(0, 0.1 * i, 8 * std::sin(i / 10.0));
    }
    void TearDown() override
    {
        graf.reset();
        ResetGlobals();
    }

    struct TWriter {
        const char* Name;
        const char* File;
        std::function<void(const QString& path)> Write;
        // What a whole file of the kind starts with.
        QByteArray Start;
    };
    std::vector<TWriter> Writers()
    {
        auto print = [](const std::function<void(QPrinter&)>& job) {
            return [job](const QString& path) {
                TPrintHook hook(path);
                QPrinter printer(QPrinter::HighResolution);
                SelectPrinter(printer, -1);
                job(printer);
            };
        };
        return {
            {"plotter picture", "plot.JPG",
             [this](const QString& path) { plotter.ExportImage(QStringToAnsi(path)); }, "\xFF\xD8\xFF"},
            {"plotter print", "plot.pdf", print([this](QPrinter& printer) { plotter.PrintOn(printer); }), "%PDF"},
            // Through the menu's file dialog (answered with the path), which
            // shows the error itself.
            {"graph file", "rec.GRF", [this](const QString&) { graf->ExecuteCommand(SaveGraphCommand); }, ""},
            {"graph print", "rec.pdf", print([this](QPrinter& printer) { graf->Graph->PrintOn(printer); }), "%PDF"},
        };
    }
    static constexpr Integer SaveGraphCommand = 7;

    // Whether a box's texts give the system's reason err in the program's
    // language (never Qt's or the C library's English words).
    static bool NamesReason(const std::string& texts, int err)
    {
        return AnsiToQString(texts).contains(SystemReason(err));
    }

    TStiftplotter plotter;
    std::unique_ptr<TFPGraf> graf;
};

// Each writer on each disk; the earlier file ("earlier") where one is kept.
TEST_F(InstrumentFiles, WholeOrTheEarlierFileAndOneBoxWithTheReason)
{
    const struct {
        const char* Name;
        bool Written;
        int Error;   // the system's reason the box gives
        std::function<bool(TSmallTmpfs&)> Disk;
    } disks[] = {
        {"room", true, 0, [](TSmallTmpfs&) { return true; }},
        {"full disk", false, ENOSPC,
         [](TSmallTmpfs& disk) {
             disk.Fill();
             return true;
         }},
        {"read-only disk", false, EROFS, [](TSmallTmpfs& disk) { return disk.ReadOnly(); }},
    };
    for (const TWriter& writer : Writers())
        for (const auto& d : disks) {
            SCOPED_TRACE(std::string(writer.Name) + ", " + d.Name);
            TSmallTmpfs disk("4m");
            if (!disk.Mounted())
                GTEST_SKIP() << "no tmpfs (not root)";
            const QString path = disk.Path(QString::fromLatin1(writer.File));
            {
                QFile earlier(path);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("earlier");
            }
            ASSERT_TRUE(d.Disk(disk));
            std::vector<TModalRequest> boxes;
            TModalHook hook([&](const TModalRequest& request) {
                if (request.Kind == TModalKind::FileDialog)
                    return TModalAnswer::File(QStringToAnsi(path));
                if ((request.Flags & 0xF) == MB_YESNO)
                    return TModalAnswer::Button(IDYES);   // replace the earlier file
                boxes.push_back(request);
                return TModalAnswer::Button(IDOK);
            });
            writer.Write(path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QStringList left = QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden);
            left.removeAll(QStringLiteral(".filler"));
            EXPECT_EQ(left, QStringList{QString::fromLatin1(writer.File)}) << "nothing of ours beside it";
            if (d.Written) {
                EXPECT_TRUE(boxes.empty());
                EXPECT_GT(bytes.size(), 100);
                EXPECT_TRUE(bytes.startsWith(writer.Start));
                continue;
            }
            EXPECT_EQ(bytes, "earlier");
            ASSERT_EQ(boxes.size(), 1u);
            const std::string all = boxes[0].Text + "\n" + boxes[0].Details;
            EXPECT_NE(all.find(writer.File), std::string::npos) << all;
            EXPECT_TRUE(NamesReason(all, d.Error)) << all;
        }
}

}   // namespace

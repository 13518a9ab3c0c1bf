#include "components/system/BT_Files.h"

#include "components/system/DataFiles.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QFile>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <limits>

namespace {

const TFileRow FileRowTable[] = {
    {.Component = {.Class = RowClass<TBTFileRead>("TBTFileRead"),
                   .TypeName = {"Datei\rBytes lesen", "File\rRead bytes", "Fichier\rLecture octets"},
                   .Designator = "FileRead",
                   .HelpContext = 18585,
                   .HasDialog = true,
                   .Inputs = {.Count = 2, .Names = "|CLK,/RST"},
                   .Outputs = {.Count = 9, .Names = "/EOF,D7,D6,D5,D4,D3,D2,D1,D0"}},
     .DefaultName = "Data\\Bytes.txt",
     .InProgramFolder = true,
     .Symbol = "RD",
     .SaveDialog = false},
    {.Component = {.Class = RowClass<TBTFileReadLine>("TBTFileReadLine"),
                   .TypeName = {"Datei\rReadLine", "File\rReadLine", "Fichier\rReadLine"},
                   .Designator = "RDLN",
                   .HelpContext = 18591,
                   .HasDialog = true,
                   .Inputs = {.Count = 2, .Names = "i,|RST"},
                   .Outputs = {.Count = 2, .Names = "/EOF,$LN"}},
     .DefaultName = "Data\\Lines.txt",
     .InProgramFolder = true,
     .Symbol = "RD",
     .SaveDialog = false},
    {.Component = {.Class = RowClass<TBTFileWrite>("TBTFileWrite"),
                   .TypeName = {"Datei\rBytes schreiben", "File\rWrite bytes", "Ecriture octets\rdans fichier"},
                   .Designator = "FileWrite",
                   .HelpContext = 18590,
                   .HasDialog = true,
                   .Inputs = {.Count = 10, .Names = "D0,D1,D2,D3,D4,D5,D6,D7,|CLK,/RST"},
                   .Outputs = {.Count = 0}},
     .DefaultName = "DATA\\BYTES.TXT",
     .InProgramFolder = false,
     .Symbol = "WR",
     .SaveDialog = true},
};

const TFileRow& Own(const TComponentRow& row)
{
    return FamilyRow<TFileRow>(row);
}

// A line of a UTF-8 file. A character cut by the end of the last line of a
// file still being written (open) is left out until it is whole; a line that
// is no UTF-8 (a file changed in place after it was opened, or one whose
// mark stands before Windows-1252 bytes) keeps its bytes as they are rather
// than showing replacement signs; the mark is no character of it.
AnsiString Utf8LineText(std::string_view line, bool open)
{
    TUtf8Scan scan;
    scan.Feed(line);
    if (!scan.IsUtf8() || (scan.CutBytes() != 0 && !open)) {
        if (line.starts_with(Utf8ByteOrderMark))
            line.remove_prefix(Utf8ByteOrderMark.size());
        return TDeviceBytes(line).Text();
    }
    line.remove_suffix(scan.CutBytes());
    return AnsiFromUtf8(line);
}

} // namespace

// ---- Common

TFileBT::TFileBT(const TComponentRow& row) : TAnalogBT(row)
{
    const TFileRow& own = Own(row);
    FileName = own.InProgramFolder ? ProgramFolder() + own.DefaultName : AnsiString(own.DefaultName);
}

void TFileBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, Own(*Row).Symbol, 40, CentreX() - 20, CentreY() - 34);
}

AnsiString TFileBT::GetHintText()
{
    AnsiString hint = TAnalogBT::GetHintText();
    const AnsiString name = ExtractFileName(FileName);
    if (!name.empty())
        hint += "\r" + name;
    return hint;
}

Integer TFileBT::EditProperties()
{
    TSettingsSheet sheet(*this);
    const AnsiString caption = Translate("Datei") + " [*.*]";
    const AnsiString filter = Translate("Datei") + " (*.*)|*.*";
    if (Own(*Row).SaveDialog)
        sheet.Props().AddSaveFile(caption, FileName, 0, 250, filter, "");
    else
        sheet.Props().AddFile(caption, FileName, 0, 250, filter, "");
    return sheet.Show();
}

void TFileBT::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    writer.WriteString(FileName);
}

void TFileBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    FileName = reader.ReadString();
}

// ---- Byte reader

void TBTFileRead::ShowByte(Integer byte)
{
    for (Integer i = 0; i < 8; ++i)
        SetOutputLogic(BitOutput(i), byte >= 0 && (byte >> i & 1));
}

void TBTFileRead::ResetForStart()
{
    ShowByte(-1);
    LastClock = false;
    KeptReset = true;
    Position = 0;
}

Integer TBTFileRead::ReadByte()
{
    FileName = ResolveDataFile(FileName);
    TNamedFile file(FileName, MaxStreamedFileBytes);
    char byte = 0;
    if (file.Size() <= Position || file.ReadAt(Position, &byte, 1) != 1)
        return -1;
    ++Position;
    return static_cast<Byte>(byte);
}

void TBTFileRead::Calculate()
{
    const bool clock = InputLogic(0);
    const bool reset = InputLogic(1);
    if (clock == LastClock)
        return;
    LastClock = clock;
    if (!clock) {
        if (!reset)
            return;
        const Integer byte = ReadByte();
        SetOutputLogic(0, byte >= 0);
        ShowByte(byte);
    } else if (reset != KeptReset) {
        if (!reset) {
            ShowByte(-1);
            Position = 0;
        }
        KeptReset = reset;
    }
}

// ---- Byte writer

void TBTFileWrite::ResetForStart()
{
    ArmDataFileReport();
    LastClock = false;
    SampledReset = true;
    ResetBefore = true;
}

AnsiString TBTFileWrite::Target()
{
    // A bare name has no folder that exists either: it is resolved too.
    const AnsiString folder = ExtractFilePath(FileName);
    if (folder.empty() || !DirectoryExists(folder))
        FileName = ResolveDataFile(FileName);
    return FileName;
}

// The byte goes to the disk before the file closes: a full disk refuses it
// here, where it can be told, and not at the close, which says nothing.
void TBTFileWrite::AppendByte(char byte)
{
    QFile file;
    if (!Open(file, O_APPEND))
        return;
    errno = 0;
    if (!(file.putChar(byte) && file.flush()))
        ReportUnwritableFile(FileName, GetCaption(), QStringToAnsi(FileFailureReason(file, errno)));
}

void TBTFileWrite::Empty()
{
    QFile file;
    Open(file, O_TRUNC);
}

bool TBTFileWrite::Open(QFile& file, int how)
{
    if (FileName.empty())
        return false;
    const AnsiString name = Target();
    MakeFileFolder(name);
    const QByteArray path = QFile::encodeName(QtFileName(ResolvePath(name)));
    const int fd = OpenInPlace(path, how);
    if (fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return true;
    const int err = errno;
    if (fd >= 0)
        ::close(fd);
    ReportUnwritableFile(FileName, GetCaption(), QStringToAnsi(SaveFailureReason(path, err)));
    return false;
}

void TBTFileWrite::Calculate()
{
    const bool clock = InputLogic(8);
    if (clock == LastClock)
        return;
    LastClock = clock;
    if (clock) {
        if (!SampledReset)
            return;
        Integer byte = 0;
        for (Integer i = 0; i < 8; ++i)
            byte |= InputLogic(i) << i;
        AppendByte(static_cast<char>(byte));
    } else {
        SampledReset = InputLogic(9);
        if (SampledReset != ResetBefore) {
            if (!SampledReset)
                Empty();
            ResetBefore = SampledReset;
        }
    }
}

// ---- Line reader

std::vector<AnsiString> SplitTextLines(std::string_view text)
{
    std::vector<AnsiString> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

void TBTFileReadLine::ResetForStart()
{
    Lines.clear();
    LargeFile.Close();
    Encoding = TTextEncoding::Windows1252;
    EndsInACharacter = false;
    LastIndex = -1;
    const AnsiString name = ResolveDataFile(FileName);
    TNamedFile file(name, MaxLoadedBytes);
    // The encoding is what the file says (FileEncoding: this program's
    // writers say it of every text file, others mostly by a mark), else
    // what all of it shows, so no line is read in an encoding another part
    // contradicts: UTF-8 when every byte beyond ASCII is part of a UTF-8
    // character (as most programs on this system write), else
    // Windows-1252 (as the earlier versions wrote their files). Text in
    // Windows-1252 is seldom UTF-8 as a whole by chance, but it can be
    // ("Strau\xDF\x92" is); a file this program writes says so and is never
    // guessed. A file still being written may end inside a character; that
    // does not make it Windows-1252.
    if (file.Error() == EFBIG) {
        // Too large to hold: read where it lies.
        LargeFile.Open(QtFileName(ResolvePath(name)));
        Encoding = LargeFile.Encoding();
        EndsInACharacter = LargeFile.EndsInACharacter();
        return;
    }
    QByteArray bytes;
    if (!file.ReadAll(bytes))
        return;
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Encoding = FileEncoding(file.Descriptor(), text);
    if (Encoding == TTextEncoding::Utf16Le || Encoding == TTextEncoding::Utf16Be) {
        // Its lines end where the units' line ends are, and no byte of a
        // letter of the text lies below 0x80.
        Lines = SplitTextLines(Utf16LineText(text, Encoding));
        // As a file read where it lies: a mark at a line's start (files
        // put one after another) is no character of that line.
        static const AnsiString mark = QStringToAnsi(QString(QChar(0xFEFF)));
        for (AnsiString& line : Lines)
            if (line.starts_with(mark))
                line.erase(0, mark.size());
        return;
    }
    TUtf8Scan scan;
    scan.Feed(text);
    EndsInACharacter = Encoding == TTextEncoding::Utf8 && scan.CutBytes() != 0;
    // Each line's bytes give way to its text in place.
    Lines = SplitTextLines(text);
    for (std::size_t k = 0; k < Lines.size(); ++k)
        Lines[k] = LineText(Lines[k], Int64(k));
}

AnsiString TBTFileReadLine::LineText(std::string_view bytes, Int64 index) const
{
    switch (Encoding) {
    case TTextEncoding::Utf8:
        return Utf8LineText(bytes, EndsInACharacter && index == LineCount() - 1);
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be:
        return Utf16LineText(bytes, Encoding);
    case TTextEncoding::Windows1252:
        break;
    }
    return TDeviceBytes(bytes).Text();
}

Int64 TBTFileReadLine::LineCount() const
{
    return LargeFile.IsOpen() ? LargeFile.Count() : static_cast<Int64>(Lines.size());
}

void TBTFileReadLine::Calculate()
{
    // Round half to even; not a number or beyond any line reads as off the list.
    const Extended rounded = std::nearbyint(InputValue(0));
    constexpr Extended Far = 1e18L;
    const Int64 index = rounded >= -Far && rounded <= Far ? static_cast<Int64>(rounded)
                                                          : std::numeric_limits<Int64>::min();
    const bool reset = InputLogic(1);
    if (reset != LastReset) {
        LastReset = reset;
        if (!reset)
            ResetForStart();
    }
    if (index == LastIndex)
        return;
    const bool out = index < 0 || index >= LineCount();
    SetOutputLogic(0, !out);
    SetOutputString(1, out                  ? AnsiString()
                       : LargeFile.IsOpen() ? LineText(LargeFile.Line(index), index)
                                            : Lines[static_cast<std::size_t>(index)]);
    LastIndex = index;
}

TRowList FileRows()
{
    return RowList(FileRowTable);
}

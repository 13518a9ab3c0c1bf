// The file components: a byte reader that shows the next byte of a file on
// eight outputs at each falling clock edge, a byte writer that appends the
// byte of its eight inputs at each rising clock edge, and a line reader that
// loads a text file at the start and outputs the line chosen by its index.
// The byte components open the file, move one byte and close it again on
// every access, so other programs may use the file in between.
#pragma once

#include "components/analog/AnalogBT.h"
#include "components/system/LineFile.h"

#include <QFile>

#include <vector>

// The family's own fields of a row.
struct TFileRow {
    TComponentRow Component;
    const char* DefaultName;     // the file name of a new component
    bool InProgramFolder;        // the default name lies under ProgramFolder
    const char* Symbol;          // the text drawn into the body
    bool SaveDialog;             // the file row asks for a file to write
};

class TFileBT : public TAnalogBT {
public:
    AnsiString FileName;

    void Draw(TCanvas& canvas) override;
    AnsiString GetHintText() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

protected:
    explicit TFileBT(const TComponentRow& row);
};

class TBTFileRead : public TFileBT {
public:
    explicit TBTFileRead(const TComponentRow& row) : TFileBT(row) {}
    bool LastClock = false;
    bool KeptReset = true;       // "/RST" as the last rising clock edge saw it
    Int64 Position = 0;          // of the next byte

    // Output of data bit i; "/EOF" is output 0.
    static constexpr Integer BitOutput(Integer i) { return 8 - i; }

    void ResetForStart() override;
    void Calculate() override;
    // The file is closed after every access, so stopping has nothing to
    // close: the outputs keep the last byte until the next start.
    void SimulationStopped() override {}

private:
    void ShowByte(Integer byte);
    // The next byte, or -1 at the end or when the file cannot be read.
    Integer ReadByte();
};

class TBTFileWrite : public TFileBT {
public:
    explicit TBTFileWrite(const TComponentRow& row) : TFileBT(row) {}
    bool LastClock = false;
    bool SampledReset = true;    // "/RST" at the last falling clock edge
    bool ResetBefore = true;     // and at the one before

    void ResetForStart() override;
    void Calculate() override;

private:
    // The file's name to write to, the data folder's when its folder is missing.
    AnsiString Target();
    void AppendByte(char byte);
    void Empty();
    // The file opened for writing where it lies (OpenInPlace with how:
    // O_APPEND or O_TRUNC), its folder made when missing; false for no name,
    // or when the name is no regular file (a pipe, a device, a link) or cannot
    // be opened (reported once per run).
    bool Open(QFile& file, int how);
};

class TBTFileReadLine : public TFileBT {
public:
    // A file up to this size is loaded into Lines; a larger one is read
    // where it lies (LargeFile), a line at a time as the index asks for it.
    static constexpr qint64 MaxLoadedBytes = qint64(256) << 20;

    explicit TBTFileReadLine(const TComponentRow& row) : TFileBT(row) {}
    std::vector<AnsiString> Lines;   // the texts of a loaded file's lines
    TLineFile LargeFile;
    TTextEncoding Encoding = TTextEncoding::Windows1252;   // of the file
    bool EndsInACharacter = false;   // a writer was inside a UTF-8 character at its end
    Int64 LastIndex = -1;        // of the line shown; -1 after a reset
    bool LastReset = false;

    void ResetForStart() override;
    void Calculate() override;

private:
    Int64 LineCount() const;
    // The text line index spells in the file's bytes.
    AnsiString LineText(std::string_view bytes, Int64 index) const;
};

// The lines of a text: ends of line are CR LF, LF or CR; a last line without
// an end counts, an end at the very end adds no empty line.
std::vector<AnsiString> SplitTextLines(std::string_view text);

// The rows of TBTFileRead, TBTFileReadLine and TBTFileWrite.
TRowList FileRows();

// The data recorder: on each falling edge of "|Add" one text line with the
// values of its 1 to 64 channel inputs, each in its own number format, and
// optionally the time and the date, is appended to a text file in the
// program's "Data" folder. Each start (and each fall of "/RST") empties the
// file or moves on to the next numbered one.
//
// Each line is in the file when its step ends (the file stays open through a
// run), so a component reading the file in the next step finds it; while
// the file turns into UTF-8 (LineAppender.h) the lines follow when it is
// done. A line that cannot be written, and a file that cannot be made at
// the start (a link at its name), are reported, once per run.
#pragma once

#include "components/analog/AnalogBT.h"
#include "components/system/LineAppender.h"
#include "dialogs/SettingFields.h"
#include "engine/Formats.h"

#include <array>
#include <span>

class TBTMesswertRecorder : public TAnalogBT {
public:
    static constexpr Integer MaxChannels = 64;
    // The channel formats come with records of this file version on.
    static constexpr Byte FormatRecordVersion = 40;

    explicit TBTMesswertRecorder(const TComponentRow& row);
    // Its settings before the channels' formats: the channels (with the
    // pins), the file prefix and the flags.
    static std::span<const TSettingField> Settings();

    Integer Channels = 1;
    AnsiString FilePrefix;
    AnsiString FileName;           // the current output file, chosen at start and reset
    bool RecordTime = true;
    bool RecordDate = false;
    bool Overwrite = true;
    bool LastAdd = false;          // kept from run to run
    bool LastReset = false;
    std::array<TFormat, MaxChannels> Formats;
    TLineAppender Output;

    // The line of the inputs as they read now, without the line end.
    AnsiString BuildLine() const;

    void Draw(TCanvas& canvas) override;
    AnsiString GetHintText() override;
    void InputsCreated() override;
    void ResetForStart() override;
    void Calculate() override;
    // The next start chooses the file again; a switch of the file to UTF-8
    // under way goes on by itself.
    void SimulationStopped() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

private:
    Integer AddPin() const { return InputCount - 2; }
    // Lines that did not reach the file (or a file not made), told once per
    // run with the file, the reason and the lines.
    void ReportLostLines(const TLineLoss& lines);
    // The file of this start or reset, created empty.
    void ChooseFile();
};

// The row of TBTMesswertRecorder.
TRowList MesswertrekorderRows();

// The sampler: records 1 to 16 analog channels at a fixed period into a
// working file while "P/R" is high when "RUN" rises, and plays them back onto
// its outputs while "P/R" is low, optionally in a loop. The recording can be
// copied to and from a sample file. Sample data, in the working file and the
// sample file alike: samples in time order, each one 4-byte little-endian
// IEEE single per channel, channel 1 first; no header.
#pragma once

#include "components/analog/AnalogBT.h"
#include "dialogs/SettingFields.h"

#include <memory>
#include <span>

class QFile;
class QIODevice;
class QTemporaryFile;

class TBTSampler : public TAnalogBT {
public:
    static constexpr Integer MaxChannels = 16;
    static constexpr Integer MaxPeriod = 1000;

    explicit TBTSampler(const TComponentRow& row);
    // Its settings before the sample file: the channels (with the pins), the
    // period, the copy and the loop.
    static std::span<const TSettingField> Settings();
    ~TBTSampler() override;

    Integer Channels = 4;
    Integer SamplePeriod = 1000;     // milliseconds
    bool Loop = true;
    bool CopyToFile = false;
    AnsiString SampleFileName;
    bool LastRun = false;
    bool Active = false;
    bool Recording = false;
    Int64 LastSample = 0;            // counter reading of the last sample
    bool SampleDue = false;          // the next step takes a sample whatever the time

    // The working file, made in the system's temporary folder on first use
    // and removed with the component; nullptr when it could not be made
    // (reported).
    QFile* WorkFile();
    // What a playback reads: the sample file the last playback with copy to
    // file opened (kept open, so a later playback without the copy plays it
    // as it was then), else the working file; nullptr when there is none.
    QIODevice* PlaySource();
    // The rows' outputs of channel k (1-based), PLY and REC.
    Integer ChannelOutput(Integer k) const { return Channels - k; }
    Integer PlayOutput() const { return Channels; }
    Integer RecordOutput() const { return Channels + 1; }
    // Sets the channel count and both pin counts to n + 2.
    void SetChannels(Integer n);

    void Draw(TCanvas& canvas) override;
    AnsiString GetHintText() override;
    void InputsCreated() override;
    void OutputsCreated() override;
    void ResetForStart() override;
    void SimulationStopped() override;
    void Calculate() override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

private:
    void ShowState(bool pr);
    void TakeSample(bool pr);
    void StartRecording();
    void RecordSample();
    void CopyToSampleFile();
    void OpenSampleFile();
    void ReportWorkFile(const QString& reason);
    std::unique_ptr<QTemporaryFile> work_;
    // Played instead of the working file since the last playback with copy
    // to file: the sample file, read where it lies (a copy into the
    // temporary folder would fail on a full one and take the step's time).
    std::unique_ptr<QIODevice> sample_;
    // The working file refused a sample of this recording: it holds the
    // whole samples before, and no later one goes in.
    bool recordingCut_ = false;
};

// The row of TBTSampler.
TRowList SamplerRows();

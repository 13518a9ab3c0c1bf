#include "components/system/BT_Sampler.h"

#include "components/analog/TimeBase.h"
#include "components/system/DataFiles.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"

#include <unistd.h>
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <string>

namespace {

const TComponentRow SamplerRowTable[] = {
    {.Class = RowClass<TBTSampler>("TBTSampler"),
     .TypeName = {"Sampler", "Sampler", "Sampleur"},
     .Designator = "SMP",
     .HelpContext = 18575,
     .HasDialog = true,
     .Inputs = {.Count = 6, .Min = 3, .Max = TBTSampler::MaxChannels + 2},
     .Outputs = {.Count = 6, .Min = 3, .Max = TBTSampler::MaxChannels + 2}},
};

constexpr qint64 CopyChunk = 64 * 1024;

// Unbuffered: a sample the disk refuses fails in the step that took it.
class TWorkFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    bool OpenUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

// Copies up to `limit` bytes, or up to the source's end when it is shorter;
// false when a write fails.
bool CopyBytes(QIODevice& from, QIODevice& to, qint64 limit)
{
    while (limit > 0) {
        const QByteArray chunk = from.read(std::min(limit, CopyChunk));
        if (chunk.isEmpty())
            return true;
        if (to.write(chunk) != chunk.size())
            return false;
        limit -= chunk.size();
    }
    return true;
}

// The sheet shows the loop before the copy, the record the other way round;
// the sample file follows both, with its file dialog.
const TSettingField SamplerSettings[] = {
    {.Caption = "Kanäle"_ansi, .Value = SettingOf<TBTSampler, &TBTSampler::Channels>, .Pins = &TComponentRow::Inputs,
     .Offset = 2},
    {.Caption = "Abtastrate", .Unit = " [ms]", .Value = SettingOf<TBTSampler, &TBTSampler::SamplePeriod>, .Min = 1,
     .Max = TBTSampler::MaxPeriod, .Outside = TOutside::Clamp},   // a time only the spin limits
    {.Caption = "Aufzeichnung in Datei", .Flag = SettingOf<TBTSampler, &TBTSampler::CopyToFile>, .Place = 2},
    {.Caption = "Wiedergabeschleife", .Flag = SettingOf<TBTSampler, &TBTSampler::Loop>, .Place = 1},
};

} // namespace

TBTSampler::TBTSampler(const TComponentRow& row) : TAnalogBT(row)
{
    SampleFileName = ProgramFolder() + "DATA\\SAMPLE.SMP";
}

TBTSampler::~TBTSampler() = default;

QFile* TBTSampler::WorkFile()
{
    if (!work_) {
        auto file = std::make_unique<TWorkFile>(QDir::tempPath() + QStringLiteral("/SMPXXXXXX"));
        errno = 0;
        if (file->OpenUnbuffered())
            work_ = std::move(file);
        else
            ReportWorkFile(FileFailureReason(*file, errno));
    }
    return work_.get();
}

QIODevice* TBTSampler::PlaySource()
{
    return sample_ ? sample_.get() : work_.get();
}

void TBTSampler::ReportWorkFile(const QString& reason)
{
    const QString name = work_ ? work_->fileName() : QDir::tempPath() + QStringLiteral("/SMPXXXXXX");
    ReportUnwritableFile(QStringToAnsi(QDir::toNativeSeparators(name)), GetCaption(), QStringToAnsi(reason));
}

void TBTSampler::SetChannels(Integer n)
{
    Channels = n;
    SetInputCount(n + 2);
    SetOutputCount(n + 2);
}

void TBTSampler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, "SMP", 36, CentreX() - 38, CentreY() - 32);
}

AnsiString TBTSampler::GetHintText()
{
    AnsiString hint = TAnalogBT::GetHintText();
    const AnsiString name = ExtractFileName(SampleFileName);
    if (CopyToFile && !name.empty())
        hint += "\r" + name;
    return hint + "\rT = " + std::to_string(SamplePeriod) + " ms";
}

void TBTSampler::InputsCreated()
{
    NamePins(Inputs, {"RUN", "P/R"});
    for (Integer i = 2; i < InputCount; ++i)
        Inputs[i].Name = "E" + std::to_string(i - 1);
}

void TBTSampler::OutputsCreated()
{
    const Integer n = OutputCount - 2;
    for (Integer k = 1; k <= n; ++k)
        Outputs[n - k].Name = "A" + std::to_string(k);
    if (n >= 0) {
        Outputs[n].Name = "PLY";
        Outputs[n + 1].Name = "REC";
    }
}

void TBTSampler::ShowState(bool pr)
{
    SetOutputLogic(PlayOutput(), Active && !pr);
    SetOutputLogic(RecordOutput(), Active && pr);
}

void TBTSampler::ResetForStart()
{
    ArmDataFileReport();
    LastRun = false;
}

void TBTSampler::SimulationStopped()
{
    ResetForStart();
    Active = false;
    Recording = false;
    SetOutputLogic(RecordOutput(), false);
    SetOutputLogic(PlayOutput(), false);
}

void TBTSampler::Calculate()
{
    const bool run = InputLogic(0);
    const bool pr = InputLogic(1);
    if (run != LastRun) {
        LastRun = run;
        Active = run;
        SampleDue = true;
        if (!run) {
            if (Recording && CopyToFile)
                CopyToSampleFile();
            Recording = false;
        } else if (pr) {
            StartRecording();
        } else {
            if (CopyToFile)
                OpenSampleFile();
            if (QIODevice* source = PlaySource())
                source->seek(0);
        }
        ShowState(pr);
    }
    if (!Active || Recording)
        for (Integer k = 1; k <= Channels; ++k)
            SetOutputValue(ChannelOutput(k), InputValue(k + 1));
    if (Active)
        TakeSample(pr);
}

void TBTSampler::StartRecording()
{
    Recording = true;
    recordingCut_ = false;
    sample_.reset();
    QFile* work = WorkFile();
    errno = 0;
    if (work && !(work->resize(0) && work->seek(0))) {
        ReportWorkFile(FileFailureReason(*work, errno));
        recordingCut_ = true;
    }
}

// Each sample goes to the disk whole as it is taken; one the working file
// refuses (a full temporary folder) is cut off again and ends what this
// recording keeps, and the user hears of it once per run.
void TBTSampler::RecordSample()
{
    QFile* work = work_.get();
    if (!work || recordingCut_)
        return;
    char bytes[4 * MaxChannels];
    for (Integer k = 1; k <= Channels; ++k) {
        const auto single = static_cast<float>(InputValue(k + 1));
        qToLittleEndian(std::bit_cast<std::uint32_t>(single), bytes + 4 * (k - 1));
    }
    const qint64 size = 4 * Channels;
    const qint64 before = work->pos();
    errno = 0;
    if (work->write(bytes, size) == size)
        return;
    recordingCut_ = true;
    ReportWorkFile(FileFailureReason(*work, errno));
    work->unsetError();
    work->resize(before);
    work->seek(before);
}

// The period counts from the step that took the last sample, so late steps
// delay every later sample.
void TBTSampler::TakeSample(bool pr)
{
    const Int64 now = QueryPerformanceCounter();
    // Whole counter ticks: a step exactly one period later takes its sample.
    if (!SampleDue && now - LastSample < CounterTicks(SamplePeriod / 1000.0L))
        return;
    SampleDue = false;
    LastSample = now;
    if (Recording) {
        RecordSample();
        return;
    }
    QIODevice* source = PlaySource();
    for (Integer k = 1; k <= Channels; ++k) {
        char bytes[4];
        if (!source || source->read(bytes, 4) != 4) {
            // The end of the data, also inside a sample.
            if (Loop && source)
                source->seek(0);
            else if (!Loop)
                Active = false;
            ShowState(pr);
            return;
        }
        const float single = std::bit_cast<float>(qFromLittleEndian<std::uint32_t>(bytes));
        SetOutputValue(ChannelOutput(k), single);
    }
}

// Written beside the sample file and renamed over it: a copy that fails
// half-way leaves the sample file as it was, and is reported. The folder is
// made when it is missing. A recording the working file refused from its
// first sample on holds nothing: the earlier sample file stays.
void TBTSampler::CopyToSampleFile()
{
    QFile* work = work_.get();
    // What this recording wrote ends where the next sample would go.
    const qint64 recorded = work ? work->pos() : 0;
    if (!work || SampleFileName.empty() || (recordingCut_ && recorded == 0))
        return;
    work->seek(0);
    const AnsiString name = ResolvePath(SampleFileName);
    MakeFileFolder(name);
    const QByteArray path = QFile::encodeName(QtFileName(name));
    TSaveBeside save(path);
    QString reason = SaveFailureReason(path, save.Error());
    if (save.IsOpen()) {
        QFile target;
        errno = 0;
        const bool copied = target.open(save.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
                            CopyBytes(*work, target, recorded) && target.flush();
        reason = FileFailureReason(target, errno);
        target.close();
        if (copied && ::fsync(save.Descriptor()) == 0 && save.Commit())
            return;
        if (copied)
            reason = SaveFailureReason(path, errno);
    }
    ReportUnwritableFile(SampleFileName, GetCaption(), QStringToAnsi(reason));
}

// The sample file is played where it lies, whatever its size, as it is when
// the playback starts: it stays open, so a file deleted or replaced later
// plays on as it was. One that is missing, no plain file or unreadable plays
// nothing, and the playback ends at once.
void TBTSampler::OpenSampleFile()
{
    SampleFileName = ResolveDataFile(SampleFileName);
    TNamedFile named(SampleFileName, MaxStreamedFileBytes);
    auto file = std::make_unique<QFile>();
    const int fd = named.TakeDescriptor();
    if (fd >= 0 && file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        sample_ = std::move(file);
        return;
    }
    if (fd >= 0)
        ::close(fd);
    auto nothing = std::make_unique<QBuffer>();
    nothing->open(QIODevice::ReadOnly);
    sample_ = std::move(nothing);
}

std::span<const TSettingField> TBTSampler::Settings()
{
    return SamplerSettings;
}

Integer TBTSampler::EditProperties()
{
    TSettingsSheet sheet(*this);
    TSettingRows rows(sheet, *this, Settings());
    sheet.Props().AddSaveFile(Translate("Datei") + " [*.smp]", SampleFileName, 0, 200, "Sample (*.smp)|*.smp", "SMP");
    const Integer result = sheet.Show();
    rows.Take();
    SetChannels(Channels);
    return result;
}

void TBTSampler::WriteData(TStream& stream, TWriter& writer)
{
    TAnalogBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
    writer.WriteString(SampleFileName);
}

// A channel count that does not match the record's pins is damaged; a period
// outside the sheet's range is brought into it.
void TBTSampler::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
    if (OutputCount != Channels + 2)
        throw EReadError(SInvalidPropertyValue);
    SampleFileName = reader.ReadString();
}

TRowList SamplerRows()
{
    return RowList(SamplerRowTable);
}

/*
 * Plays captured sound back into the simulation by the clock. PrepareRun opens the device and
 * queues the buffers; Calculate then requeues free buffers, turns elapsed time into a frame
 * position and outputs the samples found there. When a buffer's time is over, it is released and a
 * finished one takes its place. The header flags carry a buffer's state between these steps.
 */
#include "components/system/BT_Audio_Trigger.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <cmath>
#include <cstring>

namespace {

const TComponentRow AudioTriggerRowTable[] = {
    {.Class = RowClass<TBTAudioTrigger>("TBTAudioTrigger"),
     .TypeName = {"Audioeingang", "Audio input", "Entrée Audio"_ansi},
     .Designator = "AUD",
     .HelpContext = 18566,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 2, .Names = "R,L"}},
};

Extended Sample(const Byte* at)
{
    std::int16_t sample;
    // Copying the two bytes avoids a misaligned read from the byte buffer.
    std::memcpy(&sample, at, sizeof sample);
    return sample;
}

} // namespace

TBTAudioTrigger::TBTAudioTrigger(const TComponentRow& row) : TLoudspeakerBT(row)
{
    for (std::size_t i = 0; i < BufferCount; ++i) {
        Buffers[i].assign(BufferBytes, 0);
        // The headers keep raw pointers into the vectors, so the buffers must not be resized
        // afterwards.
        Headers[i].Data = Buffers[i].data();
    }
}

void TBTAudioTrigger::OutputsCreated()
{
    NamePins(Outputs, {"R", "L"});
}

Integer TBTAudioTrigger::EditProperties()
{
    Audio.EnumerateDevices();
    TSettingsSheet sheet(*this, GetTypeName());
    sheet.Props().AddCombo(Translate("Eingang"), DeviceIndex, Audio.DeviceNames, 180);
    return sheet.Show();
}

void TBTAudioTrigger::WriteData(TStream& stream, TWriter& writer)
{
    TLoudspeakerBT::WriteData(stream, writer);
    writer.WriteInteger(DeviceIndex);
}

void TBTAudioTrigger::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TLoudspeakerBT::ReadData(stream, reader, version);
    DeviceIndex = reader.ReadInteger();
}

void TBTAudioTrigger::Queue(std::size_t i)
{
    TWaveInDevice* device = Audio.Device();
    if (!device)
        return;
    TWaveHeader& header = Headers[i];
    // Stereo frames of 16 bits take 4 bytes, so 11025 frames fill 44100 of the 200000 bytes.
    header.BufferLength = Audio.Format.BlockAlign() * FramesPerBuffer;
    header.Flags = 0;
    PrepareWaveHeader(header);
    device->AddBuffer(header);
}

void TBTAudioTrigger::PrepareRun()
{
    ReadingStart = QueryPerformanceCounter();
    // The stored index counts the no-device entry: 1 becomes device 0, and 0 becomes -1, with
    // which Open does nothing.
    Audio.SetDeviceID(DeviceIndex > 0 ? DeviceIndex - 1 : -1);
    Audio.Open();
    if (Audio.IsOpen())
        Audio.Start();
    for (std::size_t i = 0; i < BufferCount; ++i)
        Queue(i);
    Current = 0;
    Left = 0;
}

void TBTAudioTrigger::Calculate()
{
    // A header with neither flag is free; one that is prepared or done is still queued or waiting
    // to be read.
    for (std::size_t i = 0; i < BufferCount; ++i)
        if (!(Headers[i].Flags & (WHDR_DONE | WHDR_PREPARED)))
            Queue(i);
    const Int64 now = QueryPerformanceCounter();
    // Elapsed seconds times the sample rate give the frame: 0.1 s at 44100 Hz is frame 4410.
    const double elapsed = double(now - ReadingStart) / PerfFrequency * Audio.Format.SamplesPerSec;
    // The limit is applied before the conversion, so a long pause cannot overflow it. A clock
    // reading before the start gives -1, which leaves the samples as they are.
    Int64 pos = elapsed < 0 ? -1 : elapsed >= FramesPerBuffer ? FramesPerBuffer : Int64(elapsed);
    if (pos >= FramesPerBuffer) {
        UnprepareWaveHeader(Headers[Current]);
        Headers[Current].Flags &= ~WHDR_DONE;
        // Takes the first finished buffer by index and restarts the time. If none is finished, pos
        // stays at the end and the last samples are held.
        for (std::size_t i = 0; i < BufferCount; ++i)
            if (Headers[i].Flags & WHDR_DONE) {
                ReadingStart = now;
                Current = i;
                pos = 0;
                break;
            }
    }
    if (pos >= 0 && pos < FramesPerBuffer) {
        const Byte* frame = Buffers[Current].data() + std::size_t(pos) * Audio.Format.BlockAlign();
        Left = Sample(frame);
        // Within a frame the left sample comes first and the right one two bytes later.
        Right = Sample(frame + 2);
    }
    // Output 0 is "R" and output 1 "L", as named in OutputsCreated; a sample of 32767 gives 100.
    SetOutputValue(0, Right / 32767 * 100);
    SetOutputValue(1, Left / 32767 * 100);
}

void TBTAudioTrigger::SimulationStopped()
{
    if (Audio.IsOpen())
        Audio.Stop();
    Audio.Close();
}

TRowList AudioTriggerRows()
{
    return RowList(AudioTriggerRowTable);
}

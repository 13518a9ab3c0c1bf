// The audio input: captures stereo sound from the chosen device into four
// rotating buffers of a quarter second and outputs the left and right sample
// of the last full buffer in percent of full scale, replayed in real time.
#pragma once

#include "components/system/AudioInput.h"
#include "components/system/BT_Sound.h"

#include <array>
#include <vector>

class TBTAudioTrigger : public TLoudspeakerBT {
public:
    static constexpr std::size_t BufferCount = 4;
    static constexpr std::size_t BufferBytes = 200000;
    static constexpr Cardinal FramesPerBuffer = 11025;   // a quarter second

    explicit TBTAudioTrigger(const TComponentRow& row);

    Integer DeviceIndex = 0;   // in Audio.DeviceNames; 0: no device
    TAudioInput Audio;
    std::array<std::vector<Byte>, BufferCount> Buffers;
    std::array<TWaveHeader, BufferCount> Headers{};
    std::size_t Current = 0;
    Int64 ReadingStart = 0;
    Extended Left = 0;
    Extended Right = 0;

    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void PrepareRun() override;
    void Calculate() override;
    void SimulationStopped() override;
    void OutputsCreated() override;

private:
    void Queue(std::size_t i);
};

// The row of TBTAudioTrigger.
TRowList AudioTriggerRows();

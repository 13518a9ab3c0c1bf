// The capture devices of the wave-input service as a list with a no-device
// entry first, and one chosen device: opened with the capture format (stereo,
// 44100 Hz, 16 bits), started, stopped and closed again.
#pragma once

#include "platform/WaveIn.h"

#include <memory>
#include <vector>

class TAudioInput {
public:
    TAudioInput();

    // The no-device entry ("KEIN" / "NONE" / "AUCUN"), then every device's
    // product name in device-number order.
    std::vector<AnsiString> DeviceNames;
    Integer DeviceCount = 0;
    Integer DeviceID = 0;   // outside 0 .. DeviceCount - 1: none
    TWaveFormat Format;

    void EnumerateDevices();
    bool IsOpen() const { return device_ != nullptr; }
    // A device that cannot be opened shows the reason in a box "Audio Device".
    void Open();
    void Close();
    void Start();
    void Stop();
    // Another device: the open one is closed, and the new one opened when
    // the old one was open.
    void SetDeviceID(Integer value);

    TWaveInDevice* Device() const { return device_.get(); }

private:
    bool ValidDevice(Integer id) const { return id >= 0 && id < DeviceCount; }
    std::unique_ptr<TWaveInDevice> device_;
};

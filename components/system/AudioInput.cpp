/*
 * Keeps the device list and owns at most one open capture device. EnumerateDevices has to run
 * before Open, because DeviceCount starts at 0 and no number is valid until then; SetDeviceID does
 * this itself.
 */
#include "components/system/AudioInput.h"

#include "engine/Language.h"
#include "platform/Dialogs.h"

TAudioInput::TAudioInput()
{
    DeviceNames.push_back(ByLanguage<AnsiString>("KEIN", "NONE", "AUCUN"));
}

void TAudioInput::EnumerateDevices()
{
    DeviceNames = {ByLanguage<AnsiString>("KEIN", "NONE", "AUCUN")};
    for (AnsiString& name : WaveInBackend().DeviceNames())
        DeviceNames.push_back(std::move(name));
    // The no-device entry is not counted, so device n stands at DeviceNames[n + 1].
    DeviceCount = Integer(DeviceNames.size()) - 1;
}

void TAudioInput::Open()
{
    if (IsOpen() || !ValidDevice(DeviceID))
        return;
    AnsiString error;
    device_ = WaveInBackend().Open(DeviceID, Format, error);
    if (!device_)
        MessageBox(error, "Audio Device", MB_OK);
}

void TAudioInput::Close()
{
    if (!device_)
        return;
    device_->Reset();
    device_.reset();
}

void TAudioInput::Start()
{
    if (device_)
        device_->Start();
}

void TAudioInput::Stop()
{
    if (device_)
        device_->Stop();
}

void TAudioInput::SetDeviceID(Integer value)
{
    EnumerateDevices();
    // Must be read before Close, which makes IsOpen false.
    const bool wasOpen = IsOpen();
    Close();
    DeviceID = value;
    if (wasOpen && ValidDevice(value))
        Open();
}

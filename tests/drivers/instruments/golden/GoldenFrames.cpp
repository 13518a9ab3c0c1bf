#include "GoldenFrames.h"

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"

namespace {

std::vector<std::vector<TGoldenFrame> (*)()>& Families()
{
    static std::vector<std::vector<TGoldenFrame> (*)()> families;
    return families;
}

} // namespace

TGoldenRegistration::TGoldenRegistration(std::vector<TGoldenFrame> (*frames)())
{
    Families().push_back(frames);
}

std::vector<TGoldenFrame> AllGoldenFrames()
{
    std::vector<TGoldenFrame> all;
    for (const auto family : Families()) {
        std::vector<TGoldenFrame> frames = family();
        all.insert(all.end(), frames.begin(), frames.end());
    }
    return all;
}

TGoldenDecoder::TGoldenDecoder(const TGoldenFrame& golden)
{
    if (golden.Bus == TMeterBus::Serial) {
        serial_ = CreateDecoder(golden.Type);
        serial_->StopTimers();
    } else {
        usb_ = CreateHidMeter(golden.Type);
        usb_->PollTimer.SetEnabled(false);
    }
    if (golden.Preset) {
        TMultimeter& meter = Meter();
        for (Integer k = 1; k <= meter.KanalAnz(); ++k)
            meter.SetValue(k, Unchanged);
        meter.SetDisplayText(UnchangedText);
    }
    for (const std::string& frame : golden.Frames)
        Feed(frame);
}

TMultimeter& TGoldenDecoder::Meter() const
{
    return serial_ ? static_cast<TMultimeter&>(*serial_) : static_cast<TMultimeter&>(*usb_);
}

void TGoldenDecoder::Feed(const std::string& frame)
{
    if (serial_) {
        FeedFrame(*serial_, frame);
    } else {
        usb_->LineText = frame;
        usb_->Decode();
    }
}

/*
 * Collects the frame lists that the family files register while static objects initialise, and
 * replays a golden frame into a decoder of its bus and type. Only function addresses are stored
 * then; the frames are built anew on each AllGoldenFrames call. Those calls belong after static
 * initialisation, since an earlier one could miss families.
 */
#include "GoldenFrames.h"

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/IO_HID_DMM.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

std::vector<std::vector<TGoldenFrame> (*)()>& Families()
{
    // A local static is built on first use, so a registration in another source file may run first
    // and still find the vector.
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

std::vector<TGoldenFrame> FirstReadingFrames()
{
    std::vector<TGoldenFrame> first;
    std::set<std::pair<TMeterBus, Byte>> taken;
    for (TGoldenFrame& golden : AllGoldenFrames()) {
        const bool oneFrame = !golden.Frames.empty() &&
                              std::all_of(golden.Frames.begin(), golden.Frames.end(),
                                          [&](const std::string& f) { return f == golden.Frames.front(); });
        const bool reads = std::any_of(golden.Values.begin(), golden.Values.end(),
                                       [](double v) { return v != 0.0 && v != Unchanged; });
        // The insert stands last: a frame failing an earlier test must not take its bus and type's
        // place from a later one that qualifies.
        if (oneFrame && reads && golden.Frames.front().size() >= 4 && taken.insert({golden.Bus, golden.Type}).second)
            first.push_back(std::move(golden));
    }
    return first;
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
    // The preset goes in before any feeding; later it would overwrite the results.
    if (golden.Preset) {
        TMultimeter& meter = Meter();
        for (Integer k = 1; k <= meter.KanalAnz(); ++k)
            meter.SetValue(k, Unchanged);
        meter.SetDisplayText(TDeviceBytes::FromText(UnchangedText));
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
        usb_->LineText = TDeviceBytes(frame);
        usb_->Decode();
    }
}

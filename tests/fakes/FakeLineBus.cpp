/*
 * Joins a fake serial line to a chip model through the device's callbacks. Control compares the
 * line states with their shadows and passes only real changes to the chip, which may answer at
 * once through Drive. Both record into one list, in order, and Sampled replays it afterwards.
 */
#include "fakes/FakeLineBus.h"

#include <array>
#include <map>

namespace {

// Lines the program drives have no status bit and give 0, so Drive changes nothing for them.
Cardinal StatusBit(TBusLine line)
{
    switch (line) {
    case TBusLine::Cts: return MS_CTS_ON;
    case TBusLine::Dsr: return MS_DSR_ON;
    case TBusLine::Ri: return MS_RING_ON;
    case TBusLine::Dcd: return MS_RLSD_ON;
    default: return 0;
    }
}

} // namespace

TFakeLineBus::TFakeLineBus(std::shared_ptr<TFakeLineDevice> device, TLineChip& chip, Int64 clockStepNs)
    : device_(std::move(device)), chip_(chip), clock_(clockStepNs), scope_(clock_)
{
    chip_.Bus = this;
    // Taking over the present levels keeps a line that is already on from showing up as an edge at
    // the first control call.
    dtr_ = device_->Dtr();
    rts_ = device_->Rts();
    break_ = device_->Break();
    device_->OnControl = [this](TFakeLineDevice&) { Control(); };
    device_->OnWrite = [this](TFakeLineDevice&, std::string_view bytes) {
        for (const char c : bytes) {
            ++bytes_;
            chip_.Byte(static_cast<uint8_t>(c));
        }
    };
    device_->OnStatus = [this](TFakeLineDevice&) { chip_.Poll(); };
}

TFakeLineBus::~TFakeLineBus()
{
    // The callbacks capture this bus, while the shared device may live on after it.
    device_->OnControl = nullptr;
    device_->OnWrite = nullptr;
    device_->OnStatus = nullptr;
    chip_.Bus = nullptr;
}

void TFakeLineBus::Control()
{
    ++escapes_;
    const std::array<std::pair<TBusLine, bool>, 3> now = {
        std::pair{TBusLine::Dtr, device_->Dtr()}, {TBusLine::Rts, device_->Rts()}, {TBusLine::Break, device_->Break()}};
    for (const auto& [line, level] : now) {
        bool& shadow = line == TBusLine::Dtr ? dtr_ : line == TBusLine::Rts ? rts_ : break_;
        if (shadow == level)
            continue;
        // Shadow and record are brought up to date before the chip is called, so it sees the new
        // level and its reply is listed after the cause.
        shadow = level;
        edges_.push_back({clock_.Peek(), line, level});
        chip_.Edge(line, level);
    }
}

void TFakeLineBus::Drive(TBusLine line, bool level)
{
    const Cardinal bit = StatusBit(line);
    const Cardinal before = device_->Modem();
    const Cardinal after = level ? before | bit : before & ~bit;
    if (after == before)
        return;
    edges_.push_back({clock_.Peek(), line, level});
    device_->SetModem(after);
}

bool TFakeLineBus::Level(TBusLine line) const
{
    switch (line) {
    case TBusLine::Dtr: return dtr_;
    case TBusLine::Rts: return rts_;
    case TBusLine::Break: return break_;
    default: return (device_->Modem() & StatusBit(line)) != 0;
    }
}

void TFakeLineBus::Clear()
{
    edges_.clear();
    escapes_ = 0;
    bytes_ = 0;
}

std::vector<bool> TFakeLineBus::Sampled(TBusLine data, TBusLine clock, bool rising) const
{
    // The replay starts from the level each line had before its first
    // recorded edge.
    std::map<TBusLine, bool> level;
    // A line whose first edge goes high must have started low, and the other way round. A data
    // line with no edges has kept its present level throughout.
    for (const TBusEdge& edge : edges_)
        if (!level.contains(edge.Line))
            level[edge.Line] = !edge.Level;
    if (!level.contains(data))
        level[data] = Level(data);
    std::vector<bool> bits;
    for (const TBusEdge& edge : edges_) {
        // Order in the list decides: a data change recorded before the clock edge counts for this
        // sample, a chip's reply to that edge only for the next.
        level[edge.Line] = edge.Level;
        if (edge.Line == clock && edge.Level == rising)
            bits.push_back(level[data]);
    }
    return bits;
}

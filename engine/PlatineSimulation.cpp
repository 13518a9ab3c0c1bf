// The running circuit: preparation at the start (run lists, nets, input
// links, wired groups, reset), the step and the 50 ms tick, the live
// displays, the stop, and the walk over the components' retained states.
#include "engine/Platine.h"

#include "engine/DdeInterfaces.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/Nets.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"

#include <cstring>
#include <exception>
#include <unordered_map>

namespace {

// The preparation keeps the program responsive on large boards without
// paying for the message loop at every object.
constexpr std::size_t ResponsiveEvery = 64;

void KeepResponsive(std::size_t i)
{
    if (i % ResponsiveEvery == 0)
        ProcessMessages();
}

AnsiString PreparingTitle()
{
    return ByLanguage("Schaltung vorbereiten... ", "Preparing... ", "Pr\xE9paration... ");
}

// The first output on each net (index: net number) in the order of the
// collected components and, within a component, by output index: every
// input on the net takes it as its source.
std::vector<TBauteilPin*> FirstDrivers(const std::vector<TIOBauteil*>& collected, Integer netCount)
{
    std::vector<TBauteilPin*> drivers(static_cast<std::size_t>(netCount) + 1, nullptr);
    for (TIOBauteil* component : collected)
        for (TBauteilPin& output : component->Outputs)
            if (output.Stub && output.Stub->Net > 0 && output.Stub->Net <= netCount) {
                TBauteilPin*& driver = drivers[static_cast<std::size_t>(output.Stub->Net)];
                if (!driver)
                    driver = output.MarkReferenced();
            }
    return drivers;
}

TBauteilPin* DriverOf(const std::vector<TBauteilPin*>& drivers, const TSegment* stub)
{
    if (!stub || stub->Net <= 0 || static_cast<std::size_t>(stub->Net) >= drivers.size())
        return nullptr;
    return drivers[static_cast<std::size_t>(stub->Net)];
}

// Every output's group lists every output on its net, itself included, in
// collected order; an output without a stub is alone.
void BuildWiredGroups(const std::vector<TIOBauteil*>& collected, Integer netCount)
{
    const std::size_t nets = static_cast<std::size_t>(netCount) + 1;
    std::vector<std::size_t> start(nets + 1, 0);
    auto netOf = [&](const TBauteilPin& output) -> std::size_t {
        const TSegment* stub = output.Stub;
        return stub && stub->Net > 0 && stub->Net <= netCount ? static_cast<std::size_t>(stub->Net) : 0;
    };
    for (TIOBauteil* component : collected)
        for (const TBauteilPin& output : component->Outputs)
            if (const std::size_t net = netOf(output))
                ++start[net + 1];
    for (std::size_t net = 1; net <= nets; ++net)
        start[net] += start[net - 1];
    std::vector<TBauteilPin*> members(start[nets]);
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (TIOBauteil* component : collected)
        for (TBauteilPin& output : component->Outputs)
            if (const std::size_t net = netOf(output))
                members[fill[net]++] = &output;

    for (TIOBauteil* component : collected)
        for (TBauteilPin& output : component->Outputs) {
            const std::size_t net = netOf(output);
            if (net == 0) {
                output.WiredGroup.assign(1, &output);
                continue;
            }
            output.WiredGroup.assign(members.begin() + static_cast<std::ptrdiff_t>(start[net]),
                                     members.begin() + static_cast<std::ptrdiff_t>(start[net + 1]));
            if (output.WiredGroup.size() > 1)
                output.MarkReferenced();
        }
}

template <class F>
void ForEachHardwareDevice(const std::vector<TBauteil*>& objects, F&& f)
{
    for (TBauteil* object : objects) {
        if (AsWire(object))
            continue;
        if (auto* hardware = dynamic_cast<IHardwareComponent*>(object))
            if (IDevice* device = hardware->Driver())
                f(*device);
    }
}

void SetIdle(IDevice& device, const std::function<void()>& idle)
{
    device.OnIdle = idle;
    for (IDevicePort* port : device.DevicePorts())
        if (port)
            port->OnIdle = idle;
}

void ForgetDdeConversations(TPlatine& board)
{
    for (TBauteil* object : board.Objects) {
        if (AsWire(object))
            continue;
        if (auto* client = dynamic_cast<IDdeClient*>(object)) {
            client->Conversation = nullptr;
            client->Linked = false;
        }
        if (auto* macro = dynamic_cast<TMakro*>(object))
            if (TPlatine* inner = macro->InnerBoard())
                ForgetDdeConversations(*inner);
    }
}

// Frees the shared DDE conversations once every client on the circuit has let
// go of its own, so that no client keeps a freed one.
void FreeDdeConversations(TPlatine& root)
{
    ForgetDdeConversations(root);
    DdeConversationList.clear();
}

} // namespace

// ---- Preparation

void TPlatine::PrepareSimulation()
{
    if (ShellHooks.Progress.Start)
        ShellHooks.Progress.Start("Start...", true);
    try {
        Objects.SelectAll(false);
        // A device that waits while it opens steps the board: the lists of
        // the last start may name objects deleted since.
        ClearRunLists();
        BuildRunLists(*this);
        const Integer netCount = TNetNumbering().Number(*this);
        std::vector<TIOBauteil*> collected;
        CollectComponents(collected);
        const std::vector<TBauteilPin*> drivers = FirstDrivers(collected, netCount);
        PrepareCircuit(drivers);
        ConnectDdeClients();
        ClearWiredGroups();
        BuildWiredGroups(collected, netCount);
        ResetAllForStart();
        BuildStepProgram();
    } catch (...) {
        AbortPreparation();
        throw;
    }
    if (ShellHooks.Progress.Close)
        ShellHooks.Progress.Close();
}

void TPlatine::AbortPreparation()
{
    // Back to a board that steps nothing, with no device calling into it
    // and no conversation left open.
    DdeLinking = false;
    ClearRunLists();
    FreeDdeConversations(*this);
    if (ShellHooks.Progress.Close)
        ShellHooks.Progress.Close();
}

void TPlatine::ClearRunLists()
{
    for (TBauteil* object : Objects) {
        if (AsWire(object))
            continue;
        if (auto* macro = dynamic_cast<TMakro*>(object))
            if (TPlatine* inner = macro->InnerBoard())
                inner->ClearRunLists();
    }
    ForEachHardwareDevice(Objects.List(), [](IDevice& device) { SetIdle(device, nullptr); });
    EmptyRunLists();
}

void TPlatine::EmptyRunLists()
{
    calcList_.clear();
    tickList_.clear();
    macroList_.clear();
    wireList_.clear();
    stepProgram_.clear();
    gateCells_.clear();
    levels_.clear();
    changedCells_.clear();
    outsideReads_.clear();
    cellOuts_.clear();
    cellComponents_.clear();
    programBuilt_ = false;
}

void TPlatine::ResetNets()
{
    for (TBauteil* object : Objects)
        if (TSegment* wire = AsWire(object))
            wire->Net = 0;
}

void TPlatine::BuildRunLists(TPlatine& root)
{
    ResetNets();
    EmptyRunLists();
    const std::function<void()> idle = [&root] { root.Step(); };
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        KeepResponsive(i);
        TBauteil* object = Objects[i];
        if (TSegment* wire = AsWire(object)) {
            if (wire->NeedsTimerTick)
                tickList_.push_back(wire);
            wireList_.push_back(wire);
            wire->Driver = nullptr;
            wire->ShowLineStates = root.lineStatesSwitch_;
            wire->PinLevelsDirty = false;
            continue;
        }
        if (auto* hardware = dynamic_cast<IHardwareComponent*>(object))
            if (IDevice* device = hardware->Driver())
                SetIdle(*device, idle);
        if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
            calcList_.push_back(component);
            component->PrepareRun();
        }
        if (object->NeedsTimerTick)
            tickList_.push_back(object);
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            macroList_.push_back(macro);
            macro->InputDrivers.assign(static_cast<std::size_t>(macro->InputCount), nullptr);
            macro->OutputDrivers.assign(static_cast<std::size_t>(macro->OutputCount), nullptr);
        }
        object->ShowLineStates = root.lineStatesSwitch_;
        object->PinLevelsDirty = false;
    }
    ForEachHardwareDevice(Objects.List(), [](IDevice& device) { device.openDevice(); });
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->BuildRunLists(root);
}

void TPlatine::CollectComponents(std::vector<TIOBauteil*>& list) const
{
    for (TBauteil* object : Objects) {
        if (AsWire(object))
            continue;
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (TPlatine* inner = macro->InnerBoard())
                inner->CollectComponents(list);
        } else if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
            if (!dynamic_cast<TBTPin*>(component))
                list.push_back(component);
        }
    }
}

void TPlatine::PrepareCircuit(const std::vector<TBauteilPin*>& drivers)
{
    if (ShellHooks.Progress.SetTitle)
        ShellHooks.Progress.SetTitle(ownerMacro_ ? PreparingTitle() + ownerMacro_->Name : PreparingTitle());
    ResolveDrivers(drivers);
    Integer shown = -1;
    for (std::size_t i = 0; i < wireList_.size(); ++i) {
        KeepResponsive(i);
        const Integer percent = static_cast<Integer>(100 * i / wireList_.size());
        if (percent != shown && ShellHooks.Progress.SetPosition)
            ShellHooks.Progress.SetPosition(shown = percent);
        wireList_[i]->Driver = DriverOf(drivers, wireList_[i]);
    }
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->PrepareCircuit(drivers);
}

void TPlatine::ResolveDrivers(const std::vector<TBauteilPin*>& drivers)
{
    for (TIOBauteil* component : calcList_) {
        if (auto* macro = dynamic_cast<TMakro*>(component)) {
            // A macro's own pins get no source: the components inside read
            // the outer driver directly, since the nets are shared.
            for (Integer i = 0; i < macro->InputCount; ++i)
                macro->InputDrivers[static_cast<std::size_t>(i)] = DriverOf(drivers, macro->Inputs[i].Stub);
            for (Integer j = 0; j < macro->OutputCount; ++j)
                macro->OutputDrivers[static_cast<std::size_t>(j)] = DriverOf(drivers, macro->Outputs[j].Stub);
        } else if (!dynamic_cast<TBTPin*>(component)) {
            for (TBauteilPin& input : component->Inputs)
                input.Source = DriverOf(drivers, input.Stub);
        }
    }
}

void TPlatine::ConnectDdeClients()
{
    struct TLinking {
        TLinking() { DdeLinking = true; }
        ~TLinking() { DdeLinking = false; }
    } linking;
    for (TBauteil* object : Objects) {
        auto* client = AsWire(object) ? nullptr : dynamic_cast<IDdeClient*>(object);
        if (!client)
            continue;
        client->Conversation = nullptr;
        const AnsiString service = client->DdeService();
        const AnsiString topic = client->DdeTopic();
        IDdeConversation* conversation = nullptr;
        for (const TDdeConversationEntry& entry : DdeConversationList)
            if (entry.Service == service && entry.Topic == topic) {
                conversation = entry.Conversation.get();
                break;
            }
        if (!conversation && CreateDdeConversation) {
            std::unique_ptr<IDdeConversation> created = CreateDdeConversation();
            if (created) {
                conversation = created.get();
                TPlatine* root = RootBoard();
                conversation->OnClose = [root](IDdeConversation* closed) { root->DdeConversationClosed(closed); };
                DdeConversationList.push_back({service, topic, std::move(created)});
            }
        }
        if (!conversation) {
            client->Linked = false;
            continue;
        }
        client->Linked = conversation->SetLink(service, topic);
        client->Conversation = conversation;
        client->AttachItem(conversation);
    }
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->ConnectDdeClients();
}

void TPlatine::DdeConversationClosed(IDdeConversation* conversation)
{
    if (DdeLinking)
        return;
    // Clients on every board may share the conversation, so all of them
    // lose the link, not only those of the board that opened it.
    for (TBauteil* object : Objects) {
        if (AsWire(object))
            continue;
        if (auto* client = dynamic_cast<IDdeClient*>(object))
            if (client->Conversation == conversation)
                client->Linked = false;
        if (auto* macro = dynamic_cast<TMakro*>(object))
            if (TPlatine* inner = macro->InnerBoard())
                inner->DdeConversationClosed(conversation);
    }
}

void TPlatine::ClearWiredGroups()
{
    for (TIOBauteil* component : calcList_) {
        if (dynamic_cast<TBTPin*>(component))
            continue;
        for (TBauteilPin& output : component->Outputs)
            output.WiredGroup.clear();
    }
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->ClearWiredGroups();
}

void TPlatine::ResetAllForStart()
{
    for (std::size_t i = 0; i < calcList_.size(); ++i)
        calcList_[i]->ResetForStart();
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->ResetAllForStart();
}

// ---- The compiled step

// The cell of a plain logic component, when it can have one: its output is
// no text pin and alone on its net (a wired group needs the group's write).
bool TPlatine::MakeGateCell(TIOBauteil& component, TGateCell& cell, TCellSources& sources)
{
    const Integer table = component.PlainLogicTable();
    if (table < 0 || component.OutputCount != 1 || component.InputCount < 1 || component.InputCount > 2)
        return false;
    TBauteilPin& out = component.Outputs[0];
    if (out.IsTextPin() || out.WiredGroup.size() > 1)
        return false;
    // What each input reads for a level byte x of its source (as InputLogic).
    const TBauteilPin* in[2] = {&component.Inputs[0], component.InputCount == 2 ? &component.Inputs[1] : nullptr};
    auto reads = [&](Integer i, unsigned x) {
        const TBauteilPin* pin = in[i];
        if (!pin)
            return false;
        return pin->Source ? (x != 0) != pin->Inverted : !pin->Inverted;
    };
    sources[0] = in[0]->Source ? &in[0]->Source->Level : nullptr;
    sources[1] = in[1] && in[1]->Source ? &in[1]->Source->Level : nullptr;
    cell.In0 = 0;
    cell.In1Table = 0;
    for (unsigned x = 0; x < 4; ++x) {
        const unsigned a = reads(0, x & 1);
        const unsigned b = reads(1, x >> 1);
        const bool high = ((table >> (a | b << 1)) & 1) != 0;
        if (high != out.Inverted)
            cell.In1Table |= 1u << x;
    }
    return true;
}

void TPlatine::BuildStepProgram()
{
    stepProgram_.clear();
    gateCells_.clear();
    outsideReads_.clear();
    cellOuts_.clear();
    cellComponents_.clear();
    std::vector<TCellSources> sources;
    AppendStepProgram(*this, sources);
    const std::size_t cellCount = gateCells_.size();
    // The cells, the open input and at most two outside slots a cell: a
    // board beyond what the cells can name steps through Calculate.
    if (cellCount * 3 + 1 >= MaxLevelSlots) {
        stepProgram_.clear();
        programBuilt_ = false;
        return;
    }
    changedCells_.resize(cellCount);
    const auto openInput = static_cast<std::uint32_t>(cellCount);
    levels_.assign(cellCount + 1, 0);
    std::unordered_map<const Byte*, std::uint32_t> slotOf;
    for (std::size_t i = 0; i < cellCount; ++i) {
        levels_[i] = cellOuts_[i]->Level;
        slotOf.emplace(&cellOuts_[i]->Level, static_cast<std::uint32_t>(i));
    }
    // An open input reads the low level after the cells (its inversion is
    // folded into the table); outside slots follow, each copied once per
    // run that reads it.
    std::vector<std::size_t> readInItem;
    for (std::size_t k = 0; k < stepProgram_.size(); ++k) {
        TStepItem& item = stepProgram_[k];
        item.ReadFirst = static_cast<std::uint32_t>(outsideReads_.size());
        if (!item.Component && !item.Board)
            for (std::size_t i = item.First; i < item.Last; ++i)
                for (Integer input = 0; input < 2; ++input) {
                    const Byte* level = sources[i][input];
                    std::uint32_t slot = openInput;
                    if (level) {
                        const auto [it, added] = slotOf.emplace(level, static_cast<std::uint32_t>(levels_.size()));
                        if (added) {
                            levels_.push_back(*level);
                            readInItem.resize(levels_.size() - cellCount - 1, SIZE_MAX);
                        }
                        slot = it->second;
                        if (slot > openInput && readInItem[slot - openInput - 1] != k) {
                            readInItem[slot - openInput - 1] = k;
                            outsideReads_.push_back({slot, level});
                        }
                    }
                    if (input == 0)
                        gateCells_[i].In0 = slot;
                    else
                        gateCells_[i].In1Table |= slot << 4;
                }
        item.ReadLast = static_cast<std::uint32_t>(outsideReads_.size());
    }
    programGeneration_ = PinLinkGeneration;
    programBuilt_ = true;
}

void TPlatine::AppendStepProgram(const TPlatine& board, std::vector<TCellSources>& sources)
{
    for (TIOBauteil* component : board.calcList_) {
        // Their Calculate does nothing.
        if (dynamic_cast<TMakro*>(component) || dynamic_cast<TBTPin*>(component))
            continue;
        TGateCell cell;
        TCellSources cellSources;
        if (!MakeGateCell(*component, cell, cellSources)) {
            stepProgram_.push_back({component, nullptr, 0, 0, 0, 0});
            continue;
        }
        const auto index = static_cast<std::uint32_t>(gateCells_.size());
        gateCells_.push_back(cell);
        sources.push_back(cellSources);
        cellOuts_.push_back(&component->Outputs[0]);
        cellComponents_.push_back(component);
        if (stepProgram_.empty() || stepProgram_.back().Component || stepProgram_.back().Board)
            stepProgram_.push_back({nullptr, nullptr, index, index + 1, 0, 0});
        else
            stepProgram_.back().Last = index + 1;
    }
    for (TMakro* macro : board.macroList_)
        if (TPlatine* inner = macro->InnerBoard()) {
            AppendStepProgram(*inner, sources);
            stepProgram_.push_back({nullptr, inner, 0, 0, 0, 0});
        }
}

std::size_t TPlatine::RunGateCells(const TStepItem& item, std::size_t changes)
{
    Byte* levels = levels_.data();
    const TOutsideRead* reads = outsideReads_.data();
    for (std::uint32_t r = item.ReadFirst; r < item.ReadLast; ++r)
        levels[reads[r].Slot] = *reads[r].Level;
    // The cells read and write levels only, noting which ones changed with
    // no branch on the signal (levels change unpredictably).
    const TGateCell* cells = gateCells_.data();
    std::uint32_t* changed = changedCells_.data();
    for (std::uint32_t i = item.First; i < item.Last; ++i) {
        const TGateCell cell = cells[i];
        const Byte high =
            static_cast<Byte>((cell.In1Table & 15u) >> (levels[cell.In0] | levels[cell.In1Table >> 4] << 1) & 1u);
        changed[changes] = i;
        changes += high != levels[i];
        levels[i] = high;
    }
    return changes;
}

void TPlatine::WriteChangedPins(std::size_t changes)
{
    // Far enough ahead that the lines arrive while the pins before them are
    // written, also when other programs share the memory's bandwidth.
    constexpr std::size_t Ahead = 32;
    const Byte* levels = levels_.data();
    const std::uint32_t* changed = changedCells_.data();
    TBauteilPin* const* outs = cellOuts_.data();
    for (std::size_t k = 0; k < changes; ++k) {
        if (k + Ahead < changes)
            __builtin_prefetch(outs[changed[k + Ahead]], 1);
        TBauteilPin& out = *outs[changed[k]];
        const Byte high = levels[changed[k]];
        // The ten bytes with integer moves, as SetOutputLogic writes them.
        std::memcpy(&out.Value, &LogicLevels[high], ExtendedSize);
        out.Level = high;
    }
}

void TPlatine::RunStepProgram()
{
    // By index with a copy of each item: a handler nested in a component's
    // step may prepare the board again or change pins, and the rest of the
    // step then runs through the components' own Calculate.
    // The pins of the cells whose level changed are written once before
    // anything but a cell can read them: no cell reads a cell's pin (cells
    // read each other's levels), so the runs of the inner boards between
    // two components share one pass over their pins.
    std::size_t changes = 0;
    auto writePins = [&] {
        WriteChangedPins(changes);
        changes = 0;
    };
    const std::size_t count = stepProgram_.size();
    for (std::size_t i = 0; i < count && i < stepProgram_.size(); ++i) {
        const TStepItem item = stepProgram_[i];
        if (item.Component) {
            writePins();
            item.Component->Calculate();
        } else if (item.Board) {
            // A large tree has thousands of inner boards: their views are
            // looked at only while a board other than this one has a view.
            if (attachedViews_ > (View ? 1u : 0u) && item.Board->View) [[unlikely]] {
                writePins();
                item.Board->RefreshAfterStep();
            }
        } else if (programGeneration_ == PinLinkGeneration && item.Last <= gateCells_.size() &&
                   item.ReadLast <= outsideReads_.size()) [[likely]] {
            changes = RunGateCells(item, changes);
        } else {
            writePins();
            for (std::size_t k = item.First; k < item.Last && k < cellComponents_.size(); ++k)
                cellComponents_[k]->Calculate();
        }
    }
    writePins();
}

// ---- Stop

void TPlatine::StopSimulation()
{
    // One failing component must not keep the others running or leave a
    // device calling into the board: the first error is raised at the end.
    std::exception_ptr failure;
    StopBoard(failure);
    FreeDdeConversations(*this);
    if (failure)
        std::rethrow_exception(failure);
}

void TPlatine::StopBoard(std::exception_ptr& failure)
{
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TBauteil* object = Objects[i];
        if (AsWire(object))
            continue;
        // A large board takes its time to stop: the windows paint meanwhile;
        // the stop goes to its end.
        if (ShellHooks.Progress.Yield)
            ShellHooks.Progress.Yield();
        if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
            try {
                component->SimulationStopped();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        if (auto* hardware = dynamic_cast<IHardwareComponent*>(object))
            if (IDevice* device = hardware->Driver())
                SetIdle(*device, nullptr);
    }
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->StopBoard(failure);
}

// ---- Step and tick

void TPlatine::Step()
{
    if (!ParentBoard)
        ++stepCounter_;
    if (programBuilt_ && programGeneration_ == PinLinkGeneration) [[likely]] {
        // The root's program steps the inner boards too.
        RunStepProgram();
    } else {
        // By index and re-reading the size: handlers run nested inside a step.
        const std::size_t count = calcList_.size();
        for (std::size_t i = 0; i < count && i < calcList_.size(); ++i)
            calcList_[i]->Calculate();
        for (std::size_t i = 0; i < macroList_.size(); ++i)
            if (TPlatine* inner = macroList_[i]->InnerBoard())
                inner->Step();
    }
    if (View) [[unlikely]]
        RefreshAfterStep();
}

void TPlatine::RefreshAfterStep()
{
    // Above 60 steps per second the displays follow every (rate div 57)-th
    // step; slower circuits are redrawn by the tick alone.
    const auto rate = static_cast<Integer>(MeasuredStepRate);
    if (rate <= 60 || stepCounter_ % (rate / 57) != 0 || !BoardVisible())
        return;
    const TPlatine* root = RootBoard();
    if (root->lineStatesSwitch_)
        RecolourWires();
    if (root->componentStatesSwitch_)
        RefreshLiveStates();
}

void TPlatine::Tick()
{
    for (std::size_t i = 0; i < tickList_.size(); ++i)
        tickList_[i]->TimerTick();
    for (std::size_t i = 0; i < macroList_.size(); ++i)
        if (TPlatine* inner = macroList_[i]->InnerBoard())
            inner->Tick();
    if (!BoardVisible())
        return;
    const TPlatine* root = RootBoard();
    if (root->lineStatesSwitch_)
        RecolourWires();
    if (root->componentStatesSwitch_)
        RefreshLiveStates();
}

bool TPlatine::BoardVisible() const
{
    return View && View->BoardVisible();
}

void TPlatine::RecolourWires()
{
    for (TSegment* wire : wireList_) {
        // An undriven wire shows high; NaN counts as low.
        const bool level = !wire->Driver || wire->Driver->Value >= LogicThreshold;
        if (level == wire->LastLevel)
            continue;
        wire->LastLevel = level;
        if (TIOBauteil* owner = wire->Owner) {
            owner->PinLevelsDirty = true;
            owner->LiveStateDirty = true;
        } else {
            InvalidateObject(wire);
        }
    }
    // The components draw their pin levels in their own paint.
    for (TIOBauteil* component : calcList_)
        if (component->PinLevelsDirty) {
            InvalidateObject(component);
            component->PinLevelsDirty = false;
        }
}

void TPlatine::RefreshLiveStates()
{
    for (TIOBauteil* component : calcList_) {
        InvalidateObject(component);
        component->LiveStateDirty = false;
    }
}

// ---- Display switches and retained states

void TPlatine::SetDisplaySwitch(bool TBauteil::*displaySwitch, bool TBauteil::*dirty, bool show)
{
    const bool visible = BoardVisible();
    for (TBauteil* object : Objects) {
        object->*dirty = false;
        object->*displaySwitch = show;
        if (visible)
            InvalidateObject(object);
    }
    // The macros on the board now, which may differ from those of the last
    // start: one deleted since is gone.
    for (TBauteil* object : Objects)
        if (auto* macro = dynamic_cast<TMakro*>(object))
            if (TPlatine* inner = macro->InnerBoard())
                inner->SetDisplaySwitch(displaySwitch, dirty, show);
}

void TPlatine::SetShowLineStates(bool show)
{
    SetDisplaySwitch(&TBauteil::ShowLineStates, &TBauteil::PinLevelsDirty, show);
}

void TPlatine::SetShowComponentStates(bool show)
{
    SetDisplaySwitch(&TBauteil::ShowComponentStates, &TBauteil::LiveStateDirty, show);
}

namespace {

// A macro keeps no state of its own: its inner board's components keep
// theirs under that board's name.
void ForEachComponentWithState(const TPlatine& board,
                               const std::function<void(TBauteil&, const AnsiString&)>& visit)
{
    for (TBauteil* object : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (TPlatine* inner = macro->InnerBoard())
                ForEachComponentWithState(*inner, visit);
        } else {
            visit(*object, board.BoardName());
        }
    }
}

} // namespace

void TPlatine::SaveComponentStates(TCustomIniFile& ini)
{
    ForEachComponentWithState(*this,
        [&](TBauteil& object, const AnsiString& board) { object.SaveState(ini, board); });
}

void TPlatine::DeclareComponentStateKeys(TStateKeys& keys)
{
    ForEachComponentWithState(*this,
        [&](TBauteil& object, const AnsiString& board) { object.DeclareStateKeys(keys, board); });
}

void TPlatine::LoadComponentStates(TCustomIniFile& ini, Integer flag)
{
    ForEachComponentWithState(*this,
        [&](TBauteil& object, const AnsiString& board) { object.LoadState(ini, board, flag); });
}

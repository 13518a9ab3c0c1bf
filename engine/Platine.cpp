#include "engine/Platine.h"

#include "engine/AnsiLiteral.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Jump.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"
#include "engine/Text.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/FlagScope.h"
#include "platform/ScreenCursors.h"
#include "platform/StoredLimits.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Inside a catch: a stored number refused in a component's record goes on
// naming the component as the board shows it (its designator and number);
// any other error goes on as it is.
[[noreturn]] void RethrowNamingComponent(const TIOBauteil& component, Integer number)
{
    try {
        throw;
    } catch (const EStoredOutside& refused) {
        throw refused.Of(AnsiString(component.Designator) + std::to_string(number));
    }
}

bool IsFileStream(const TStream& stream)
{
    return dynamic_cast<const TFileStream*>(&stream) != nullptr;
}

// Closes the root board's progress report on every way out of a read.
struct TProgressScope {
    bool Active;
    ~TProgressScope()
    {
        if (Active && ShellHooks.Progress.Close)
            ShellHooks.Progress.Close();
    }
};

bool IsCancellation(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EOperationCancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The elements by their containers, each container's in their order; an
// element in no container is left out.
std::vector<std::pair<IDesign*, std::vector<IFP_Element*>>> ElementsByDesign(const std::vector<IFP_Element*>& elements)
{
    std::vector<std::pair<IDesign*, std::vector<IFP_Element*>>> byDesign;
    for (IFP_Element* element : elements) {
        IDesign* design = element->Design();
        if (!design)
            continue;
        auto entry = std::find_if(byDesign.begin(), byDesign.end(), [&](const auto& e) { return e.first == design; });
        if (entry == byDesign.end())
            entry = byDesign.emplace(byDesign.end(), design, std::vector<IFP_Element*>());
        entry->second.push_back(element);
    }
    return byDesign;
}

} // namespace

TPlatine::TPlatine()
{
    ProjectModified = true;
}

void TPlatine::SetView(IBoardView* view)
{
    if (View)
        --attachedViews_;
    if (view)
        ++attachedViews_;
    View = view;
}

TPlatine::~TPlatine()
{
    // A board that goes while it holds the pointer lets it go.
    if (cursorConfined_)
        ReleaseCursor();
    if (View)
        View->BoardDestroyed();
    SetView(nullptr);
    destroying_ = true;
    UpdateLocked = true;
    // The links from elsewhere in the circuit to the outputs going here are
    // cleared in one walk at the end.
    const TForgetBatch batch(*RootBoard());
    DiscardObjects();
}

void TPlatine::RemoveAllObjects()
{
    HideHint();
    const bool wasLocked = UpdateLocked;
    UpdateLocked = true;
    bool components = false;
    // The pieces in hand are let go while they still exist.
    ClearWorkList();
    {
        const TForgetBatch batch(*RootBoard());
        components = DiscardObjects();
    }
    jumpList_.clear();
    lastWire_ = nullptr;
    UpdateLocked = wasLocked;
    if (!wasLocked)
        Repaint();
    if (components) {
        Objects.NameAfterBoard();
        Objects.CreateDdeServerItems();
    }
}

void RemovePanelElements(const std::vector<IFP_Element*>& elements)
{
    for (auto& [design, group] : ElementsByDesign(elements))
        design->RemoveElements(group);
}

void DeselectPanelElements(const std::vector<IFP_Element*>& elements)
{
    for (auto& [design, group] : ElementsByDesign(elements))
        design->DeselectElements(group);
}

bool TPlatine::DiscardObjects()
{
    ForgetWireIndex();
    bool components = false;
    // The stubs let go of their pins first: a component may lie behind its stubs.
    for (TBauteil* object : Objects)
        if (TSegment* wire = AsWire(object))
            if (TBauteilPin* pin = wire->StubPin(); pin && pin->Stub == wire)
                pin->Stub = nullptr;
    if (OnDiscardObjects)
        OnDiscardObjects(this);
    // One by one from the end, so that every component's removal event fires
    // while the objects before it are still on the board.
    while (!Objects.empty()) {
        TBauteil* object = Objects.back();
        // Most objects are wires: they are told apart without a failing cast.
        if (auto* component = AsWire(object) ? nullptr : dynamic_cast<TIOBauteil*>(object)) {
            // A macro's circuit goes first, while its panel design still
            // holds the elements of the components inside.
            if (auto* macro = dynamic_cast<TMakro*>(component))
                macro->FreeInnerBoard();
            if (OnEntferneBauteil)
                OnEntferneBauteil(this, component);
            components = true;
        }
        Objects.Detach(object);
        delete object;
    }
    return components;
}

TPlatine::TForgetBatch::TForgetBatch(TPlatine& root) : Root(root)
{
    ++Root.forgetBatch_;
}

TPlatine::TForgetBatch::~TForgetBatch()
{
    if (--Root.forgetBatch_ > 0 || Root.pendingForget_.empty())
        return;
    std::vector<TPinRange> ranges;
    ranges.swap(Root.pendingForget_);
    const std::less<const TBauteilPin*> before;
    std::sort(ranges.begin(), ranges.end(), [&](const TPinRange& a, const TPinRange& b) { return before(a.first, b.first); });
    // Overlapping ranges (a list given again after it was rebuilt) become one.
    std::vector<TPinRange> merged;
    for (const TPinRange& range : ranges) {
        if (!merged.empty() && !before(merged.back().second, range.first)) {
            if (before(merged.back().second, range.second))
                merged.back().second = range.second;
        } else {
            merged.push_back(range);
        }
    }
    Root.ForgetPinRanges(merged);
}

TPlatine* TPlatine::RootBoard()
{
    TPlatine* board = this;
    while (board->ParentBoard)
        board = board->ParentBoard;
    return board;
}

// ---- Creating and taking in objects

TBauteil* TPlatine::CreateObject(const AnsiString& className)
{
    if (ShellHooks.CreateHardwareByLegacyName)
        if (TBauteil* hardware = ShellHooks.CreateHardwareByLegacyName(className))
            return hardware;
    return CreateBauteil(className);
}

void TPlatine::InstallHooks(TBauteil* object)
{
    if (auto* label = dynamic_cast<TText*>(object))
        label->OnNeuZeichnen = [this](TText* t) { InvalidateObject(t); };
    if (auto* macro = dynamic_cast<TMakro*>(object)) {
        macro->OnReadInner = [this](TMakro* m, TStream& stream, TReader& reader, Byte version) {
            ReadMacroRecord(m, stream, reader, version);
        };
        macro->OnWriteInner = [this](TMakro* m, TStream& stream, TWriter& writer) {
            WriteMacroRecord(m, stream, writer);
        };
    }
}

void TPlatine::AdoptComponent(TIOBauteil* component)
{
    component->OnPinsChanged = [this](TIOBauteil* c) { OnPinsChangedHandler(c); };
    component->OnBeforePinsChange = [this](TIOBauteil*) { DetachWires(); };
    if (auto* pin = dynamic_cast<TBTPin*>(component))
        pin->OnEdited = [this](TBTPin* p) { MacroPinEdited(p); };
    // A macro's panel takes its name where the macro is numbered
    // (NumberComponent), whichever way the macro came in.
    if (auto* macro = dynamic_cast<TMakro*>(component))
        InstallHooks(macro);
}

void TPlatine::InsertObject(TBauteil* object)
{
    // A macro keeps its inner board in Board.
    auto* macro = dynamic_cast<TMakro*>(object);
    if (!macro || !macro->InnerBoard())
        object->Board = this;
    object->Palette = BoardPalette;
    InstallHooks(object);
    HideHint();
    Objects.Append(object);
    if (auto* component = dynamic_cast<TIOBauteil*>(object)) {
        CreatePinStubs(component);
        AdoptComponent(component);
        Objects.NumberAndName({&component->ClassType()});
    }
    InvalidateObject(object);
}

// ---- The board part of the object stream

void TPlatine::WriteObjects(TStream& stream, TWriter& writer, bool selectionOnly)
{
    auto written = [&](const TBauteil* o) { return !IsStub(o) && (!selectionOnly || o->IsSelected()); };
    const auto count = std::count_if(Objects.begin(), Objects.end(), written);
    writer.WriteInteger(static_cast<Integer>(count));
    const bool root = ownerMacro_ == nullptr;
    Integer done = 0;
    for (TBauteil* object : Objects) {
        if (!written(object))
            continue;
        // A large board takes its time: the windows paint meanwhile, the
        // progress shows how far it is, and a stop or a request to end stops
        // the write (the caller drops what it wrote).
        if (root && ShellHooks.Progress.SetPosition)
            ShellHooks.Progress.SetPosition(static_cast<Integer>(100.0 * ++done / count));
        if (root)
            ShellHooks.Progress.YieldOrStop();
        writer.WriteString(object->ClassName());
        object->WriteData(stream, writer);
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (component && !WritingLibrary) {
            writer.WriteBoolean(component->PanelElement != nullptr);
            if (component->PanelElement && OnWriteFPDaten)
                OnWriteFPDaten(this, component, stream, writer);
        }
    }
    if (IsFileStream(stream))
        PrintLayout.Write(writer);
}

void TBoardPrintLayout::Write(TWriter& writer) const
{
    writer.WriteInteger(PrintOriginX);
    writer.WriteInteger(PrintOriginY);
    writer.WriteInteger(PreviewOffsetX);
    writer.WriteInteger(PreviewOffsetY);
    writer.WriteInteger(PrintSize);
    writer.WriteFloat(PrintScale);
    writer.WriteString(PrintHeadline);
    writer.WriteBoolean(PrintBlackWhiteOption);
    writer.WriteBoolean(PrintCentred);
    writer.WriteBoolean(PrintBackground);
    writer.WriteInteger(PrinterIndex);
    writer.WriteInteger(PrintOrientation);
    writer.WriteInteger(static_cast<Int64>(PrintTextLines.size()));
    for (const AnsiString& line : PrintTextLines)
        writer.WriteString(line);
}

namespace {

void ClampPrintSettings(TBoardPrintLayout& b)
{
    // A damaged file must not ask a dialog or a printer for a huge, negative
    // or undefined page; sound values stay exactly as stored.
    b.PrintSize = std::clamp<Integer>(b.PrintSize, 0, 200);
    if (!std::isfinite(b.PrintScale) || b.PrintScale < 0.1 || b.PrintScale > 10.0)
        b.PrintScale = std::exp(std::log(10.0) * (200 - b.PrintSize) / 100.0) / 10.0;
    b.PrintOriginX = std::clamp<Integer>(b.PrintOriginX, -1000000, 1000000);
    b.PrintOriginY = std::clamp<Integer>(b.PrintOriginY, -1000000, 1000000);
    b.PreviewOffsetX = std::clamp<Integer>(b.PreviewOffsetX, -1000000, 1000000);
    b.PreviewOffsetY = std::clamp<Integer>(b.PreviewOffsetY, -1000000, 1000000);
    b.PrintOrientation = std::clamp<Integer>(b.PrintOrientation, 0, 1);
    b.PrinterIndex = std::max<Integer>(b.PrinterIndex, -1);
}

}   // namespace

void TBoardPrintLayout::Read(TReader& reader)
{
    PrintOriginX = reader.ReadInteger();
    PrintOriginY = reader.ReadInteger();
    PreviewOffsetX = reader.ReadInteger();
    PreviewOffsetY = reader.ReadInteger();
    PrintSize = reader.ReadInteger();
    PrintScale = static_cast<double>(reader.ReadFloat());
    PrintHeadline = reader.ReadString();
    PrintBlackWhiteOption = reader.ReadBoolean();
    PrintCentred = reader.ReadBoolean();
    PrintBackground = reader.ReadBoolean();
    PrinterIndex = reader.ReadInteger();
    PrintOrientation = reader.ReadInteger();
    const Integer count = reader.ReadInteger();
    PrintTextLines.clear();
    // Lines are added as they are read: a damaged count ends at the stream's end.
    for (Integer i = 0; i < count; ++i)
        PrintTextLines.push_back(reader.ReadString());
    ClampPrintSettings(*this);
}


void TPlatine::ReadObjects(TStream& stream, TReader& reader, Byte version)
{
    ForgetWireIndex();
    const bool root = ownerMacro_ == nullptr;
    const AnsiString title = root ? ByLanguage("Öffnen... "_ansi, "Reading... ", "Lecture... ")
                                  : ByLanguage("Öffnen... "_ansi, "Reading... ", "Lecture... ") + ownerMacro_->Name;
    if (root) {
        if (ShellHooks.Progress.Start)
            ShellHooks.Progress.Start(title, IsFileStream(stream));
    } else if (ShellHooks.Progress.SetTitle) {
        ShellHooks.Progress.SetTitle(title);
    }
    TProgressScope progress{root};

    if (stream.Size() < 2)
        return;
    // Numbers, board names and DDE items are brought up to date once for the
    // whole read, on every way out, and then the read's end is announced;
    // each component read gets its own number at once, as the read event
    // may use it.
    TBoardObjects::TClassCounts numbers = Objects.CountClasses();
    std::unordered_set<const TClassInfo*> classesRead;
    struct TNamingScope {
        TPlatine& Board;
        const std::unordered_set<const TClassInfo*>& Classes;
        bool Done = false;
        void Finish(TBoardObjects::TNumberingStop stop)
        {
            Done = true;
            try {
                Board.Objects.NumberAndName(Classes, stop);
            } catch (const EOperationCancelled&) {
                // Stopped: what was read goes whole, as in the read itself.
                Board.designsToSort_.clear();
                throw;
            }
            for (IDesign* design : std::exchange(Board.designsToSort_, {}))
                design->SortByZOrder();
            if (Board.OnObjectsRead)
                Board.OnObjectsRead(&Board);
        }
        ~TNamingScope()
        {
            if (Done)
                return;
            try {
                Finish(TBoardObjects::TNumberingStop::Ends);
            } catch (...) {
                // On the way out of a failed read, whose error is the one reported.
            }
        }
    } naming{*this, classesRead};

    const Integer count = reader.ReadInteger();
    for (Integer i = 1; i <= count; ++i) {
        if (root && ShellHooks.Progress.SetPosition)
            ShellHooks.Progress.SetPosition(static_cast<Integer>(std::nearbyint(100.0 * i / count)));
        if (root) {
            try {
                ShellHooks.Progress.YieldOrStop();
            } catch (const EOperationCancelled&) {
                // Stopped: what was read goes whole (a paste's take-back, an
                // open's board), so numbers, panel pages and the panel's
                // pictures are not brought up to date for it first; the stop
                // ends the read at once.
                naming.Done = true;
                designsToSort_.clear();
                throw;
            }
        }
        std::unique_ptr<TBauteil> object(CreateObject(reader.ReadString()));
        object->Board = this;
        object->Palette = BoardPalette;
        // Most objects read are wires: they take no hooks and are no
        // components, which a failing cast would find only after comparing
        // class names along the whole hierarchy.
        const bool wire = IsWire(object.get());
        if (!wire)
            InstallHooks(object.get());
        auto* component = wire ? nullptr : dynamic_cast<TIOBauteil*>(object.get());
        try {
            object->ReadData(stream, reader, version);
        } catch (...) {
            // A macro may already have its circuit and its panel design.
            if (auto* macro = dynamic_cast<TMakro*>(component))
                macro->FreeInnerBoard();
            if (component && OnEntferneBauteil)
                OnEntferneBauteil(this, component);
            // Numbered as it would have been once read.
            if (component)
                RethrowNamingComponent(*component, numbers[&component->ClassType()] + 1);
            throw;
        }
        TBauteil* o = object.release();
        Objects.Append(o);
        if (component) {
            CreatePinStubs(component);
            const TClassInfo& cls = component->ClassType();
            classesRead.insert(&cls);
            Objects.NumberComponent(component, ++numbers[&cls]);
            Objects.NameObject(o);
            try {
                if (OnNeuesBauteil)
                    OnNeuesBauteil(this, component, stream, reader, version);
            } catch (...) {
                // The component stays on the board, fully hooked up.
                AdoptComponent(component);
                o->SetSelected(true);
                RethrowNamingComponent(*component, component->Number);
            }
            AdoptComponent(component);
        }
        o->SetSelected(true);
    }
    // A stop ends the numbering of what the root board read: a paste takes
    // its copy back, an open drops the board.
    naming.Finish(root ? TBoardObjects::TNumberingStop::Stops : TBoardObjects::TNumberingStop::Ends);
    if (version >= fvLooks && IsFileStream(stream))
        PrintLayout.Read(reader);
}

// ---- Clipboard

void TPlatine::CopySelection()
{
    if (!ClipboardStream)
        return;
    // Written aside first: a copy stopped half-way leaves the clipboard as
    // it was.
    TMemoryStream copy;
    WriteSelection(copy);
    // The pictures too, which a stop may end as well.
    if (View)
        View->CopySelectionPicture();
    *ClipboardStream = std::move(copy);
    ClipboardStream->SetPosition(0);
    if (OnAktTools)
        OnAktTools();
}

void TPlatine::WriteSelection(TMemoryStream& stream)
{
    TMemoryStream copy;
    {
        TWriter writer(copy, FilerBufferSize);
        WriteObjects(copy, writer, true);
        writer.FlushBuffer();
    }
    copy.SetPosition(0);
    stream = std::move(copy);
}

bool TPlatine::ClipboardFilled() const
{
    return ClipboardStream && !ClipboardStream->Bytes().empty();
}

void TPlatine::PasteFromStream(TStream& stream, Byte version)
{
    if (Mode == TBoardMode::Placing || stream.Size() < 3)
        return;
    ProjectModified = true;
    TakeSnapshot();
    PreviousMode = Mode;
    SavedCursor = View ? View->BoardCursor() : 0;
    Mode = TBoardMode::Placing;
    if (View)
        View->SetBoardCursor(crHand);

    Objects.SelectAll(false);
    try {
        TReader reader(stream, FilerBufferSize);
        ReadObjects(stream, reader, version);
        // The copies' panel elements selected with them. A large copy takes
        // its time: the progress shows, and a stop takes the copy back.
        for (std::size_t i = 0; i < Objects.size(); ++i) {
            TBauteil* object = Objects[i];
            if (!object->IsSelected())
                continue;
            ShellHooks.Progress.YieldOrStop();
            Objects.Select(object, false);
            Objects.Select(object, true);
        }
    } catch (...) {
        // Nothing hangs at the cursor: back to the mode before the paste; a
        // paste stopped half-way takes back what it had put down.
        stream.SetPosition(0);
        Mode = PreviousMode;
        if (View)
            View->SetBoardCursor(SavedCursor);
        if (IsCancellation(std::current_exception())) {
            // Nothing of the board met the copy yet (its wires join the
            // board's only once it is put down): the copy goes without the
            // deletion's detaching of the wires it touches, which would look
            // at every wire of the board beneath it, and unpainted; the
            // board is painted once it has gone.
            {
                const TFlagScope locked(UpdateLocked, true);
                DeleteSelected();
            }
            Repaint();
        }
        throw;
    }
    stream.SetPosition(0);

    const TRect r = Objects.GetObjectsRect(true);
    trackPoint_ = BoardToDeviceDelta(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Tracking = true;
    if (View)
        View->CentreMousePointer();
    // What hangs at the pointer stays on the board until it is placed.
    ConfineCursor();
}

// ---- Pin stubs

void TPlatine::CreatePinStubs(TIOBauteil* component)
{
    auto add = [&](TPinList& pins, bool isInput) {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            TBauteilPin& pin = pins[i];
            TSegment* stub = AddWire(TPoint{pin.X, pin.Y}, TPoint{pin.X, pin.Y});
            stub->Owner = component;
            stub->IsInputStub = isInput;
            stub->PinIndex = static_cast<Integer>(i);
            stub->Selected = true;
            pin.Stub = stub;
        }
    };
    add(component->Inputs, true);
    add(component->Outputs, false);
}

void TPlatine::RemovePinStubs(TIOBauteil* component)
{
    std::vector<TSegment*> stubs;
    for (TBauteil* object : Objects)
        if (auto* wire = AsWire(object); wire && wire->Owner == component)
            stubs.push_back(wire);
    for (TSegment* stub : stubs)
        RemoveObject(stub);
}

void TPlatine::OnPinsChangedHandler(TIOBauteil* component)
{
    RemovePinStubs(component);
    CreatePinStubs(component);
    NormaliseSelectedWires();
    if (dynamic_cast<TMakro*>(component))
        InvalidateObject(component);
    else
        Repaint();
}

// ---- Removing objects and the links to them

void TPlatine::DetachObject(TBauteil* object)
{
    // From the end: the pieces a drawing merges away are the newest.
    const bool followed = WireIndexCurrent();
    Objects.Detach(object);
    if (followed) {
        if (TSegment* wire = AsWire(object))
            wireIndex_->Remove(wire);
        WireIndexFollowed();
    } else {
        ForgetWireIndex();
    }
    std::erase(jumpList_, object);
    if (object == lastWire_)
        lastWire_ = nullptr;
    if (auto* wire = AsWire(object))
        if (TBauteilPin* pin = wire->StubPin(); pin && pin->Stub == wire)
            pin->Stub = nullptr;
}

void TPlatine::RemoveObject(TBauteil* object)
{
    if (!Objects.Contains(object))
        return;
    HideHint();
    auto* component = dynamic_cast<TIOBauteil*>(object);
    const TClassInfo* cls = nullptr;
    if (component) {
        // A macro's circuit goes first, while its panel design still holds
        // the elements of the components inside.
        if (auto* macro = dynamic_cast<TMakro*>(component))
            macro->FreeInnerBoard();
        if (OnEntferneBauteil)
            OnEntferneBauteil(this, component);
        cls = &component->ClassType();
        RemovePinStubs(component);
    }
    const TRect area = UpdateLocked ? TRect{} : object->GetBounds();
    DetachObject(object);
    UnqueueWire(object);
    delete object;
    if (!UpdateLocked && View)
        View->InvalidateDeviceRect(BoardMapping().LPtoDP(area));
    if (cls && !destroying_)
        Objects.NumberAndName({cls});
}

void TPlatine::ForgetPins(const TBauteilPin* pins, std::size_t count)
{
    if (destroying_ || count == 0)
        return;
    PinLinksChanged();
    if (forgetBatch_ > 0) {
        pendingForget_.emplace_back(pins, pins + count);
        return;
    }
    ForgetPinRanges({{pins, pins + count}});
}

void TPlatine::ForgetPinRanges(const std::vector<TPinRange>& ranges)
{
    // The ranges are sorted by start and do not overlap (each is one
    // component's output list).
    const std::less<const TBauteilPin*> before;
    auto among = [&](const TBauteilPin* p) {
        if (!p)
            return false;
        auto next = std::upper_bound(ranges.begin(), ranges.end(), p,
                                     [&](const TBauteilPin* q, const TPinRange& r) { return before(q, r.first); });
        return next != ranges.begin() && before(p, std::prev(next)->second);
    };
    for (TBauteil* object : Objects) {
        if (auto* wire = AsWire(object)) {
            if (among(wire->Driver))
                wire->Driver = nullptr;
            continue;
        }
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (!component)
            continue;
        for (TBauteilPin& input : component->Inputs)
            if (among(input.Source))
                input.Source = nullptr;
        for (TBauteilPin& output : component->Outputs)
            std::erase_if(output.WiredGroup, among);
        if (auto* macro = dynamic_cast<TMakro*>(component)) {
            for (auto* drivers : {&macro->InputDrivers, &macro->OutputDrivers})
                for (TBauteilPin*& driver : *drivers)
                    if (among(driver))
                        driver = nullptr;
            if (TPlatine* inner = macro->InnerBoard())
                inner->ForgetPinRanges(ranges);
        }
    }
}

// ---- Order, selection and editing

void TPlatine::SendToBack()
{
    // The order changes: the index's stamps no longer follow it.
    ForgetWireIndex();
    TakeSnapshot();
    Objects.SendSelectedToBack();
}

void TPlatine::EditSelection()
{
    TakeSnapshot();
    const auto first = std::find_if(Objects.begin(), Objects.end(),
                                     [](const TBauteil* o) { return o->IsSelected() && o->HasPropertyDialog; });
    if (first == Objects.end())
        return;
    TBauteil* edited = *first;
    if (edited->EditProperties() == IDOK && Objects.SelectedCount() > 1 &&
        MessageBox(Translate("Sämtliche Eigenschaften für gewählte Objekte übernehmen?"_ansi),
                   Translate("Eigenschaften"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        TMemoryStream record;
        {
            TWriter writer(record, FilerBufferSize);
            if (!dynamic_cast<TMakro*>(edited))
                edited->WriteData(record, writer);
            writer.FlushBuffer();
        }
        // Taken first: rebuilding a target's pins replaces stubs in the list.
        std::vector<TBauteil*> targets;
        std::copy_if(first + 1, Objects.end(), std::back_inserter(targets),
                     [](const TBauteil* o) { return o->IsSelected() && !IsWire(o); });
        for (TBauteil* target : targets) {
            // A macro's settings are its name; its record would also carry
            // the edited macro's inner circuit.
            if (auto* macro = dynamic_cast<TMakro*>(target)) {
                macro->Name = static_cast<TMakro*>(edited)->Name;
                if (macro->OnEdited)
                    macro->OnEdited(macro);
                InvalidateObject(macro);
                continue;
            }
            if (auto* hardware = dynamic_cast<IHardwareComponent*>(target))
                hardware->FreeDriver();
            const Integer x = target->X;
            const Integer y = target->Y;
            record.SetPosition(0);
            {
                TReader reader(record, FilerBufferSize);
                target->ReadData(record, reader, InMemoryVersion);
            }
            target->X = x;
            target->Y = y;
            if (auto* component = dynamic_cast<TIOBauteil*>(target)) {
                component->LayoutPins();
                OnPinsChangedHandler(component);
                // A macro pin's label names its outer pin, as after its own dialog.
                if (auto* pin = dynamic_cast<TBTPin*>(component); pin && pin->OnEdited)
                    pin->OnEdited(pin);
            } else {
                InvalidateObject(target);
            }
        }
    }
    NormaliseSelectedWires();
    ProjectModified = true;
}

void TPlatine::MirrorSelected()
{
    TakeSnapshot();
    const auto selected = Objects.SelectedComponents();
    if (selected.empty())
        return;
    TIOBauteil* component = selected.front();
    component->SetMirrored(!component->Mirrored);
    RemovePinStubs(component);
    CreatePinStubs(component);
    for (TPinList* pins : {&component->Inputs, &component->Outputs})
        for (TBauteilPin& pin : *pins)
            pin.Connected = false;
    NormaliseSelectedWires();
    ProjectModified = true;
    Repaint();
}

// ---- Names

void TPlatine::SetBoardName(const AnsiString& name)
{
    boardName_ = name;
    Objects.NameAfterBoard();
}

// ---- View

TMapping TPlatine::BoardMapping() const
{
    const auto pixelsPerInch = static_cast<Integer>(std::nearbyint(Zoom * 16));
    TMapping mapping;
    mapping.Mode = TMapMode::MM_ANISOTROPIC;
    mapping.WindowExt = {254, 254};
    mapping.ViewportExt = {pixelsPerInch, pixelsPerInch};
    mapping.WindowOrg = {0, 0};
    mapping.ViewportOrg = {Left, Top};
    return mapping;
}

void TPlatine::PrepareCanvas(TCanvas& canvas) const
{
    const TMapping mapping = BoardMapping();
    canvas.SetMapMode(mapping.Mode);
    canvas.SetWindowExt(mapping.WindowExt.X, mapping.WindowExt.Y);
    canvas.SetViewportExt(mapping.ViewportExt.X, mapping.ViewportExt.Y);
    canvas.SetWindowOrg(mapping.WindowOrg.X, mapping.WindowOrg.Y);
    canvas.SetViewportOrg(mapping.ViewportOrg.X, mapping.ViewportOrg.Y);
    canvas.SelectPalette(BoardPalette);
}

TPoint TPlatine::BoardToDeviceDelta(TPoint p) const
{
    TMapping mapping = BoardMapping();
    mapping.ViewportOrg = {0, 0};
    return mapping.LPtoDP(p);
}

void TPlatine::InvalidateObject(const TBauteil* object)
{
    if (View && !UpdateLocked)
        View->InvalidateDeviceRect(BoardMapping().LPtoDP(object->GetBounds()));
}

void TPlatine::Repaint()
{
    if (View && !UpdateLocked)
        View->RepaintBoard();
}

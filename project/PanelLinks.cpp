#include "project/PanelLinks.h"

#include "engine/Globals.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "panel/framework/Design.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/FlagScope.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A macro's outer pins: as many as there are macro pin components on its
// inner board, each named after its component.
void FollowMacroPins(TPlatine& inner)
{
    TMakro* macro = inner.OwnerMacro();
    macro->SetPinCount(inner.Objects.MacroPinCount());
    inner.Objects.NameMacroPins(*macro);
}

// Gives a pointer back its value when the scope ends, also by an exception.
class TRestoreOnExit {
public:
    explicit TRestoreOnExit(IDesign*& target) : target_(target), saved_(target) {}
    ~TRestoreOnExit() { target_ = saved_; }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    IDesign*& target_;
    IDesign* saved_;
};

// Counts a read nested in another while it lasts, also through an exception.
class TInnerRead {
public:
    explicit TInnerRead(Integer& depth) : depth_(depth) { ++depth_; }
    ~TInnerRead() { --depth_; }
    TInnerRead(const TInnerRead&) = delete;
    TInnerRead& operator=(const TInnerRead&) = delete;

private:
    Integer& depth_;
};

} // namespace

void TPanelLinks::Attach(TPlatine& board)
{
    board.OnNeuesBauteil = [this](TPlatine* b, TIOBauteil* component, TStream& stream, TReader& reader,
                                  Byte version) { ComponentRead(*b, *component, stream, reader, version); };
    board.OnEntferneBauteil = [this](TPlatine* b, TIOBauteil* component) { ComponentRemoved(*b, *component); };
    board.OnDiscardObjects = [this](TPlatine* b) { ObjectsDiscarded(*b); };
    board.OnObjectsRead = [this](TPlatine* b) { ObjectsRead(*b); };
    board.OnWriteFPDaten = [](TPlatine*, TIOBauteil* component, TStream& stream, TWriter& writer) {
        IFP_Element* element = component->PanelElement;
        if (IDesign* design = element->Design())
            design->WriteElement(element, stream, writer);
    };
    board.OnNeuesMakro = [this](TMakro* macro, TStream& stream, TPlatine* b, TReader& reader, Byte version) {
        ReadMacro(*macro, stream, *b, reader, version);
    };
}

void TPanelLinks::ComponentRead(TPlatine& board, TIOBauteil& component, TStream& stream, TReader& reader,
                                Byte version)
{
    // A library file carries no element data: nothing is read and no
    // element is made.
    if (!LibraryLoading) {
        if (!component.PanelElementClass.empty()) {
            // Whatever the stream holds, or leaves out, the element it makes
            // waits for the run.
            const TFlagScope fromStream(ElementsFromStream, true);
            IFP_Element* element = Design->AddElement(component.PanelElementClass);
            auto* own = dynamic_cast<TFP_Element*>(element);
            auto* design = dynamic_cast<TDesign*>(Design);
            // The element knows its container: removing and writing the
            // component go through it.
            if (own)
                own->OwnerDesign = design;
            element->SetElementName(component.Designator + std::to_string(component.Number));
            component.SetPanelElement(element);
            element->SetLinkedComponent(&component);
            if (reader.ReadBoolean()) {
                // An element that does not come from a file lands on the page shown.
                Design->SetNewElementPage(Panel->AktiveFrontplatte());
                Design->ReadElement(element, stream, reader, version);
                if (own && design && Pasted(stream))
                    design->MarkPasted(own);
            } else if (own && design) {
                // A new element: beside the others, not on top of them.
                design->PlaceNewElement(own);
            }
            elementsRead_ = true;
        } else {
            // The has-element flag of a class without element.
            reader.ReadBoolean();
        }
    }
    if (dynamic_cast<TBTPin*>(&component) && board.OwnerMacro())
        FollowMacroPins(board);
}

// What the read puts beside the elements already there: not a file's, and
// not inside a macro read along (its panel is new).
bool TPanelLinks::Pasted(const TStream& stream) const
{
    return innerReads_ == 0 && !dynamic_cast<const TFileStream*>(&stream);
}

void TPanelLinks::ReadMacro(TMakro& macro, TStream& stream, TPlatine& board, TReader& reader, Byte version)
{
    IDesign* const parent = Design;
    if (!macro.SubDesign) {
        auto* nested = dynamic_cast<TDesign*>(parent->AddElement("TDesign"));
        nested->OwnerDesign = dynamic_cast<TDesign*>(parent);
        nested->SetFrontplattenNR(Panel->AktiveFrontplatte());
        macro.SubDesign = nested;
        macro.ParentDesign = parent;
        if (auto* design = dynamic_cast<TDesign*>(parent); design && Pasted(stream))
            design->MarkPasted(nested);
    }
    macro.OnEdited = MacroEdited;
    TPlatine* inner = board.CreateInnerBoard(&macro);
    Attach(*inner);
    {
        // The inner board's elements go into the macro's own panel.
        const TRestoreOnExit restore(Design);
        Design = macro.SubDesign;
        const TInnerRead innerRead(innerReads_);
        inner->ReadObjects(stream, reader, version);
        macro.SubDesign->ReadFromStream(stream, reader, version);
    }
    if (auto* nested = dynamic_cast<TDesign*>(macro.SubDesign)) {
        const TRect content = nested->GetContentBounds();
        nested->SetBounds(nested->Left(), nested->Top(), content.Width() + 12, content.Height() + 12);
    }
    macro.SubDesign->SortByZOrder();
    macro.SubDesign->SetisVisible(!macro.SubDesign->HasOnlySubPanels());
    inner->NormaliseAllWires();
    FollowMacroPins(*inner);
}

// A board emptied or freed frees its components' elements together: one by
// one, from the last component as the board goes, each would be looked up
// in its panel's list of children from the front. A macro's panel still goes
// with the macro, once its circuit has gone.
void TPanelLinks::ObjectsDiscarded(TPlatine& board)
{
    std::vector<IFP_Element*> elements;
    for (TBauteil* object : board.Objects) {
        auto* component = AsWire(object) ? nullptr : dynamic_cast<TIOBauteil*>(object);
        if (!component || dynamic_cast<TMakro*>(component) || !component->PanelElement)
            continue;
        elements.push_back(component->PanelElement);
        component->SetPanelElement(nullptr);
    }
    RemovePanelElements(elements);
}

void TPanelLinks::ComponentRemoved(TPlatine& board, TIOBauteil& component)
{
    if (auto* macro = dynamic_cast<TMakro*>(&component)) {
        // Its circuit is gone already; its panel goes with it.
        if (macro->SubDesign && macro->ParentDesign)
            macro->ParentDesign->RemoveElement(macro->SubDesign);
        macro->SubDesign = nullptr;
        if (MacroRemoved)
            MacroRemoved();
    }
    // The pin is still on the board; the pins are named once the rest are
    // numbered again, after its removal.
    if (dynamic_cast<TBTPin*>(&component) && DeletingMacroPin && DeletingMacroPin() && board.OwnerMacro())
        board.OwnerMacro()->SetPinCount(board.Objects.MacroPinCount() - 1);
    if (IFP_Element* element = component.PanelElement) {
        component.SetPanelElement(nullptr);
        if (IDesign* design = element->Design())
            design->RemoveElement(element);
    }
}

void TPanelLinks::ObjectsRead(TPlatine& board)
{
    if (innerReads_ > 0 || !elementsRead_)
        return;
    elementsRead_ = false;
    UpdateMacroPanelVisibility(&board);
    Panel->CheckeFrontplattenNummern();
}

void UpdateMacroPanelVisibility(TPlatine* board)
{
    for (TPlatine* b = board; b && b->OwnerMacro(); b = b->ParentBoard)
        if (IDesign* design = b->OwnerMacro()->SubDesign)
            design->SetisVisible(!design->HasOnlySubPanels());
}

/*
 * Supplies the handlers through which a board creates, stores and removes panel elements and macro
 * contents. They share CurrentDesign, the design that receives new elements; reading a macro
 * points it at the macro's own design for the duration. Inner boards get the same handlers, so
 * nested macros are read by recursion. The handlers capture the host, which must therefore outlive
 * the boards it is attached to.
 */
#include "support/TestHost.h"

#include "engine/Globals.h"
#include "engine/Makro.h"
#include "engine/Platine.h"
#include "platform/Stream.h"

#include <string>

namespace {

// Restores a value on every way out of a scope.
template <class T>
struct TRestore {
    T& Target;
    T Saved;
    ~TRestore() { Target = Saved; }
};

} // namespace

void TTestHost::UpdateMacroPins(TMakro& macro)
{
    TPlatine* inner = macro.InnerBoard();
    if (!inner)
        return;
    // The count is set before the naming, so that the names meet the macro's current pins.
    macro.SetPinCount(inner->Objects.MacroPinCount());
    inner->Objects.NameMacroPins(macro);
}

void TTestHost::Attach(TPlatine& board)
{
    board.OnNeuesBauteil = [this](TPlatine* b, TIOBauteil* component, TStream& stream, TReader& reader,
                                  Byte) {
        if (!LibraryLoading) {
            // The flag is read even for a component without a panel element, which keeps the
            // reader in step with the stream. While a library loads, neither flag nor position is
            // read.
            const bool flag = reader.ReadBoolean();
            if (!component->PanelElementClass.empty()) {
                TFakeElement* element = CurrentDesign->AddElement(component);
                element->SetElementName(component->Designator + std::to_string(component->Number));
                component->SetPanelElement(element);
                if (flag) {
                    CurrentDesign->SetFrontplattenNR(ActivePage);
                    // Left comes before top, the order in which OnWriteFPDaten writes them.
                    const Integer left = reader.ReadInteger();
                    const Integer top = reader.ReadInteger();
                    element->SetBounds(left, top, element->Width(), element->Height());
                    if (!dynamic_cast<TFileStream*>(&stream))
                        element->SetFrontplattenNR(CurrentDesign->FrontplattenNR());
                }
            }
        }
        // A pin component read inside a macro changes the outer macro's pins at once.
        if (dynamic_cast<TBTPin*>(component) && b->OwnerMacro())
            UpdateMacroPins(*b->OwnerMacro());
    };
    board.OnWriteFPDaten = [](TPlatine*, TIOBauteil* component, TStream&, TWriter& writer) {
        writer.WriteInteger(component->PanelElement->Left());
        writer.WriteInteger(component->PanelElement->Top());
    };
    board.OnEntferneBauteil = [this](TPlatine*, TIOBauteil* component) {
        Removed.push_back(component);
        if (auto* macro = dynamic_cast<TMakro*>(component)) {
            if (auto* parent = dynamic_cast<TFakeDesign*>(macro->ParentDesign); parent && macro->SubDesign)
                parent->RemoveElement(macro->SubDesign);
            macro->SubDesign = nullptr;
        }
        if (IFP_Element* element = component->PanelElement) {
            // The link back to the component is cut before the design drops the element, and the
            // component's own pointer is cleared last.
            element->SetLinkedComponent(nullptr);
            if (auto* design = dynamic_cast<TFakeDesign*>(element->Design()))
                design->RemoveElement(element);
        }
        component->SetPanelElement(nullptr);
    };
    board.OnNeuesMakro = [this](TMakro* macro, TStream& stream, TPlatine* b, TReader& reader, Byte version) {
        // A macro that already has a design keeps it; otherwise a new one is added to the current
        // design on the active page.
        if (!macro->SubDesign) {
            TFakeDesign* design = CurrentDesign->AddDesign();
            design->SetFrontplattenNR(ActivePage);
            macro->SubDesign = design;
            macro->ParentDesign = CurrentDesign;
        }
        TPlatine* inner = b->CreateInnerBoard(macro);
        // Must come before ReadObjects, which needs the handlers for the components and macros
        // inside.
        Attach(*inner);
        {
            // Puts the outer design back even if reading throws; otherwise later elements would
            // land in the macro's design.
            TRestore<TFakeDesign*> restore{CurrentDesign, CurrentDesign};
            CurrentDesign = static_cast<TFakeDesign*>(macro->SubDesign);
            inner->ReadObjects(stream, reader, version);
            macro->SubDesign->ReadFromStream(stream, reader, version);
        }
        inner->NormaliseAllWires();
        UpdateMacroPins(*macro);
    };
}

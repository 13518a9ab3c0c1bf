/*
 * Keeps the ordered list of a board's objects together with their selection, numbers and names.
 * The list order is the basis: the end of the list is the front, and components are numbered per
 * class in list order, so moving objects leads to new numbers. Names are built from numbers, which
 * fixes the sequence in NumberAndName: numbers first, then inner boards and server paths, then the
 * DDE items. Selecting an object also selects its panel element in that element's design. Taking
 * an object off the list does not delete it.
 */
#include "engine/BoardObjects.h"

#include "engine/DdeInterfaces.h"
#include "engine/Globals.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "engine/ShellHooks.h"

#include <algorithm>
#include <iterator>
#include <string>

bool TBoardObjects::Contains(const TBauteil* object) const
{
    return std::find(list_.begin(), list_.end(), object) != list_.end();
}

// ---- Insert, remove and reorder

void TBoardObjects::Append(TBauteil* object)
{
    list_.push_back(object);
}

// Searches from the end, so the last occurrence goes. The base of a reverse iterator lies one
// place behind its element, hence the step with std::next before erasing. The object itself stays
// alive.
bool TBoardObjects::Detach(const TBauteil* object)
{
    const auto it = std::find(list_.rbegin(), list_.rend(), object);
    if (it == list_.rend())
        return false;
    list_.erase(std::next(it).base());
    return true;
}

// Needs a flag for each list place. Survivors move forward in one pass and keep their order: with
// B flagged, A B C writes C to the second place and shrinks to two.
void TBoardObjects::DetachFlagged(const std::vector<char>& gone)
{
    std::size_t kept = 0;
    for (std::size_t k = 0; k < list_.size(); ++k)
        if (!gone[k])
            list_[kept++] = list_[k];
    list_.resize(kept);
}

void TBoardObjects::BringSelectedToFront()
{
    // The count is taken before the loop, so objects appended on the way are not met again. The
    // selection keeps its order: with B and D selected, A B C D becomes A C B D.
    const std::size_t count = list_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TBauteil* object = list_[i];
        if (object && object->IsSelected()) {
            list_.push_back(object);
            list_[i] = nullptr;
            board_.InvalidateObject(object);
            ProjectModified = true;
        }
    }
    std::erase(list_, nullptr);
    NumberAndName(SelectedClasses());
}

void TBoardObjects::SendSelectedToBack()
{
    // The list grows while it is walked: each selected object leaves an empty
    // place behind and is put in front, so the selection ends up first, in
    // reverse order.
    for (std::size_t i = 0; i < list_.size(); ++i) {
        // After an insertion the emptied place is at i + 1, so the next step meets null and skips
        // it. With B and D selected, A B C D becomes D B A C.
        TBauteil* object = list_[i];
        if (object && object->IsSelected()) {
            list_[i] = nullptr;
            list_.insert(list_.begin(), object);
            board_.InvalidateObject(object);
            ProjectModified = true;
        }
    }
    std::erase(list_, nullptr);
    NumberAndName(SelectedClasses());
}

// ---- Selection

IFP_Element* TBoardObjects::PanelElementOf(TBauteil* object)
{
    // Wires, most of a large board, carry no panel element: their class is
    // not searched for one.
    if (IsWire(object))
        return nullptr;
    // A macro is answered with its SubDesign, even when that is null, before PanelElement is
    // considered.
    if (auto* macro = dynamic_cast<TMakro*>(object))
        return macro->SubDesign;
    if (auto* component = dynamic_cast<TIOBauteil*>(object))
        return component->PanelElement;
    return nullptr;
}

// Returns early when nothing changes, so the design is not told twice and nothing is redrawn. On
// deselecting, an element its design does not know clears that design's whole selection, and a
// known one is taken out only if it is selected there.
void TBoardObjects::Select(TBauteil* object, bool selected)
{
    if (object->IsSelected() == selected)
        return;
    object->SetSelected(selected);
    if (IFP_Element* element = PanelElementOf(object)) {
        if (selected)
            SelectPanelElement(element);
        else if (DeselectsWholeDesign(element))
            element->Design()->DeselectIndex(-1);
        else if (IDesign* design = element->Design(); design && design->IsSelected(element))
            design->DeselectElement(element);
    }
    board_.InvalidateObject(object);
}

void TBoardObjects::SelectPanelElement(IFP_Element* element)
{
    if (IDesign* design = element->Design())
        design->SelectElement(design->IndexOfElement(element));
}

bool TBoardObjects::DeselectsWholeDesign(IFP_Element* element)
{
    // An element its container does not know deselects every one of it.
    IDesign* design = element->Design();
    // True implies that there is a design, so callers may use Design() without testing it again.
    return design && design->IndexOfElement(element) == -1;
}

void TBoardObjects::SelectAll(bool selected)
{
    if (selected) {
        for (std::size_t i = 0; i < list_.size(); ++i)
            Select(list_[i], true);
        return;
    }
    // The elements leave their containers' selections together at the end.
    std::vector<IFP_Element*> elements;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        TBauteil* object = list_[i];
        if (!object->IsSelected())
            continue;
        object->SetSelected(false);
        // Only elements known to their design are collected; an unknown one clears its design's
        // selection at once, as in Select.
        if (IFP_Element* element = PanelElementOf(object)) {
            if (DeselectsWholeDesign(element))
                element->Design()->DeselectIndex(-1);
            else
                elements.push_back(element);
        }
        board_.InvalidateObject(object);
    }
    DeselectPanelElements(elements);
}

bool TBoardObjects::AnySelected() const
{
    return std::any_of(list_.begin(), list_.end(), [](const TBauteil* o) { return o->IsSelected(); });
}

// Wires are left out here but not in AnySelected, so a selection of wires alone gives 0 although
// something is selected.
Integer TBoardObjects::SelectedCount() const
{
    return static_cast<Integer>(
        std::count_if(list_.begin(), list_.end(), [](const TBauteil* o) { return o->IsSelected() && !IsWire(o); }));
}

std::vector<TIOBauteil*> TBoardObjects::SelectedComponents() const
{
    std::vector<TIOBauteil*> result;
    for (TBauteil* object : list_)
        if (auto* component = dynamic_cast<TIOBauteil*>(object); component && component->IsSelected())
            result.push_back(component);
    return result;
}

// Only components count, so selected wires or other objects beside the one component do not
// matter.
bool TBoardObjects::OneComponentSelected() const
{
    return SelectedComponents().size() == 1;
}

bool TBoardObjects::SelectedIsMacro() const
{
    const auto selected = SelectedComponents();
    return selected.size() == 1 && dynamic_cast<TMakro*>(selected.front());
}

TBauteil* TBoardObjects::SingleSelected() const
{
    if (SelectedCount() != 1)
        return nullptr;
    for (TBauteil* object : list_)
        if (object->IsSelected() && !IsWire(object))
            return object;
    return nullptr;
}

bool TBoardObjects::CanEditSelection() const
{
    const Integer count = SelectedCount();
    if (count == 1)
        return std::any_of(list_.begin(), list_.end(),
                           [](const TBauteil* o) { return o->IsSelected() && o->HasPropertyDialog; });
    // Reached with no selected object but wires, or with several others. Some selected object must
    // have a property dialog, and the last such one sets the class to compare with.
    const TBauteil* last = nullptr;
    for (const TBauteil* object : list_)
        if (object->IsSelected() && object->HasPropertyDialog)
            last = object;
    if (!last)
        return false;
    // The count can only be 0 here, so a wire with a dialog is enough.
    if (count <= 1)
        return true;
    // Several objects can be edited together only if they share one exact class; wires among them
    // are passed over.
    for (const TBauteil* object : list_)
        if (object->IsSelected() && !IsWire(object) && &object->ClassType() != &last->ClassType())
            return false;
    return true;
}

// Classes are identified by the address of their TClassInfo, so a derived class is a different
// entry from its base.
std::unordered_set<const TClassInfo*> TBoardObjects::SelectedClasses() const
{
    std::unordered_set<const TClassInfo*> classes;
    for (TBauteil* object : list_)
        if (auto* component = dynamic_cast<TIOBauteil*>(object); component && component->IsSelected())
            classes.insert(&component->ClassType());
    return classes;
}

TRect TBoardObjects::GetObjectsRect(bool selectedOnly) const
{
    // With no matching object the default rectangle is returned; found keeps that default out of
    // the union. Bounds 10,10,50,50 and 30,0,80,40 give 10,0,80,50.
    TRect r;
    bool found = false;
    for (const TBauteil* object : list_) {
        if (selectedOnly && !object->IsSelected())
            continue;
        const TRect b = object->GetBounds();
        if (!found) {
            r = b;
            found = true;
        } else {
            r = {std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
                 std::max(r.Bottom, b.Bottom)};
        }
    }
    return r;
}

// ---- Numbers and names

TBoardObjects::TClassCounts TBoardObjects::CountClasses() const
{
    TClassCounts counts;
    for (TBauteil* object : list_)
        if (auto* component = dynamic_cast<TIOBauteil*>(object))
            ++counts[&component->ClassType()];
    return counts;
}

// Renumbers without renaming inner boards or DDE items, which NumberAndName does in addition.
void TBoardObjects::RenumberClass(const TClassInfo& cls)
{
    RenumberClasses({&cls}, TNumberingStop::Ends);
}

void TBoardObjects::RenumberClasses(const std::unordered_set<const TClassInfo*>& classes, TNumberingStop stop)
{
    // Each class counts on its own from 1 in list order: two components of one class with one of
    // another between them get 1, 1 and 2. Classes not asked for keep their numbers.
    TClassCounts numbers;
    for (TBauteil* object : list_) {
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (!component || !classes.contains(&component->ClassType()))
            continue;
        // Part of a long command on a large board (a paste numbers every
        // component of its classes anew): its progress shows meanwhile; its
        // stop ends a read's numbering here (the read's objects go whole),
        // any other at the command's next step that can take back its work.
        if (stop == TNumberingStop::Stops)
            ShellHooks.Progress.YieldOrStop();
        else if (ShellHooks.Progress.Yield)
            ShellHooks.Progress.Yield();
        NumberComponent(component, ++numbers[&component->ClassType()]);
    }
    // The outer pins are named after the macro pin components' new numbers.
    if (TMakro* owner = board_.OwnerMacro(); owner && classes.contains(&TBTPin::StaticClass()))
        NameMacroPins(*owner);
}

void TBoardObjects::NumberAndName(const std::unordered_set<const TClassInfo*>& classes, TNumberingStop stop)
{
    if (classes.empty())
        return;
    RenumberClasses(classes, stop);
    // Inner boards are named after their macros' numbers, DDE items after the boards.
    NameAfterBoard();
    // NameAfterBoard has cleared the items of the servers on this board, so they are created again
    // once the new paths are set.
    CreateDdeServerItems();
}

void TBoardObjects::NumberComponent(TIOBauteil* component, Integer number)
{
    component->SetNumber(number);
    board_.InvalidateObject(component);
    // The number is read back from the component, so the names show what it actually holds. With
    // designator U and number 3 the panel element is called U3; a macro of type Counter named Left
    // gives its SubDesign the name Counter 3: Left.
    const AnsiString digits = std::to_string(component->Number);
    if (auto* macro = dynamic_cast<TMakro*>(component); macro && macro->SubDesign)
        macro->SubDesign->SetElementName(macro->GetTypeName() + " " + digits + ": " + macro->Name);
    if (component->PanelElement)
        component->PanelElement->SetElementName(component->Designator + digits);
}

Integer TBoardObjects::MacroPinCount() const
{
    return static_cast<Integer>(std::count_if(list_.begin(), list_.end(),
                                              [](const TBauteil* o) { return dynamic_cast<const TBTPin*>(o); }));
}

// If several pins share a number, the first in list order is returned, and NameMacroPins makes the
// same choice.
TBTPin* TBoardObjects::FindMacroPin(Integer k) const
{
    for (TBauteil* object : list_)
        if (auto* pin = dynamic_cast<TBTPin*>(object); pin && pin->Number == k)
            return pin;
    return nullptr;
}

void TBoardObjects::NameMacroPins(TMakro& macro) const
{
    // The first macro pin component of each number, found in one walk.
    std::vector<const TBTPin*> byNumber(static_cast<std::size_t>(std::max(macro.PinCount, 0)) + 1, nullptr);
    for (const TBauteil* object : list_)
        if (auto* pin = dynamic_cast<const TBTPin*>(object);
            pin && pin->Number >= 1 && pin->Number <= macro.PinCount && !byNumber[pin->Number])
            byNumber[pin->Number] = pin;
    // Places run from 1, so place 0 of byNumber stays unused. A number without a pin component
    // gets an empty name, which replaces an old one.
    for (Integer k = 1; k <= macro.PinCount; ++k)
        macro.SetPinName(k, byNumber[k] ? byNumber[k]->Label.Str() : AnsiString());
}

bool TBoardObjects::NamedByParent() const
{
    // False only for an inner board still called MAIN. Its DDE items wait until the board above
    // has given it a name.
    return !board_.OwnerMacro() || board_.BoardName() != "MAIN";
}

void TBoardObjects::NameAfterBoard()
{
    // On a board called MAIN a macro with designator M and number 2 names its inner board MAIN_M2,
    // so the macros must have their numbers first. Servers lose their items here because the path
    // has changed.
    const AnsiString& name = board_.BoardName();
    for (TBauteil* object : list_) {
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (TPlatine* inner = macro->InnerBoard())
                inner->SetBoardName(name + "_" + macro->Designator + std::to_string(macro->Number));
        }
        if (auto* server = dynamic_cast<IDdeServer*>(object)) {
            server->SetBoardPath(name);
            server->ClearItems();
        }
    }
}

void TBoardObjects::CreateDdeServerItems()
{
    // The test is repeated for each inner board on the way down, so a board still waiting for its
    // name also holds back the boards below it.
    if (!NamedByParent())
        return;
    for (TBauteil* object : list_) {
        if (auto* server = dynamic_cast<IDdeServer*>(object))
            server->CreateItems();
        if (auto* macro = dynamic_cast<TMakro*>(object))
            if (TPlatine* inner = macro->InnerBoard())
                inner->Objects.CreateDdeServerItems();
    }
}

// Does for one object what NameAfterBoard and CreateDdeServerItems do for the whole list, without
// numbering it, so its number must already be set. The path is set and old items are cleared even
// when new items have to wait.
void TBoardObjects::NameObject(TBauteil* object)
{
    const AnsiString& name = board_.BoardName();
    if (auto* macro = dynamic_cast<TMakro*>(object))
        if (TPlatine* inner = macro->InnerBoard())
            inner->SetBoardName(name + "_" + macro->Designator + std::to_string(macro->Number));
    auto* server = dynamic_cast<IDdeServer*>(object);
    if (server) {
        server->SetBoardPath(name);
        server->ClearItems();
    }
    if (!NamedByParent())
        return;
    if (server)
        server->CreateItems();
    if (auto* macro = dynamic_cast<TMakro*>(object))
        if (TPlatine* inner = macro->InnerBoard())
            inner->Objects.CreateDdeServerItems();
}

// The objects of one board in their order, which is both the drawing and the
// calculation order, with their selection and what follows from the order:
// every component numbered 1.. per class in list order, the inner boards
// named after their macros' numbers, the DDE items after the boards' names.
// The board owns the objects and decides what comes with putting one on it
// or taking one off (pin stubs, wire index, events); this list keeps the
// order and the numbers and names that hang on it.
#pragma once

#include "engine/Bauteil.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TPlatine;
class IFP_Element;
class TBTPin;
class TMakro;

class TBoardObjects {
public:
    explicit TBoardObjects(TPlatine& board) : board_(board) {}
    TBoardObjects(const TBoardObjects&) = delete;
    TBoardObjects& operator=(const TBoardObjects&) = delete;

    // ---- The list, read as a vector of the board's objects
    using const_iterator = std::vector<TBauteil*>::const_iterator;
    using const_reverse_iterator = std::vector<TBauteil*>::const_reverse_iterator;
    const std::vector<TBauteil*>& List() const { return list_; }
    const_iterator begin() const { return list_.begin(); }
    const_iterator end() const { return list_.end(); }
    const_reverse_iterator rbegin() const { return list_.rbegin(); }
    const_reverse_iterator rend() const { return list_.rend(); }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    TBauteil* operator[](std::size_t i) const { return list_[i]; }
    TBauteil* at(std::size_t i) const { return list_.at(i); }
    TBauteil* front() const { return list_.front(); }
    TBauteil* back() const { return list_.back(); }
    bool Contains(const TBauteil* object) const;

    // ---- Insert, remove and reorder. The list owns nothing: whoever takes
    // an object out deletes it.
    void Append(TBauteil* object);
    // Takes the object out, looking from the end (the newest objects are the
    // ones most often taken); false when it is not on the list.
    bool Detach(const TBauteil* object);
    // Takes out, in one pass, every object whose place is flagged in gone
    // (one flag per place of the list).
    void DetachFlagged(const std::vector<char>& gone);
    // The selected objects go to the end of the list (drawn last, on top) in
    // their order, or to its front in reverse order; each is repainted, the
    // project counts as modified and their classes are numbered again.
    void BringSelectedToFront();
    void SendSelectedToBack();

    // ---- Selection
    // Selects or deselects the object and its panel element (a macro's
    // panel design), and repaints it.
    void Select(TBauteil* object, bool selected);
    void SelectAll(bool selected);
    bool AnySelected() const;
    // Selected objects other than wires.
    Integer SelectedCount() const;
    bool OneComponentSelected() const;
    bool SelectedIsMacro() const;
    // The selected non-wire object when it is the only one, else nullptr.
    TBauteil* SingleSelected() const;
    // The selection can be edited: one object with a settings dialog, or
    // several of one class of which at least one has a dialog.
    bool CanEditSelection() const;
    std::vector<TIOBauteil*> SelectedComponents() const;
    // The classes of the selected components.
    std::unordered_set<const TClassInfo*> SelectedClasses() const;
    TRect GetObjectsRect(bool selectedOnly) const;   // 0,0,0,0 when no object qualifies

    // ---- Numbers and names
    using TClassCounts = std::unordered_map<const TClassInfo*, Integer>;
    // Components per class on the board.
    TClassCounts CountClasses() const;
    void RenumberClass(const TClassInfo& cls);
    // Whether a stop of the command under way may end a numbering: only
    // where what it numbers goes whole on a stop (a read's objects).
    enum class TNumberingStop { Ends, Stops };
    // Every component of these classes numbered again in one pass, then the
    // board names and DDE items that follow the numbers; nothing for no class.
    void NumberAndName(const std::unordered_set<const TClassInfo*>& classes,
                       TNumberingStop stop = TNumberingStop::Ends);
    // The number, and the names of its panel element or macro panel.
    void NumberComponent(TIOBauteil* component, Integer number);
    // The inner boards named after the board and their macros, the DDE
    // servers given the board's name with their items cleared.
    void NameAfterBoard();
    void CreateDdeServerItems();
    // What NameAfterBoard and CreateDdeServerItems do for this one object.
    void NameObject(TBauteil* object);

    // ---- Macro pin components (on an inner board), found by their numbers
    Integer MacroPinCount() const;
    TBTPin* FindMacroPin(Integer k) const;
    // Names every pin of the macro after the macro pin component of its
    // number on this board (an empty name where there is none).
    void NameMacroPins(TMakro& macro) const;

private:
    // A macro's panel design or a component's element, else nullptr.
    static IFP_Element* PanelElementOf(TBauteil* object);
    static void SelectPanelElement(IFP_Element* element);
    static bool DeselectsWholeDesign(IFP_Element* element);
    void RenumberClasses(const std::unordered_set<const TClassInfo*>& classes, TNumberingStop stop);
    // An inner board still named MAIN has not been named by its parent yet:
    // its DDE servers make no items.
    bool NamedByParent() const;

    TPlatine& board_;
    std::vector<TBauteil*> list_;
};

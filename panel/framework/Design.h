// The front-panel element that holds other elements: the root panel of the
// window and each macro's nested panel. It keeps its elements in one stacking
// order, shows only those of the active page, edits them with the mouse
// (selection frames, rubber band, pop-up menu, alignment, grid) or lets them
// work, stores its decorations and its own look in the design block, and
// passes run-time state, names, hotkeys and reset on to its children.
#pragma once

#include "panel/framework/FP_Element.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class TSizer;
class QTabBar;

// The window the container asks to show or hide its hint box: a widget above
// the container that implements this (the front-panel window).
class IPanelHintWindow {
public:
    virtual ~IPanelHintWindow() = default;
    // nullptr or an empty text hides the box.
    virtual void ShowHintText(const AnsiString* text) = 0;
};

class TDesign : public TFP_Element, public IDesign {
    ZK_CLASS(TDesign, TFP_Element)
public:
    TDesign();
    ~TDesign() override;

    bool isEditing = true;
    bool Shown = true;   // the published isVisible (QWidget has its own isVisible)
    Integer AktiveFrontplatte = 0;
    bool MovedDuringDrag = false;
    std::vector<TFP_Element*> Elements;   // owned; first = bottom
    std::vector<TFP_Element*> Selection;   // in the order the elements were selected
    QMenu* PopupMenu;
    bool IsRootPanel = false;
    QTabBar* PageTabs = nullptr;
    // "Properties..." with nothing selected (the window's panel dialog).
    std::function<void()> OnProperties;
    // Fired after the page tabs changed through the pop-up menu.
    std::function<void()> OnPageTabsChanged;
    // Where elements of other pages are parked; the root container makes its
    // own when the window gives it none.
    QWidget* HiddenPanel = nullptr;
    // The rubber band being dragged (container coordinates) and whether it shows.
    QRect RubberRect;
    bool RubberShown = false;

    // ---- IDesign
    TFP_Element* AddElement(const AnsiString& className) override;
    void RemoveElement(IFP_Element* element) override;
    void RemoveElements(const std::vector<IFP_Element*>& elements) override;
    Integer IndexOfElement(const IFP_Element* element) const override;
    void SelectElement(Integer index) override;
    bool IsSelected(const IFP_Element* element) const override;
    void DeselectElement(IFP_Element* element) override;
    void DeselectIndex(Integer index) override;
    void DeselectElements(const std::vector<IFP_Element*>& elements) override;
    void RenumberZOrder() override;
    void SortByZOrder() override;
    void RefreshTransparency(IFP_Element* requester) override;
    void WriteToStream(TStream& stream, TWriter& writer) override;
    void ReadFromStream(TStream& stream, TReader& reader, Byte version) override;
    void ReadElement(IFP_Element* element, TStream& stream, TReader& reader, Byte version) override;
    void WriteElement(IFP_Element* element, TStream& stream, TWriter& writer) override;
    void SetNewElementPage(Integer page) override { newElementPage_ = page; }
    void BringSelectionToFront() override;
    bool HasOnlySubPanels() const override;
    void SetisVisible(bool visible) override;
    // The same by the element class's pointer, compared as an address only:
    // an element already freed is simply not found. (Its pointer converted
    // to the interface, a virtual base, would read the freed object.)
    Integer IndexOfElement(const TFP_Element* element) const;
    void RemoveElement(TFP_Element* element);
    bool IsSelected(const TFP_Element* element) const;
    void DeselectElement(TFP_Element* element);

    // ---- Element overrides
    void Paint(TCanvas& canvas) override;
    void FollowPanelColours() override;
    void ResetToDefault() override;
    void ClearContents() override;
    void SetFrontplattenNR(Integer page) override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    bool MatchFullName(const AnsiString& prefix, const AnsiString& section) override;
    void HotkeyDown(Word key, Byte shift) override;
    void HotkeyUp(Word key, Byte shift) override;
    bool GetPublish() const override;
    void WriteHtmlTitle(THtmlLines& lines) override;
    // The container's detail page: its picture page and its whole content.
    void WriteHtmlDetails(THtmlLines& lines) override;

    // ---- Web pages
    // The action code of a value typed into a web form.
    static constexpr Byte WebValueCode = 12;
    // The published elements of a page (every page when negative) in web
    // sort order, nested containers with their whole content; with a control
    // id only the detail page of the element with that web id.
    void WritePanelHtml(Integer page, const AnsiString& controlId, THtmlLines& lines);
    // A browser's action, as the address carries it: parts joined by "&",
    // each naming an element by its web id (from "MainModul" on, up to "=");
    // code 12 passes the text after "=" as a value, other codes are clicks.
    // Each id and value is decoded on its own, so a "&" typed into a form
    // stays in its value.
    void DispatchWebAction(const AnsiString& text, Byte code);

    // ---- The container's own operations
    static bool IsDecoration(const TFP_Element* element);
    void RemoveDecorations();
    void SetisEditing(bool editing);
    void SendSelectionToBack();
    // The union of every element's rectangle; clears the selection first.
    TRect GetContentBounds();
    // Moves a new element to the first place of its page, row by row from the
    // cascade's start, where it lies inside the container and keeps a small
    // distance from every other element; where the page has no such place it
    // stays where the cascade put it.
    void PlaceNewElement(TFP_Element* element);
    void SetAktiveFrontplatte(Integer page);
    void MoveSelectionToPanel(Integer page);
    AnsiString GetPanelCaption() const;
    // 0 left, 1 right, 2 top, 3 bottom, 4 horizontal centre, 5 vertical centre.
    void AlignSelection(Integer kind);
    // The element list index at a point in container coordinates, -1 for none.
    Integer HitTest(QPoint point) const;
    // The frames' drag: moves every selected element by the frames' offset.
    void MoveSelection();
    void StartMoving();
    void EndMoving();
    // Moves the selection by one step as the window's cursor keys do.
    void MoveSelectionBy(Integer dx, Integer dy);
    // The frame's requests: select the unselected element above the point
    // instead (true when it did); drop the element from the selection.
    bool SizerHitRequest(TFP_Element* element, QPoint containerPoint);
    void SizerDeselectRequest(TFP_Element* element);
    // The mouse over the container (also what a frame passes on).
    void ContainerMouseMove(QPoint point, Qt::MouseButtons buttons);
    // The resize outline a frame shows, in container coordinates (empty: none).
    void ShowOutline(const QRect& outline);
    // The frames of the selection, drawn over the elements.
    TSizer* Frames() const { return frames_; }
    // Whether a child widget shows in the elements' background pictures.
    bool InPictures(const QWidget* child) const;
    // An element a paste put here with the stacking number it was copied
    // with: the next sort stacks it above what the container held, in the
    // copied order, where the paste's command brings its selection anyway.
    void MarkPasted(TFP_Element* element);
    // The parking panel of the page switching (nullptr for nested containers).
    QWidget* ParkingPanel();
    // The pop-up menu's commands.
    void PopupProperties();
    void PopupPanelLook();
    void PopupWebSettings();
    void DuplicateSelection();
    void DeleteSelection();
    void AddDecoration(const char* className);
    // Fills and enables the pop-up menu for the current selection.
    void PrepareMenu();
    TFP_Element* SelectedElement(std::size_t i) const;
    // Asks the window above for the hint box.
    void RequestHint(const AnsiString* text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Lets the selected elements at [first, last) go.
    void DeselectRange(std::size_t first, std::size_t last);

    TSizer* frames_;
    std::unique_ptr<QWidget> ownHiddenPanel_;
    Integer newElementPage_ = 0;
    QPoint rubberStart_;
    bool rubberDragging_ = false;
    // A press on a frame: the drag that follows moves the selection or
    // resizes through the frames.
    bool framePressed_ = false;
    // Every selected element, so that a large selection is not searched.
    std::unordered_set<const TFP_Element*> selected_;
    // The transparent elements whose pictures are being taken anew.
    std::unordered_set<const QWidget*> unpictured_;
    // Elements pasted since the last sort or numbering.
    std::unordered_set<const TFP_Element*> pasted_;
    std::vector<QAction*> menuItems_;
    // Every element by its own address and by its interface's, so that a
    // lookup does not search a large panel.
    std::unordered_map<const void*, TFP_Element*> members_;
    // The length searched for elements since the list was last numbered.
    mutable std::size_t searched_ = 0;

    void BuildMenu();
    // The union of the selected elements' frames (container coordinates).
    QRect SelectionBounds() const;
    // The topmost selected element whose frame holds a container point.
    TFP_Element* SelectedFrameAt(QPoint point) const;
    void NumberSlots(std::size_t from);
    // Numbers the pasted elements that show here above every other element.
    void LiftPasted();
    // Brings the widgets of the elements into the order of the element list.
    void RestackChildren();
    TFP_Element* MemberAt(const void* address) const;
    Integer SlotOf(TFP_Element* own) const;
    TFP_Element* ElementOf(const IFP_Element* element) const;
    bool IsTopContainer() const;
    void AddPageTab();
    void PlaceOnPages();
    // Moves an element of another page to the parking panel.
    void Park(TFP_Element* element);
    // Marks the whole container to be painted anew, once until it is painted.
    void MarkWholeForPaint();
    bool wholeMarked_ = false;
};

// The name without folder and extension, in upper case (the project title).
AnsiString FileTitleUpper(const AnsiString& fileName);

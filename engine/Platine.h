// A board: the object list of one circuit (the root board of the project or
// the hidden inner board of a macro), its part of the object stream, pin
// stubs, numbering and names, selection, clipboard copy and paste, and the
// normalisation that keeps wires joined end to end; and, for its view, zoom,
// painting and the mouse editing. A board works without a window; when a
// view shows it, repaint and scroll requests go to the view.
#pragma once

#include "engine/Bauteil.h"
#include "engine/BoardObjects.h"
#include "engine/Feedback.h"
#include "engine/LiveWireIndex.h"
#include "platform/Canvas.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

class TSegment;
class TWireIndex;
class TMakro;
class IDesign;
class TBTJump;
class TBTPin;
class TMemoryStream;
class IDdeConversation;

// What the board needs of the widget that shows it.
class IBoardView {
public:
    virtual ~IBoardView() = default;
    // Schedule a repaint of a rectangle in the view's pixels, without erasing.
    virtual void InvalidateDeviceRect(const TRect& rect) = 0;
    virtual void RepaintBoard() = 0;
    virtual Integer BoardCursor() const = 0;
    virtual void SetBoardCursor(Integer cursor) = 0;
    // Put the mouse pointer in the middle of the board's parent window.
    virtual void CentreMousePointer() = 0;
    // The selection as a picture on the system clipboard.
    virtual void CopySelectionPicture() = 0;
    // The scroll box around the board: its outer size, and its client area
    // in screen pixels.
    virtual TPoint ScrollBoxSize() const = 0;
    // The part of the scroll box that shows a board of that size in pixels:
    // what its scroll bars leave.
    virtual TPoint VisibleAreaSize(TPoint) const { return ScrollBoxSize(); }
    virtual TRect ScrollBoxScreenRect() const = 0;
    // The mouse pointer at the latest mouse event, in screen pixels.
    virtual TPoint CursorScreenPos() const = 0;
    // While a drag, a wire or a placement confines the pointer to the scroll
    // box, the view takes every mouse event, also from outside it, and keeps
    // the pointer inside.
    virtual void HoldMousePointer(bool) {}
    // The board's size changed (zoom): new scroll ranges, same offsets.
    virtual void BoardResized() = 0;
    // The board changed its zoom or wants other scroll offsets: the scroll
    // box scrolls to ScrollX, ScrollY as far as it can and the board takes
    // back the offsets it got.
    virtual void BoardChanged() = 0;
    virtual void BoardDestroyed() = 0;
    // False while the view cannot be seen; the live displays skip it then.
    virtual bool BoardVisible() const { return true; }
    // The board ended its mouse editing from outside (it is replaced or its
    // window closes): a press the scroll box took ends as well.
    virtual void MouseEditingEnded() {}
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// What the view widget that shows a board calls: the mouse inside the board
// control, the wheel, the auto-scroll timer, the paint and the picture copy.
// The board implements it privately, so only a holder of this interface (the
// view, a test standing in for it) drives the board's mouse.
class IShownBoard {
public:
    // Shift is the shift-state byte (0x01 Shift, 0x02 Alt, 0x04 Ctrl); X, Y
    // are pixels relative to the board control.
    virtual void MouseDown(TMouseButton button, Byte shift, Integer x, Integer y) = 0;
    virtual void MouseUp(TMouseButton button, Byte shift, Integer x, Integer y) = 0;
    virtual void MouseMove(Byte shift, Integer x, Integer y) = 0;
    virtual void DblClick() = 0;
    virtual void WheelZoom(bool up) = 0;
    virtual void AutoScrollTick() = 0;
    // Hides the main window's hint box: the mouse left the board, or what the
    // box described changed (objects added or removed, zoom, scrolling).
    virtual void HideHint() = 0;
    // Background, grid, objects and the editing feedback.
    virtual void Paint(TCanvas& canvas) = 0;
    // The selected objects, drawn unselected, on the system clipboard as a
    // picture (SVG and PNG).
    virtual void CopyAsMetafile() = 0;

protected:
    ~IShownBoard() = default;
};

// What the project reader and writer need of a board: its block of a
// project, macro or library file (and of the clipboard copy, which the board
// writes itself).
class IBoardFile {
public:
    virtual void WriteObjects(TStream& stream, TWriter& writer, bool selectionOnly) = 0;
    virtual void ReadObjects(TStream& stream, TReader& reader, Byte version) = 0;

protected:
    ~IBoardFile() = default;
};

// What runs a project's circuit on the root board: the start, the steps, the
// timer ticks and the stop, the two display switches, and the components'
// retained states. The simulation control and the run-state file hold the
// board as nothing more. The rest of the board is the editor's.
class IBoardStep {
public:
    // The start: run lists, nets, input links, DDE clients, wired groups,
    // reset. On an error the board steps nothing.
    virtual void PrepareSimulation() = 0;
    // Every component's stop hook, devices detached, DDE conversations freed.
    virtual void StopSimulation() = 0;
    virtual void Step() = 0;
    virtual void Tick() = 0;
    virtual void SetShowLineStates(bool show) = 0;
    virtual void SetShowComponentStates(bool show) = 0;
    virtual void SaveComponentStates(TCustomIniFile& ini) = 0;
    virtual void LoadComponentStates(TCustomIniFile& ini, Integer flag) = 0;
    // Every key SaveComponentStates may write, in any state of the components.
    virtual void DeclareComponentStateKeys(TStateKeys& keys) = 0;

    // Beside the calls, on the root board: the steps since the last rate
    // display (the step counts them, the control reads and clears them), the
    // running flag the control sets for the board's background, and the two
    // display switches as the control's buttons stand (SetShowLineStates and
    // SetShowComponentStates hand them to the objects).
    virtual Integer StepCounter() const = 0;
    virtual void SetStepCounter(Integer steps) = 0;
    virtual bool Running() const = 0;
    virtual void SetRunning(bool running) = 0;
    virtual bool LineStatesSwitch() const = 0;
    virtual void SetLineStatesSwitch(bool on) = 0;
    virtual bool ComponentStatesSwitch() const = 0;
    virtual void SetComponentStatesSwitch(bool on) = 0;

protected:
    ~IBoardStep() = default;
};

// The board editor's mouse mode: zoom, select and move, wire, place (a
// pasted or picked object hangs at the cursor), text.
enum class TBoardMode : Byte { Zoom, Select, Wire, Placing, Text };

// What the main window's editing commands use of the shown board: the
// clipboard, the selection and its order, the zoom commands, the mouse mode
// and the view's cursor. The commands hold the board as nothing more.
class IBoardEditor {
public:
    // The mouse mode a command chose, also the one a placement returns to,
    // with the view's cursor for it.
    virtual void SetMode(TBoardMode mode, Integer cursor) = 0;
    // The middle of the scroll box in board-control pixels, where the zoom
    // commands zoom.
    virtual TPoint ViewCentre() const = 0;
    virtual void CopySelection() = 0;
    // The selection's records as copy puts them on the clipboard, into the
    // stream alone (a duplicate's own copy): the clipboard and its picture
    // stay as they are. Stopped half-way, the stream is left as it was.
    virtual void WriteSelection(TMemoryStream& stream) = 0;
    virtual void PasteFromStream(TStream& stream, Byte version) = 0;
    // The undo hook: every edit asks for a snapshot first.
    virtual void TakeSnapshot() = 0;
    virtual void DeleteSelected() = 0;
    virtual void SelectAll(bool selected) = 0;
    virtual Integer SelectAllLooseWires() = 0;
    // The selected non-wire object when it is the only one, else nullptr.
    virtual TBauteil* SingleSelected() const = 0;
    virtual void BringToFront() = 0;
    virtual void SendToBack() = 0;
    virtual void EditSelection() = 0;
    virtual void MirrorSelected() = 0;
    virtual void ZoomIn(TPoint controlPoint) = 0;
    virtual void ZoomOut(TPoint controlPoint) = 0;
    virtual void ZoomToFit() = 0;
    virtual void ZoomToObjects(bool selectedOnly) = 0;
    virtual void Repaint() = 0;
    // The board is replaced or its window closes: what the mouse left
    // half-done ends (a wire being drawn as a right click ends it, an object
    // hanging at the pointer is taken away, a frame is dropped, a drag ends
    // where it got to) and the pointer is free again.
    virtual void EndMouseEditing() = 0;

protected:
    ~IBoardEditor() = default;
};

// The board's message to the main window with the hint text of the object
// under the mouse (a zero-terminated text in lParam, 0 to hide the hint).
inline constexpr Cardinal WM_BOARDHINT = 0x0400 + 15;
// A component's message to the main window to repaint it on the shown board
// (the object in lParam), sent when its selection changes.
inline constexpr Cardinal WM_BOARDREPAINTOBJECT = 0x0400 + 1;

// How a board is printed, in the order of its record at the end of the
// board's part of a project file.
struct TBoardPrintLayout {
    Integer PrintOriginX = 0;     // board units
    Integer PrintOriginY = 0;
    Integer PreviewOffsetX = 0;   // preview pixels
    Integer PreviewOffsetY = 0;
    Integer PrintSize = 120;      // the size bar's position 0..200
    double PrintScale = 0.5;
    AnsiString PrintHeadline;
    bool PrintBlackWhiteOption = true;
    bool PrintCentred = true;
    bool PrintBackground = false;
    Integer PrinterIndex = -1;    // -1: the default printer
    Integer PrintOrientation = 0;
    std::vector<AnsiString> PrintTextLines;

    void Write(TWriter& writer) const;
    // Values a damaged record cannot print with are brought into range.
    void Read(TReader& reader);
};

inline constexpr Byte InMemoryVersion = 255;   // records copied inside the program

class TPlatine : public IShownBoard, public IBoardFile, public IBoardStep, public IBoardEditor {
public:
    TPlatine();
    virtual ~TPlatine();
    TPlatine(const TPlatine&) = delete;
    TPlatine& operator=(const TPlatine&) = delete;

    // ---- Object list and stream
    // Every object on the board, owned; drawing order and calculation order.
    TBoardObjects Objects{*this};
    TBoardMode Mode = TBoardMode::Select;
    TBoardMode PreviousMode = TBoardMode::Select;
    void SetMode(TBoardMode mode, Integer cursor) final;
    TMemoryStream* ClipboardStream = nullptr;   // shared, owned by the main window
    bool WritingLibrary = false;
    const AnsiString& BoardName() const { return boardName_; }
    const TPalette* BoardPalette = nullptr;
    TMakro* OwnerMacro() const { return ownerMacro_; }   // inner boards: the macro
    TPlatine* ParentBoard = nullptr;            // inner boards: the board holding the macro

    // Kept in the board's part of a project file; the print dialog edits it.
    TBoardPrintLayout PrintLayout;

    std::function<void(TPlatine* board, TIOBauteil* component, TStream& stream, TReader& reader, Byte version)>
        OnNeuesBauteil;
    std::function<void(TPlatine* board, TIOBauteil* component, TStream& stream, TWriter& writer)> OnWriteFPDaten;
    std::function<void(TPlatine* board, TIOBauteil* component)> OnEntferneBauteil;
    // Every object is about to go (the board emptied or freed), before the
    // removal events of its components.
    std::function<void(TPlatine* board)> OnDiscardObjects;
    // Once after a read (of a file, the library or a paste), also a failed
    // one: what depends on all the components read is brought up to date once.
    std::function<void(TPlatine* board)> OnObjectsRead;
    std::function<void()> OnAktTools;
    // A macro record is being read: create the inner board and the panel
    // design when needed, read the inner board part and the design block,
    // and give the macro its pins.
    std::function<void(TMakro* macro, TStream& stream, TPlatine* board, TReader& reader, Byte version)>
        OnNeuesMakro;

    TPlatine* RootBoard();
    // ---- IBoardFile (the project reader and writer)
    void WriteObjects(TStream& stream, TWriter& writer, bool selectionOnly) final;
    void ReadObjects(TStream& stream, TReader& reader, Byte version) final;
    void CopySelection() final;
    void WriteSelection(TMemoryStream& stream) final;
    void PasteFromStream(TStream& stream, Byte version) final;
    bool ClipboardFilled() const;
    // Appends an object made outside a stream the way the reader takes one in
    // (board, palette, stubs, number, names, hooks), without the read event.
    void InsertObject(TBauteil* object);
    void CreatePinStubs(TIOBauteil* component);
    void RemovePinStubs(TIOBauteil* component);
    void OnPinsChangedHandler(TIOBauteil* component);
    void SendToBack() final;
    void EditSelection() final;
    void MirrorSelected() final;
    void InvalidateObject(const TBauteil* object);
    // Names the board and, after it, its inner boards and DDE servers.
    void SetBoardName(const AnsiString& name);
    // Takes the object out of the list and destroys it; a component's
    // removal event fires first and its stubs go with it.
    void RemoveObject(TBauteil* object);
    // Empties the board as RemoveObject of each object from the last to the
    // first would, in one pass: the removal events in that order, the names
    // set once at the end.
    void RemoveAllObjects();
    // Clears every link in this board and its inner boards that points into
    // pins[0 .. count-1] (input sources, wired groups, wire and macro drivers).
    // Inside a TForgetBatch of the root board, once at the batch's end for
    // all pins given meanwhile.
    void ForgetPins(const TBauteilPin* pins, std::size_t count);
    struct TForgetBatch {
        explicit TForgetBatch(TPlatine& root);
        ~TForgetBatch();
        TForgetBatch(const TForgetBatch&) = delete;
        TForgetBatch& operator=(const TForgetBatch&) = delete;
        TPlatine& Root;
    };

    // ---- Editing state used here (the editor builds on it)
    bool Tracking = false;
    // In select and place modes the mouse position (board-control pixels) of
    // the last drag step; in wire mode the start of the wire piece, in board units.
    TPoint TrackPoint() const { return trackPoint_; }
    // The undo hook: every edit asks for a snapshot first. The board keeps no
    // edit history, so nothing is recorded and Undo and Redo change nothing.
    void TakeSnapshot() final {}

    // ---- Editor: mouse modes, selection and wire drawing
    std::unique_ptr<TSelector> Selector;
    std::unique_ptr<TTempline> Templine;
    std::unique_ptr<TFadenKreuz> Crosshair;
    std::uintptr_t MainWindowHandle = 0;   // receives WM_BOARDHINT
    std::function<void()> OnModeChange;
    std::function<void()> OnPopupRequest;
    // The last wire under the control point that an output drives, or nullptr.
    TSegment* DrivenWireAt(Integer x, Integer y) const;
    void EndMouseEditing() final;

    // ---- Moving, deleting and tidying up the selection
    const std::vector<TGummibandPoint>& RubberBands() const { return rubberBands_; }
    bool PlacedFromLibrary = false;
    // Set while a macro pin of this board is being deleted.
    bool DeletingMacroPin() const { return deletingMacroPin_; }
    void EndDrag(Integer x, Integer y, Byte shift, TMouseButton button);
    void DeleteSelected() final;
    void BringToFront() final;
    // Selects one more wire piece with a free end; false when there is none.
    bool SelectLooseWire();
    // As SelectLooseWire until it finds none, in one pass; answers how many.
    Integer SelectAllLooseWires() final;

    // ---- View: mapping and repaint requests
    IBoardView* View = nullptr;   // set through SetView
    Integer ScrollX = 0;
    Integer ScrollY = 0;
    // 254 board units (one inch) are round(Zoom * 16) pixels.
    double Zoom = 5.0;
    Integer Left = 0;          // the board control's place in its scroll box (-ScrollX, -ScrollY)
    Integer Top = 0;
    bool UpdateLocked = false;
    // Attaches a view (nullptr detaches): the step looks at the inner
    // boards' views only while some board other than the root has one.
    void SetView(IBoardView* view);
    TMapping BoardMapping() const;
    void PrepareCanvas(TCanvas& canvas) const;
    void Repaint() final;

    // ---- View: size, zoom, painting and scrolling
    Integer Grid = 20;
    Integer BoardWidth = 20000;
    Integer BoardHeight = 20000;
    Integer Width = 6299;      // the board control in pixels: BoardWidth * round(Zoom * 16) div 254
    Integer Height = 6299;
    Byte AutoScrollDir = 0;    // 0 none, 1 up, 2 down, 3 left, 4 right
    bool CursorConfined() const { return cursorConfined_; }
    bool GridVisible = false;  // read on the root board only
    bool PrintMode = false;    // handed to every object while it is drawn
    // After the board changed its zoom or its scroll offsets.
    std::function<void()> OnChange;
    void SetZoom(double zoom);
    void ZoomIn(TPoint controlPoint) final;
    void ZoomOut(TPoint controlPoint) final;
    void ZoomToRect(TPoint controlPoint);
    void ZoomToFit() final;
    void ZoomToObjects(bool selectedOnly) final;
    TPoint ViewCentre() const final;
    TPoint DeviceToBoard(TPoint controlPoint) const;
    TPoint BoardToParent(TPoint boardPoint) const;
    TPoint SnapToGrid(TPoint boardPoint) const;
    virtual void DrawObjects(TCanvas& canvas);
    // How many objects the last DrawObjects drew (the view paints a large
    // board in pieces by them).
    std::size_t DrawnObjects() const { return drawnObjects_; }
    void DrawGrid(TCanvas& canvas);
    // Marks an area in board units for repainting.
    void InvalidateBoardRect(const TRect& r);

    // ---- Wires
    // The piece the last AddWire made, while it is on the board.
    TSegment* LastWire() const { return lastWire_; }
    TSegment* AddWire(TPoint p1, TPoint p2);
    void AddWireAndNormalise(TPoint p1, TPoint p2);
    void DetachWires();
    void NormaliseSelectedWires();
    void NormaliseAllWires();
    // A piece on this board moved: the board's index of its pieces follows.
    void WireMoved(TSegment* wire);

    // ---- Macros (on an inner board)
    TPlatine* CreateInnerBoard(TMakro* macro);

    // ---- Jumps (Jump.cpp): this board's own jumps in object order, as the
    // last ListJumps found them.
    const std::vector<TBTJump*>& JumpList() const { return jumpList_; }
    void ListJumps();

    // ---- Simulation (PlatineSimulation.cpp). The run lists are rebuilt at
    // each start and keep their contents after a stop.
    // Every component in object order, macros and macro pins included.
    const std::vector<TIOBauteil*>& CalcList() const { return calcList_; }
    // Every object with NeedsTimerTick.
    const std::vector<TBauteil*>& TickList() const { return tickList_; }
    // The recursive passes descend through these.
    const std::vector<TMakro*>& MacroList() const { return macroList_; }
    // Every wire and pin stub.
    const std::vector<TSegment*>& WireList() const { return wireList_; }

    // ---- IBoardStep
    void PrepareSimulation() final;
    void StopSimulation() final;
    void Step() final;
    void Tick() final;
    void SetShowLineStates(bool show) final;
    void SetShowComponentStates(bool show) final;
    void SaveComponentStates(TCustomIniFile& ini) final;
    void LoadComponentStates(TCustomIniFile& ini, Integer flag) final;
    void DeclareComponentStateKeys(TStateKeys& keys) final;
    Integer StepCounter() const final { return stepCounter_; }
    void SetStepCounter(Integer steps) final { stepCounter_ = steps; }
    bool Running() const final { return running_; }
    void SetRunning(bool running) final { running_ = running; }
    bool LineStatesSwitch() const final { return lineStatesSwitch_; }
    void SetLineStatesSwitch(bool on) final { lineStatesSwitch_ = on; }
    bool ComponentStatesSwitch() const final { return componentStatesSwitch_; }
    void SetComponentStatesSwitch(bool on) final { componentStatesSwitch_ = on; }

private:
    // ---- IShownBoard
    void MouseDown(TMouseButton button, Byte shift, Integer x, Integer y) final;
    void MouseUp(TMouseButton button, Byte shift, Integer x, Integer y) final;
    void MouseMove(Byte shift, Integer x, Integer y) final;
    void DblClick() final;
    void WheelZoom(bool up) final;
    void AutoScrollTick() final;
    void HideHint() final;
    void Paint(TCanvas& canvas) final;
    void CopyAsMetafile() final;
    // ---- IBoardEditor's selection commands (Objects has them)
    void SelectAll(bool selected) final { Objects.SelectAll(selected); }
    TBauteil* SingleSelected() const final { return Objects.SingleSelected(); }

    // ---- The run control's counter, flag and switches (root board)
    Integer stepCounter_ = 0;
    bool running_ = false;
    bool lineStatesSwitch_ = false;
    bool componentStatesSwitch_ = false;

    // ---- Run lists, the jumps and the last wire (read through the accessors)
    std::vector<TIOBauteil*> calcList_;
    std::vector<TBauteil*> tickList_;
    std::vector<TMakro*> macroList_;
    std::vector<TSegment*> wireList_;
    std::vector<TBTJump*> jumpList_;
    TSegment* lastWire_ = nullptr;

    // ---- Names, and editor state read through the accessors
    AnsiString boardName_ = "MAIN";
    TMakro* ownerMacro_ = nullptr;
    TPoint trackPoint_;
    bool moved_ = false;
    std::vector<TGummibandPoint> rubberBands_;
    bool deletingMacroPin_ = false;
    bool cursorConfined_ = false;

    // ---- Editor state and steps of the mouse editing
    Integer SavedCursor = 0;
    TPoint WireEnd;
    bool SuppressMouseDown = false;
    bool FirstMove = true;
    std::vector<TSegment*> WorkList;   // not owned: the pieces one normalisation considers
    void Undo() {}
    void Redo() {}
    void SelectClick(Integer x, Integer y, Byte shift, TMouseButton button);
    void WireClick(Integer x, Integer y, TMouseButton button);
    void ConfineCursor();
    void ReleaseCursor();
    // The axis-parallel point for a piece from s towards p (a tie is vertical).
    static TPoint AxisPoint(TPoint s, TPoint p);
    // Where a wire clicked at a board point starts: the pin end under it,
    // else the nearest grid point.
    TPoint WireStart(TPoint boardPoint) const;
    // Where the piece from TrackPoint towards a board point ends: along the
    // longer distance, the moving coordinate on the grid, or on a pin end of
    // the piece's line within half a grid step.
    TPoint WirePieceEnd(TPoint boardPoint) const;
    void UpdateCursor(Integer x, Integer y);
    void MoveCrosshair(Integer x, Integer y);
    bool IsOverPinEnd(TPoint boardPoint) const;
    // The pin end near a board point, the last in the list first.
    std::optional<TPoint> PinEndNear(TPoint boardPoint) const;
    TSegment* StubAtPinBody(TPoint boardPoint) const;
    void ShowHintAt(Integer x, Integer y);
    static void NormaliseRect(TRect& r);
    void DragMove(Integer x, Integer y, Byte shift);
    // The end of a drag or of a placement, which EndDrag runs.
    void FinishDrag(TMouseButton button);
    void CollectRubberBands();
    // Shows or hides the red previews (the paint draws them while the drag's
    // rubber bands are active).
    void DrawRubberBands(bool show);
    void FreeRubberBands() { rubberBands_.clear(); }
    void DeleteZeroLengthWires();
    TPoint BoardToDeviceDelta(TPoint p) const;
    void CheckAutoScroll();
    void MacroPinEdited(TBTPin* pin);
    void ReadMacroRecord(TMakro* macro, TStream& stream, TReader& reader, Byte version);
    // The panels that got a macro's panel during a read: sorted by stacking
    // order once at its end.
    std::vector<IDesign*> designsToSort_;
    void WriteMacroRecord(TMakro* macro, TStream& stream, TWriter& writer);
    void RecolourWires();
    void RefreshLiveStates();
    // Every component from this board down in object order, each macro
    // replaced at its place by those of its inner board, macro pins left out.
    void CollectComponents(std::vector<TIOBauteil*>& list) const;
    void DdeConversationClosed(IDdeConversation* conversation);

    void InstallHooks(TBauteil* object);
    void AdoptComponent(TIOBauteil* component);
    void DetachObject(TBauteil* object);
    // One display switch set on every object, here and on the macros' inner
    // boards; the object's pending refresh for it is dropped.
    void SetDisplaySwitch(bool TBauteil::*displaySwitch, bool TBauteil::*dirty, bool show);
    TBauteil* CreateObject(const AnsiString& className);
    // For each selected piece in list order: the unselected pieces touching
    // it queued (as QueueTouching would), then f(piece).
    template <class F>
    void QueueTouchingSelection(F&& f);

    void QueueWire(TSegment* wire);
    void UnqueueWire(const TBauteil* object);
    // Queues the unselected pieces of the board that touch wire, in list order.
    void QueueTouching(TSegment* wire);
    std::vector<TSegment*> UnselectedWires() const;
    // The index of the board's pieces, built afresh when the list changed
    // in a way it did not follow.
    TLiveWireIndex& BoardWires();
    bool WireIndexCurrent();
    // After a change the index followed: it is current again.
    void WireIndexFollowed();
    void ForgetWireIndex();
    Integer CountEnds(TPoint p) const;
    bool CanMerge(const TSegment* a, const TSegment* b) const;
    void MergeWires(TSegment* a, TSegment* b);
    void MergeCollinear();
    void SplitWireAt(TSegment* wire, TPoint p);
    void SplitAtJunctions();
    void UpdateDots();
    void ReviseDotsOf(TSegment* wire);
    // WorkList's pieces are looked up in a flat index of WorkList while
    // nothing has changed (a board read, whose pieces mostly stay as they
    // are), and from the first change on in the board's live index, which
    // follows each change: a merge or split costs a few look-ups, not a
    // new index of WorkList.
    void FollowChanges();
    // The places in WorkList after turn of the queued pieces touching the
    // piece there, ascending.
    void LaterTouching(std::size_t turn, std::vector<std::size_t>& turns);
    // Adds the places of the queued pieces touching wire (changes followed).
    void AddTouching(const TSegment* wire, std::vector<std::size_t>& turns);
    // UpdateDots for the pieces ending where ends came or went since the
    // last revision (the first one revises every piece).
    void ReviseDots();
    // The pieces merged away, taken off the list in one pass and deleted.
    void DropMergedAway();
    // UpdateDots with the ends at each point counted over the whole board
    // (without the selection while it is being detached), not only over
    // WorkList: an edit then leaves the dots the drawing gives.
    void UpdateDotsOverBoard(bool withoutSelection);
    void MarkConnectedPins();
    void UnmarkConnectedPins();
    void ClearWorkList();
    Integer SelectLooseWires(Integer most);

    // Scrolls so that the board point lies in the middle of an area of the
    // given size (by default the scroll box's).
    void CentreOn(TPoint boardPoint);
    void CentreOn(TPoint boardPoint, TPoint area);
    void Changed();
    TPoint ScrollBoxSize() const;
    bool IsHit(const TBauteil* object, Integer x, Integer y, const TCanvas& hitCanvas) const;
    void PlaceTextLabel(TPoint boardPoint);
    void PaintFeedback(TCanvas& canvas);
    static bool Intersects(const TRect& a, const TRect& b);

    void BuildRunLists(TPlatine& root);
    void ResetNets();
    void PrepareCircuit(const std::vector<TBauteilPin*>& drivers);
    void ResolveDrivers(const std::vector<TBauteilPin*>& drivers);
    void ConnectDdeClients();
    void ClearWiredGroups();
    void ResetAllForStart();
    void ClearRunLists();
    // This board's run lists and step program, without its macros' boards.
    void EmptyRunLists();
    void AbortPreparation();
    void StopBoard(std::exception_ptr& failure);
    void RefreshAfterStep();
    bool BoardVisible() const;

    // The compiled step, held by the root board for the whole tree: the run
    // lists of every board in the order the boards step (a board's own list,
    // then its macros' inner boards, each followed by its display refresh),
    // with every plain logic component of a run of them turned into a cell of
    // one flat array; the other components keep their Calculate. One program
    // keeps the cells of all boards in one array walked front to back, so the
    // lines of the pins ahead can be fetched while the cells before them run.
    // Built at the end of preparation, used while no pin list, link or
    // inversion changed since.
    // A cell reads two level bytes and writes its output pin only when the
    // level changes: a large netlist's step then stays within the cells and
    // the small level array instead of touching a pin's cache line per gate.
    // Eight bytes a cell, as few as the flat tables of a netlist take.
    struct TGateCell {
        std::uint32_t In0;        // the levels_ the first input reads
        std::uint32_t In1Table;   // the second's << 4 | the table: bit (in0 | in1 << 1) is the
                                  // output level, inversions folded in
    };
    // The slots an In1Table can name.
    static constexpr std::size_t MaxLevelSlots = std::size_t{1} << 28;
    struct TStepItem {
        TIOBauteil* Component;   // its Calculate, else
        TPlatine* Board;         // an inner board's display refresh, else the cells [First, Last)
        std::uint32_t First;
        std::uint32_t Last;
        std::uint32_t ReadFirst; // and before them outsideReads_ [ReadFirst, ReadLast)
        std::uint32_t ReadLast;
    };
    // A level a run of cells reads from a pin no cell writes, copied into
    // its slot before the run (nothing else runs between the cells of a run).
    struct TOutsideRead {
        std::uint32_t Slot;
        const Byte* Level;
    };
    std::vector<TGateCell> gateCells_;
    // The levels the cells read: per cell its output level, the pin's as
    // last written (only the cells write a cell's output while the program
    // runs, so the pin needs a write only when this byte changes); then a low
    // level for open inputs; then the outside slots.
    std::vector<Byte> levels_;
    std::vector<TOutsideRead> outsideReads_;
    std::vector<TBauteilPin*> cellOuts_;        // per cell: its output pin
    std::vector<TIOBauteil*> cellComponents_;   // per cell: its component
    std::vector<std::uint32_t> changedCells_;   // the cells whose level changed since their pins were written
    std::vector<TStepItem> stepProgram_;
    static inline std::size_t attachedViews_ = 0;   // boards with a View, over every tree
    std::uint64_t programGeneration_ = 0;
    bool programBuilt_ = false;
    using TCellSources = std::array<const Byte*, 2>;
    static bool MakeGateCell(TIOBauteil& component, TGateCell& cell, TCellSources& sources);
    void BuildStepProgram();
    // Appends board's run list and its inner boards' to this (root) board's
    // program, with the level bytes each cell reads.
    void AppendStepProgram(const TPlatine& board, std::vector<TCellSources>& sources);
    void RunStepProgram();
    // Runs the item's cells and notes those whose level changed in
    // changedCells_ after the first `changes`; returns the new count.
    std::size_t RunGateCells(const TStepItem& item, std::size_t changes);
    // The output pins of the first `changes` cells of changedCells_.
    void WriteChangedPins(std::size_t changes);

    using TPinRange = std::pair<const TBauteilPin*, const TBauteilPin*>;   // [first, second)
    void ForgetPinRanges(const std::vector<TPinRange>& ranges);
    // A bulk removal: the objects whose places in the list are flagged in
    // Gone, in the order of Doomed (the same objects), and the classes to
    // number again.
    struct TRemovals {
        std::vector<char> Gone;
        std::vector<TBauteil*> Doomed;
        std::unordered_set<const TClassInfo*> Renumber;
        // The panel elements of the doomed components, let go by them.
        std::vector<IFP_Element*> Elements;
    };
    // Frees the elements, erases the objects from the list and deletes them
    // in one pass, numbers the classes again, and leaves removals empty.
    void FlushRemovals(TRemovals& removals);

    // Every object deleted from the last to the first, each component's
    // removal event first; true when there was a component.
    bool DiscardObjects();
    bool destroying_ = false;
    std::size_t drawnObjects_ = 0;   // by the last DrawObjects
    // The flat index of WorkList until the first change (then none).
    mutable std::unique_ptr<const TWireIndex> workIndex_;
    bool followingChanges_ = false;
    // Every queued piece's dots revised once in this normalisation; since
    // then ends came or went at changedEnds_.
    bool dotsRevised_ = false;
    std::vector<TPoint> changedEnds_;
    std::vector<TSegment*> mergedAway_;
    std::vector<TSegment*> touching_;   // room for one look-up
    // Set while the dots count the ends over the whole board (without the
    // selection outside WorkList, with overBoardSelection_ false).
    bool countOverBoard_ = false;
    bool overBoardSelection_ = true;
    // Meanwhile, the board's pieces when its live index is not kept.
    const TWireIndex* boardEnds_ = nullptr;
    // Current while the list still has the object it had last at that place
    // when the index last followed it (objects appended since are taken in):
    // whatever else changes the list or a piece's ends drops the index.
    std::unique_ptr<TLiveWireIndex> wireIndex_;
    std::size_t wireIndexLength_ = 0;
    const TBauteil* wireIndexLast_ = nullptr;
    Integer forgetBatch_ = 0;
    std::vector<TPinRange> pendingForget_;
};

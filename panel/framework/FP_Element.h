// The base of every front-panel element: a panel with bevels, border, frame
// colour and background that may follow the front panel's colour, fake
// transparency from a picture of what lies beneath, per-element hotkeys, its
// record in the project stream, run-time state under a dotted section name,
// and the link back to the component that owns it. Elements are created by
// class name through the class registry; the container owns and frees them.
#pragma once

#include "engine/ComponentRow.h"
#include "engine/PanelInterfaces.h"
#include "platform/ClassRegistry.h"
#include "platform/HtmlText.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/types.h>

class QComboBox;
class QPainter;
class TCanvas;
class TCustomIniFile;
class TStateKeys;
class TDefault_Dlg;
class TPropScrollbox;
class TDesign;
class THotkey;

// The lines of a web page, one HTML line each, in order.
using THtmlLines = std::vector<AnsiString>;

// Bevel codes as stored: none, lowered, raised, space.
enum TBevelCut : Integer { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };

// The hint row of an element's settings sheet: its limit of characters (0:
// none), its width, whether a heading "Optionen" stands above it and the
// run-time row below it (most elements' sheets have both; a few list the
// hint row without).
struct THintRow {
    Integer MaxLength = 0;
    Integer Width = 190;
    bool UnderHeading = true;   // below a heading "Optionen"
    bool AdjustableRow = true;  // followed, in edit mode, by "Zur Laufzeit einstellbar"
};

class TFP_Element : public QWidget, public TPersistent, public virtual IFP_Element {
    ZK_ABSTRACT_CLASS(TFP_Element, TPersistent)
public:
    TFP_Element();
    ~TFP_Element() override;

    // ---- Fields (the panel's and the element's own)
    AnsiString FullName;             // set by MatchFullName
    bool Publish = true;             // shown on web pages
    TColor HintergrundFarbe;         // background inside the frame
    bool RuntimeAdjustable = false;  // the dialog opens by double-click while operated
    bool userEdit = true;            // the panel is being edited
    bool ShowHint = true;            // the label shows as a tip (off for decorations)
    QPixmap Snapshot;                // what lies beneath, for fake transparency
    TDesign* OwnerDesign = nullptr;
    // Where the container last had the element in its list: a hint it
    // checks before use, so a lookup costs nothing on a large panel.
    mutable std::size_t DesignSlot = 0;
    bool ColorFollowsPanel = true;
    bool BackgroundFollowsPanel = false;
    std::vector<std::unique_ptr<THotkey>> Hotkeys;
    std::vector<AnsiString> ExtraList;   // a subclass's hotkey action names
    Integer WebSortOrder = 0;
    bool WebTitle = true;
    std::vector<AnsiString> HtmlHead;
    std::vector<AnsiString> HtmlFoot;
    Integer BevelInner = bvNone;
    Integer BevelOuter = bvNone;
    Integer BevelWidth = 1;
    Integer BorderWidth = 0;

    // The frame colour (the panel's control colour) and the label.
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void SetHint(const AnsiString& hint) { hint_ = hint; }

    // ---- IFP_Element
    void SetElementName(const AnsiString& name) override { elementName_ = name; }
    AnsiString ElementName() const override { return elementName_; }
    IDesign* Design() const override;
    TIOBauteil* LinkedComponent() const override { return linked_; }
    void SetLinkedComponent(TIOBauteil* component) override { linked_ = component; }
    Integer ZOrder() const override { return zOrder_; }
    void SetZOrder(Integer zOrder) override { zOrder_ = zOrder; }
    Integer FrontplattenNR() const override { return page_; }
    void SetFrontplattenNR(Integer page) override;
    AnsiString Hint() const override { return hint_; }
    bool AdjustableAtRunTime() const override { return RuntimeAdjustable; }
    bool GetBisteTransparent() const override;
    void SetBisteTransparent(bool transparent) override;
    Integer Left() const override { return x(); }
    Integer Top() const override { return y(); }
    Integer Width() const override { return width(); }
    Integer Height() const override { return height(); }
    void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

    // ---- The element's virtual operations
    // The frame and background; an element that paints calls it first and
    // then draws its content inside the frame.
    virtual void Paint(TCanvas& canvas);
    // What a paint takes from the panel, taken without one: the control colour
    // and the background of an element that follows the panel's (the
    // background then is stored as the element's own). A project just read
    // is thus as its first paint leaves it, so a paint changes nothing the
    // project stores. A container does it for its elements too.
    virtual void FollowPanelColours();
    virtual void WriteData(TStream& stream, TWriter& writer);
    // version: the file's version byte, 255 for a copy in memory.
    virtual void ReadData(TStream& stream, TReader& reader, Byte version);
    // The settings dialog; the modal result (1 = OK).
    Integer EditProperties() override { return 0; }
    virtual void EditPanelLook();
    // The picture of what the container shows beneath the element.
    virtual void GrabBackground();
    // The same from the given children of the container alone (bottom
    // first): those that may show over the element, when the container has
    // found them for many pictures at once (what a covering picture above
    // hides may be left out).
    void GrabBackgroundFrom(TDesign& container, const std::vector<QWidget*>& children);
    // Whether the element's paint covers all of it with its picture: what
    // lies beneath it within it shows in no other element's picture.
    bool PaintsOverWithPicture() const;
    virtual void ResetToDefault() {}
    virtual void ClearContents() {}
    virtual bool GetBisteHSkalierbar() const { return true; }
    virtual bool GetBisteVSkalierbar() const { return true; }
    virtual void SaveState(TCustomIniFile& file, const AnsiString& prefix) {}
    // With checkOnly: whether every key of the element is in its section.
    virtual bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) { return true; }
    // Every key SaveState may write, in any state of the element.
    virtual void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const {}
    // FullName := StateSection(prefix); true when it is the section (letter case counts).
    virtual bool MatchFullName(const AnsiString& prefix, const AnsiString& section);
    // The section of the element's run-time state: prefix + "." + ElementName.
    AnsiString StateSection(const AnsiString& prefix) const { return prefix + "." + elementName_; }
    // 0 = free; else width / height of the area inside the frame.
    virtual long double GetAspectRatio() const { return 0; }
    virtual void SetHintergrundFarbe(TColor color);
    virtual void HotkeyDown(Word key, Byte shift);
    virtual void HotkeyUp(Word key, Byte shift);
    virtual bool GetPublish() const { return Publish; }
    // The web settings were changed in their dialog.
    virtual void WebSettingsChanged() {}

    // ---- Web pages (built on the main thread; see Frontplatte's web link)
    // The element's block on a panel page: title, head lines, body, foot lines.
    virtual void WriteHtml(THtmlLines& lines);
    // The element's detail page (reloads itself every 3 seconds; the base's
    // shows a fresh picture).
    virtual void WriteHtmlDetails(THtmlLines& lines);
    // The picture file, the picture linked to the detail page, the controls.
    virtual void WriteHtmlBody(THtmlLines& lines);
    virtual void WriteHtmlTitle(THtmlLines& lines);
    // The element's head and foot lines, as a page may carry them: each
    // field a frame of its own (HtmlMarkupFrame), none where it is empty.
    void WriteHtmlHead(THtmlLines& lines) const;
    void WriteHtmlFoot(THtmlLines& lines) const;
    // Image-map areas, forms and lists of elements that take input.
    virtual void WriteHtmlControls(THtmlLines& lines) {}
    // A click from a browser; 1 writes a fresh picture.
    virtual void WebAction(Byte code);
    // A value typed into a web form (action code 12).
    virtual void WebSetValue(const AnsiString& value) {}

    // ---- Plain operations
    Integer FrameWidth() const;
    // The red corner triangle of an element that holds the keyboard focus.
    void DrawFocusMark(TCanvas& canvas) const;
    // Width := round(r x inner height) + frame, when the element has a ratio r.
    void ApplyAspectRatio();
    bool CanPublish();
    // The web rows of the shared settings dialog (caption: the hint), and the
    // dialog shown with them; the modal result (1 = OK).
    void AddWebPage();
    Integer EditWebSettings();
    // General format with 8 significant digits ("1E0008", "1.5E-0005").
    static AnsiString FloatToText(long double value);
    // The text as a typed number (ReadTypedNumber: "," or "." as decimal
    // separator, blanks between digits as groups); an empty text gives 0, a
    // text that is not one whole number gives NaN, which callers refuse.
    static long double TextToFloat(const AnsiString& text);
    // Whether TextToFloat reads the text as a number.
    static bool IsFloatText(const AnsiString& text);
    // A number row's value: the stored number while the row holds the text it
    // was shown as (FloatToText keeps 8 digits) or a text that is no number,
    // else the text read.
    static long double EditedFloat(long double stored, const AnsiString& text);
    // Takes the position for a new element and advances the cascade.
    static TPoint AdvanceCascade();
    // A bitmap of the element as painted (snapshot included).
    void PaintToBitmap(QImage& image);

    // ---- Web building blocks
    // FullName without any WebPanelPrefix + "." ("MainModul.LED3").
    AnsiString GetWebId() const;
    // The picture's file name without extension: the program's client
    // number, ".", then the web id with ":" made " ".
    AnsiString WebPictureName() const;
    // Writes the element's picture to WebBaseFolder's TempFiles as a JPEG.
    void SaveSnapshotJpeg();
    // "ClientNo=..&FPLNo=..&Control=<web id>&Action=<action>".
    AnsiString WebQuery(Integer action) const;
    // HREF="/Details?<query>"
    AnsiString WebHref(Integer action) const;
    // The picture file linked with the action; one line ending in a blank.
    AnsiString HtmlImageLink(const AnsiString& file, const AnsiString& alt, Integer action) const;
    // Image-map areas that send the action.
    AnsiString HtmlAreaRect(Integer action, const TRect& rect, const AnsiString& name) const;
    AnsiString HtmlAreaPoly(Integer action, TPoint p1, TPoint p2, TPoint p3, const AnsiString& name) const;
    // A child control's client rectangle in the element's client coordinates.
    TRect ControlRectInElement(const QWidget& control) const;
    // A drop-down list mirroring a combo box of the element; the value sent
    // back is the letter and the item index. The combo's tool tip is its hint.
    void HtmlSelectFromCombo(THtmlLines& lines, const QComboBox& combo, char letter) const;
    // The name of the element's form field, as the attribute's text:
    // "Client", the client number, ".FPL", the page, ".", the web id.
    AnsiString WebFieldName() const;

    // Edit mode passes the mouse to the container and the selection frames.
    void SetMouseTransparent(bool transparent);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The record's hotkey part: one record per hotkey, no count.
    void WriteHotkeys(TWriter& writer) const;
    void ReadHotkeys(TReader& reader);
    // The look part of a record (frame widths, bevels, background and frame
    // colours and whether they follow the panel) and the web tail (sort
    // order, publish, title, HTML head and foot; before version 43 the sort
    // order is the z-order). Elements and containers write them alike.
    void WriteLook(TWriter& writer) const;
    void ReadLook(TReader& reader);
    void WriteWebTail(TWriter& writer);
    // A record part the clocks share: the size as two raw words, a colour
    // and the background as raw longs. Reading applies the background and
    // gives the size, which the caller applies once the rest is read.
    void WriteSizeAndColours(TWriter& writer, TColor colour) const;
    QSize ReadSizeAndColours(TReader& reader, TColor& colour);
    void ReadWebTail(TReader& reader, Byte version);
    // count hotkeys, whose presses and releases go to HotkeyPressed and
    // HotkeyReleased.
    void CreateHotkeys(Integer count);
    virtual void HotkeyPressed(THotkey*) {}
    virtual void HotkeyReleased(THotkey*) {}
    // The element's settings sheet: the shared sheet with the hint as its
    // caption and the help context; the caller adds its rows, then
    // ShowSettings adds the options section (hint text; the run-time flag
    // while the panel is edited), shows the sheet modally and applies the
    // hint (changed only on OK); the modal result. options adds the
    // element's own rows at the head of the options section.
    // Its help page is the component's row's: the linked component's, else
    // the row of this element's class among family (an element not linked
    // yet). Without family the sheet has no help page.
    TDefault_Dlg& SettingsSheet(const TRowList& family) const;
    TDefault_Dlg& SettingsSheet() const;
    // hintRow: the hint row's limit of characters, its width and heading.
    Integer ShowSettings(TDefault_Dlg& dlg, const std::function<void(TPropScrollbox&)>& options = {},
                         THintRow hintRow = {});
    // The shared sheet's background colour row, while the element has a
    // background of its own; with alsoTransparent also while it is
    // transparent (the colour shows again once it is opaque).
    void AddBackgroundRow(TColor& background, bool alsoTransparent = false) const;
    // The hotkeys' caption and a row for each hotkey.
    void AddHotkeyRows(TPropScrollbox& props) const;
    // The element's inner parts placed for its size and frame: after
    // SetBounds, on every resize (a hidden element gets no resize event until
    // it is shown) and whenever the frame may have changed (the look dialog's
    // OK, the look part of a record), so the dialog leaves an element as
    // reading its record lays it out.
    virtual void SizeChanged() {}
    void resizeEvent(QResizeEvent* event) override;
    // The look dialog's values and their application after OK.
    void ApplyLook(bool transparent, Integer inner, Integer outer, Integer border, Integer bevel,
                   bool backgroundFollows, TColor background, bool colorFollows, TColor color);

private:
    // Whether the element's paint draws all of it (no widgets of its own, no
    // mask), and that paint onto a picture at offset, clipped to area.
    bool PaintsAlone() const;
    void PaintOnto(QPainter& painter, QPoint offset, const QRect& area);

    AnsiString elementName_;
    AnsiString hint_;
    Integer zOrder_ = 0;
    Integer page_ = 0;
    bool transparent_ = false;
    TColor color_;
    TIOBauteil* linked_ = nullptr;
    // The picture last written for the web and its file.
    QImage webPicture_;
    AnsiString webPicturePath_;
};

// A name as part of an address in a web page (a picture's file name, an
// element's id in a link): the characters that would end the attribute or
// change the address's parts are percent-encoded, which the add-on and the
// action's decoding read back.
AnsiString WebUrlText(const AnsiString& text);

// The path of a file in the web-server add-on's "TempFiles" folder below
// WebBaseFolder, which is made when missing; empty when there is no absolute
// base folder, the name could leave the folder ("/", "\\", "..") or the
// folder cannot be made.
AnsiString WebTempFilePath(const AnsiString& fileName);
// Writes the bytes through a temporary file renamed over the target, which
// gets mode (less the umask) when it is new; false when it cannot be
// written or the target is read-only (reported).
bool SaveWebFile(const QByteArray& bytes, const AnsiString& path, mode_t mode = 0666);
// The picture as a JPEG, saved as SaveWebFile saves.
bool SaveWebJpeg(const QImage& image, const AnsiString& path);
// A file of the add-on's folder that cannot be written is told once while
// the web link is up (armed again when it connects), after the request.
void ArmWebFileReport();
void ReportWebFile(const QString& fileName, const QString& reason);

// The panel's own paint: the control colour, outer bevel, border, inner bevel.
void PaintPanelFrame(QPainter& painter, const QRect& rect, TColor color, Integer bevelOuter, Integer bevelInner,
                     Integer bevelWidth, Integer borderWidth);

// A line one pixel wide from (x0, y0) to (x1, y1) without its end point, as
// the drawing system's LineTo draws it. A pen's line is centred on the pixel
// edge: at a device scale of 200 % it falls half a pixel off and, at an edge
// of the element, comes out one device pixel thin. Horizontal and vertical
// lines are therefore filled as whole pixels, which stay sharp and equally
// wide at any scale; slanted ones are drawn with a one-pixel pen.
void PixelLine(QPainter& painter, Integer x0, Integer y0, Integer x1, Integer y1, const QColor& color);

// Raw bytes, little-endian 16-bit words (signed when read) and 32-bit longs
// of the records.
void WriteRawByte(TWriter& writer, Byte value);
Byte ReadRawByte(TReader& reader);
void WriteRawWord(TWriter& writer, Integer value);
Integer ReadRawSmallInt(TReader& reader);
void WriteRawLong(TWriter& writer, Cardinal value);
Cardinal ReadRawLong(TReader& reader);
// A 64-bit float as its 8 bytes.
void WriteRawDouble(TWriter& writer, double value);
double ReadRawDouble(TReader& reader);
// A 6-byte real (Real48) of a record.
void WriteRawReal48(TWriter& writer, double value);
double ReadRawReal48(TReader& reader);
// The largest element, its frame included: the largest screen in use (8K,
// 7680 x 4320). An element larger than the screen can never be seen whole,
// and its pictures (snapshot, web bitmap) stay below 133 MB. Every element
// keeps to it however its size is set (record, layout, selection frame).
inline constexpr Integer MaxElementWidth = 7680;
inline constexpr Integer MaxElementHeight = 4320;
// A width or height as a record stores it, limited to 0..MaxElementExtent
// before a frame is added to it; the element then limits the sum.
inline constexpr Integer MaxElementExtent = std::max(MaxElementWidth, MaxElementHeight);
// The farthest a record may place an element from its container's origin,
// either way: sums of positions and sizes stay far from overflowing.
inline constexpr Integer MaxElementPosition = 32768;
// A size word of a record, limited to 0..MaxElementExtent.
Integer ReadRawExtent(TReader& reader);
// A size Integer of a record, limited to 0..MaxElementExtent.
Integer ReadExtent(TReader& reader);
// A short-string block: length byte, characters, zero padding to blockSize;
// a text of letters whose stored form does not fit follows the block whole
// (PutShortBlock, platform/AnsiChars.h).
void WriteShortString(TWriter& writer, const AnsiString& text, std::size_t blockSize);
AnsiString ReadShortString(TReader& reader, std::size_t blockSize);
// A list of lines: Integer count, then the Strings; read as they come, so a
// damaged count ends at the stream's end.
void WriteLines(TWriter& writer, const std::vector<AnsiString>& lines);
void ReadLines(TReader& reader, std::vector<AnsiString>& lines);

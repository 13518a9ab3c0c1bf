#include "panel/framework/Design.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/ShellHooks.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/ChildrenOver.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/Sizer.h"
#include "panel/framework/WebTexts.h"
#include "panel/framework/WebThread.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/PopupMenu.h"
#include "platform/Stream.h"
#include "platform/TextLanguage.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Round half to even, as everywhere in the program.
Integer RoundEven(double value)
{
    return static_cast<Integer>(std::nearbyint(value));
}

// The pop-up menu's items by language; "&&" shows a single "&".
struct TMenuText {
    const char* German;
    const char* English;
    const char* French;
};
constexpr TMenuText MenuTexts[] = {
    {"Eigenschaften...", "Properties...", "Propriétés..."_utf8},
    {"Rahmen && Hintergrund...", "Frame && Background...", "Cadre && Fond..."},
    {"Web...", "Web...", "Web..."},
    {"-", "-", "-"},
    {"Nach vorne holen", "To front", "Vers l´avant"_utf8},
    {"Nach hinten setzen", "To back", "Vers l´arrière"_utf8},
    {"-", "-", "-"},
    {"Neuer Text", "Add label", "Ajouter texte"},
    {"Neue Fläche"_utf8, "Add shape", "Ajouter forme"},
    {"Neuer Rahmen", "Add frame", "Ajouter cadre"},
    {"Neue Bitmap", "Add bitmap", "Ajouter image"},
    {"Neue Skale", "Add scale", "Ajouter échelle"_utf8},
    {"-", "-", "-"},
    {"Löschen"_utf8, "Delete", "Effacer"},
    {"-", "-", "-"},
    {"Duplizieren", "Dublicate", "Dupliquer"},
    {"-", "-", "-"},
    {"Neue Frontplatte hinzufügen"_utf8, "Add new front panel", "Ajouter nouveau panneau de contrôle"_utf8},
    {"Auf andere Frontplatte setzen...", "Move to front panel...", "Déplacer vers panneau de contrôle..."_utf8},
};

// The texts above are UTF-8 source text.
QString MenuCaption(const TMenuText& text)
{
    return QString::fromUtf8(ByLanguage(text.German, text.English, text.French));
}

constexpr const char* DecorationClasses[] = {"TBeschriftung", "TFlaeche", "TRahmen", "TLogo", "TSkale"};

} // namespace

// ---- Creation

TDesign::TDesign()
{
    setObjectName("Design");
    setGeometry(0, 0, 60, 90);
    BackgroundFollowsPanel = true;
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // The container takes the mouse itself; its children pass it on in edit mode.
    TFP_Element::SetMouseTransparent(false);
    frames_ = new TSizer(this);
    // A window of its own, not one of the container's children: those are
    // its elements, freed from the front of the list (see RemoveElements).
    PopupMenu = new QMenu;
    PopupMenu->setObjectName("DesignPopup");
    BuildMenu();
    SetisVisible(true);
}

TDesign::~TDesign()
{
    // The selection lets its elements go before they are freed.
    DeselectIndex(-1);
    // Freed from the front of the children list, as RemoveElements does.
    frames_->raise();
    for (TFP_Element* element : Elements)
        delete element;
    Elements.clear();
    members_.clear();
    delete PopupMenu;
}

bool TDesign::IsDecoration(const TFP_Element* element)
{
    const AnsiString name = element->ClassName();
    return std::any_of(std::begin(DecorationClasses), std::end(DecorationClasses),
                       [&](const char* decoration) { return name == decoration; });
}

TFP_Element* TDesign::AddElement(const AnsiString& className)
{
    std::unique_ptr<TPersistent> object(CreateObjectByName(className));
    auto* element = dynamic_cast<TFP_Element*>(object.get());
    // Only element classes make elements; nothing is listed otherwise.
    if (!element)
        throw EClassNotFound(ClassNotFoundMessage(AnsiToQString(className).toStdString()));
    object.release();
    MarkWholeForPaint();
    Elements.push_back(element);
    element->DesignSlot = Elements.size() - 1;
    members_[element] = element;
    members_[static_cast<IFP_Element*>(element)] = element;
    // Its container writes its record into the component's (the board has
    // announced that record already).
    element->OwnerDesign = this;
    element->setParent(this);
    element->setEnabled(!isEditing);
    element->SetMouseTransparent(isEditing);
    element->userEdit = true;
    element->SetFrontplattenNR(AktiveFrontplatte);
    element->SetZOrder(static_cast<Integer>(Elements.size()));
    // Decorations show no tip.
    element->ShowHint = !IsDecoration(element);
    // Made a child last, it is on top already.
    element->show();
    if (auto* nested = dynamic_cast<TDesign*>(element))
        nested->isEditing = isEditing;
    // As its first paint leaves it; an element read from a file takes its
    // colours from its record and the file's panel colour afterwards.
    element->FollowPanelColours();
    return element;
}

void TDesign::RemoveElement(IFP_Element* element)
{
    TFP_Element* own = ElementOf(element);
    if (!own)
        return;
    DeselectElement(own);
    const auto slot = static_cast<std::size_t>(SlotOf(own));
    Elements.erase(Elements.begin() + static_cast<std::ptrdiff_t>(slot));
    members_.erase(own);
    members_.erase(static_cast<IFP_Element*>(own));
    pasted_.erase(own);
    delete own;
}

void TDesign::RemoveDecorations()
{
    DeselectIndex(-1);
    for (std::size_t i = Elements.size(); i-- > 0;)
        if (IsDecoration(Elements[i]))
            RemoveElement(Elements[i]);
}

TFP_Element* TDesign::ElementOf(const IFP_Element* element) const
{
    const Integer index = IndexOfElement(element);
    return index < 0 ? nullptr : Elements[static_cast<std::size_t>(index)];
}

// A pointer asked for may be a freed element's: it is looked up by its
// address and compared, never followed, until it is known to be one of ours.
TFP_Element* TDesign::MemberAt(const void* address) const
{
    const auto it = members_.find(address);
    return it == members_.end() ? nullptr : it->second;
}

Integer TDesign::SlotOf(TFP_Element* own) const
{
    if (own->DesignSlot < Elements.size() && Elements[own->DesignSlot] == own)
        return static_cast<Integer>(own->DesignSlot);
    // A removal leaves the numbers after it behind: the element is searched,
    // and once the searches have cost a pass over the list it is numbered
    // anew, so that removing many elements stays linear.
    const auto it = std::find(Elements.begin(), Elements.end(), own);
    if (it == Elements.end())
        return -1;
    own->DesignSlot = static_cast<std::size_t>(it - Elements.begin());
    searched_ += own->DesignSlot + 1;
    if (searched_ >= Elements.size()) {
        for (std::size_t i = 0; i < Elements.size(); ++i)
            Elements[i]->DesignSlot = i;
        searched_ = 0;
    }
    return static_cast<Integer>(own->DesignSlot);
}

Integer TDesign::IndexOfElement(const IFP_Element* element) const
{
    if (TFP_Element* own = MemberAt(element))
        return SlotOf(own);
    for (std::size_t i = 0; i < Elements.size(); ++i)
        if (static_cast<const IFP_Element*>(Elements[i]) == element)
            return static_cast<Integer>(i);
    return -1;
}

Integer TDesign::IndexOfElement(const TFP_Element* element) const
{
    if (TFP_Element* own = MemberAt(element))
        return SlotOf(own);
    const auto it = std::find(Elements.begin(), Elements.end(), element);
    return it == Elements.end() ? -1 : static_cast<Integer>(it - Elements.begin());
}

void TDesign::NumberSlots(std::size_t from)
{
    for (std::size_t i = from; i < Elements.size(); ++i)
        Elements[i]->DesignSlot = i;
}

void TDesign::RemoveElements(const std::vector<IFP_Element*>& elements)
{
    std::unordered_set<const QObject*> gone;
    for (IFP_Element* element : elements)
        if (TFP_Element* own = ElementOf(element))
            gone.insert(own);
    if (gone.empty())
        return;
    // The selected ones leave the selection from its end, the others keep
    // their order.
    const auto kept = static_cast<std::size_t>(
        std::stable_partition(Selection.begin(), Selection.end(),
                              [&](const TFP_Element* element) { return !gone.count(element); }) -
        Selection.begin());
    DeselectRange(kept, Selection.size());
    std::vector<QObject*> freed;
    freed.reserve(gone.size());
    std::erase_if(Elements, [&](TFP_Element* element) {
        if (!gone.count(element))
            return false;
        members_.erase(element);
        members_.erase(static_cast<IFP_Element*>(element));
        pasted_.erase(element);
        if (element->parentWidget() != this)   // parked for another page
            freed.push_back(element);
        return true;
    });
    NumberSlots(0);
    searched_ = 0;
    // Qt looks a child being freed up in its parent's list from the front
    // and closes the gap it leaves: freed in the container's own order, with
    // the frames' widget moved behind them, each is found at once and its
    // gap is the list's front.
    frames_->raise();
    for (QObject* child : children())
        if (gone.count(child))
            freed.push_back(child);
    for (QObject* element : freed)
        delete element;
}

void TDesign::RemoveElement(TFP_Element* element)
{
    if (IndexOfElement(element) >= 0)
        RemoveElement(static_cast<IFP_Element*>(element));
}

bool TDesign::IsSelected(const TFP_Element* element) const
{
    // Compared as an address only, as the lookup above.
    return selected_.count(element) != 0;
}

void TDesign::DeselectElement(TFP_Element* element)
{
    if (IsSelected(element))
        DeselectElement(static_cast<IFP_Element*>(element));
}

// ---- Selection

TFP_Element* TDesign::SelectedElement(std::size_t i) const
{
    return i < Selection.size() ? Selection[i] : nullptr;
}

bool TDesign::IsSelected(const IFP_Element* element) const
{
    const TFP_Element* own = ElementOf(element);
    return own && IsSelected(own);
}

QRect TDesign::SelectionBounds() const
{
    QRect bounds;
    for (const TFP_Element* element : Selection)
        bounds |= TSizer::FrameOf(element);
    return bounds;
}

TFP_Element* TDesign::SelectedFrameAt(QPoint point) const
{
    if (Selection.empty())
        return nullptr;
    for (std::size_t i = Elements.size(); i-- > 0;)
        if (IsSelected(Elements[i]) && TSizer::FrameOf(Elements[i]).contains(point))
            return Elements[i];
    return nullptr;
}

void TDesign::SelectElement(Integer index)
{
    if (index < 0 || index >= static_cast<Integer>(Elements.size()))
        return;
    TFP_Element* element = Elements[index];
    if (IsSelected(element) || element->parentWidget() != this || element->isHidden())
        return;
    Selection.push_back(element);
    selected_.insert(element);
    frames_->Invalidate(TSizer::FrameOf(element));
    // A lone frame's handles turn grey when a second one comes.
    if (Selection.size() == 2)
        frames_->Invalidate(TSizer::FrameOf(Selection.front()));
}

void TDesign::DeselectIndex(Integer index)
{
    if (index >= static_cast<Integer>(Selection.size()))
        return;
    const std::size_t first = index < 0 ? 0 : static_cast<std::size_t>(index);
    DeselectRange(first, index < 0 ? Selection.size() : first + 1);
}

void TDesign::DeselectRange(std::size_t first, std::size_t last)
{
    // Their frames go in one repaint of the area around them all.
    QRect frames;
    for (std::size_t i = first; i < last; ++i) {
        TFP_Element* element = Selection[i];
        selected_.erase(element);
        frames = frames.united(TSizer::FrameOf(element));
        if (frames_->ElementEntry == element)
            frames_->ElementEntry = nullptr;
    }
    if (!frames.isNull())
        frames_->Invalidate(frames);
    Selection.erase(Selection.begin() + static_cast<std::ptrdiff_t>(first),
                    Selection.begin() + static_cast<std::ptrdiff_t>(last));
    if (Selection.size() == 1)
        frames_->Invalidate(TSizer::FrameOf(Selection.front()));
    if (Selection.empty()) {
        frames_->Moving = false;
        frames_->ActiveHandle = 0;
    }
    if (!frames_->Outline.isNull())
        ShowOutline(QRect());
}

void TDesign::DeselectElements(const std::vector<IFP_Element*>& elements)
{
    std::unordered_set<const TFP_Element*> leaving;
    for (IFP_Element* element : elements)
        if (const TFP_Element* own = ElementOf(element); own && IsSelected(own))
            leaving.insert(own);
    if (leaving.empty())
        return;
    const auto kept = static_cast<std::size_t>(
        std::stable_partition(Selection.begin(), Selection.end(),
                              [&](const TFP_Element* element) { return !leaving.count(element); }) -
        Selection.begin());
    DeselectRange(kept, Selection.size());
}

void TDesign::DeselectElement(IFP_Element* element)
{
    const TFP_Element* own = ElementOf(element);
    if (!own || !IsSelected(own))
        return;
    DeselectIndex(static_cast<Integer>(std::find(Selection.begin(), Selection.end(), own) - Selection.begin()));
}

bool TDesign::SizerHitRequest(TFP_Element* element, QPoint containerPoint)
{
    const Integer hit = HitTest(containerPoint);
    if (hit < 0 || IsSelected(Elements[hit]))
        return false;
    DeselectElement(element);
    SelectElement(hit);
    return true;
}

void TDesign::SizerDeselectRequest(TFP_Element* element)
{
    DeselectElement(element);
}

Integer TDesign::HitTest(QPoint point) const
{
    for (std::size_t i = Elements.size(); i-- > 0;) {
        const TFP_Element* element = Elements[i];
        if (element->parentWidget() != this)
            continue;
        const QRect r = IsSelected(element) ? TSizer::FrameOf(element) : element->geometry();
        // Edges included.
        if (point.x() >= r.left() && point.x() <= r.left() + r.width() && point.y() >= r.top() &&
            point.y() <= r.top() + r.height())
            return static_cast<Integer>(i);
    }
    return -1;
}

// ---- Mouse in edit mode

void TDesign::mousePressEvent(QMouseEvent* event)
{
    if (!isEditing)
        return;
    const QPoint p = event->position().toPoint();
    framePressed_ = false;
    if (TFP_Element* framed = SelectedFrameAt(p)) {
        framePressed_ = true;
        frames_->Press(framed, event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const Integer hit = HitTest(p);
    // A plain press on an element selects it and passes the press on to its
    // new frame, so that it is selected and moved in one go (the frame takes
    // the undo snapshot then).
    const bool passOn = hit >= 0 && !shift && event->button() == Qt::LeftButton;
    if (!passOn && ProjectModified && ShellHooks.TakeSnapshot)
        ShellHooks.TakeSnapshot();
    if (hit >= 0) {
        if (!shift)
            DeselectIndex(-1);
        TFP_Element* element = Elements[static_cast<std::size_t>(hit)];
        SelectElement(hit);
        if (passOn) {
            if (IsSelected(element)) {
                framePressed_ = true;
                frames_->Press(element, event);
            } else if (ProjectModified && ShellHooks.TakeSnapshot) {
                ShellHooks.TakeSnapshot();
            }
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!Selection.empty() && !shift) {
        DeselectIndex(-1);
        RefreshTransparency(nullptr);
    }
    rubberStart_ = p;
    rubberDragging_ = true;
    RubberRect = QRect(p, p);
}

void TDesign::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEditing)
        return;
    if (framePressed_ && (event->buttons() & Qt::LeftButton)) {
        frames_->MouseMove(frames_->ElementEntry, event);
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (TFP_Element* framed = SelectedFrameAt(event->position().toPoint())) {
            frames_->MouseMove(framed, event);
            return;
        }
        frames_->OverHandle = false;
        unsetCursor();
    }
    ContainerMouseMove(event->position().toPoint(), event->buttons());
}

void TDesign::ContainerMouseMove(QPoint point, Qt::MouseButtons buttons)
{
    if (!isEditing)
        return;
    if ((buttons & Qt::LeftButton) && rubberDragging_) {
        // The pointer stays inside the client area, 2 from the top and left, 4 from the other edges.
        const QPoint p(std::clamp(point.x(), 2, std::max(2, width() - 4)),
                       std::clamp(point.y(), 2, std::max(2, height() - 4)));
        RubberRect = QRect(rubberStart_, p);
        RubberShown = true;
        const QRect r = RubberRect.normalized();
        // The old band and the new one are repainted.
        frames_->Invalidate(frames_->Rubber.adjusted(0, 0, 1, 1));
        frames_->Rubber = QRect(QPoint(r.left() - 1, r.top() - 1), QPoint(r.right() + 1, r.bottom() + 1));
        frames_->Invalidate(frames_->Rubber.adjusted(0, 0, 1, 1));
        return;
    }
    if (buttons != Qt::NoButton)
        return;
    const bool busy = !Selection.empty() && (frames_->Moving || frames_->ActiveHandle != 0 || frames_->OverHandle);
    const Integer hit = HitTest(point);
    if (busy || hit < 0) {
        RequestHint(nullptr);
        return;
    }
    const TFP_Element* element = Elements[hit];
    const AnsiString text = element->isHidden() ? AnsiString() : element->Hint() + " " + element->ElementName();
    if (text != " ")
        RequestHint(&text);
}

void TDesign::RequestHint(const AnsiString* text)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* window = dynamic_cast<IPanelHintWindow*>(w)) {
            window->ShowHintText(text);
            return;
        }
}

void TDesign::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isEditing || event->button() == Qt::RightButton)
        return;
    // The window left run mode and asked for one repaint at the next mouse-up.
    if (PanelRepaintPending) {
        PanelRepaintPending = false;
        update();
    }
    if (framePressed_ && event->button() == Qt::LeftButton) {
        framePressed_ = false;
        frames_->Release(event);
        return;
    }
    framePressed_ = false;
    if (RubberShown) {
        const QRect r = RubberRect.normalized();
        RubberShown = false;
        frames_->Invalidate(frames_->Rubber.adjusted(0, 0, 1, 1));
        frames_->Rubber = QRect();
        // Every element the band touches, in list order.
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            const QRect e = Elements[i]->geometry();
            if (Elements[i]->parentWidget() == this && std::max(e.left(), r.left()) < std::min(e.left() + e.width(), r.left() + r.width()) &&
                std::max(e.top(), r.top()) < std::min(e.top() + e.height(), r.top() + r.height()))
                SelectElement(static_cast<Integer>(i));
        }
    }
    rubberDragging_ = false;
}

void TDesign::mouseDoubleClickEvent(QMouseEvent* event)
{
    TFP_Element* framed = isEditing ? SelectedFrameAt(event->position().toPoint()) : nullptr;
    if (!framed) {
        TFP_Element::mouseDoubleClickEvent(event);
        return;
    }
    frames_->DoubleClick(framed, event);
}

void TDesign::keyPressEvent(QKeyEvent* event)
{
    if (!isEditing || Selection.empty()) {
        TFP_Element::keyPressEvent(event);
        return;
    }
    const Integer step = (event->modifiers() & Qt::ControlModifier) ? 1 : GridSize;
    switch (event->key()) {
    case Qt::Key_Left: MoveSelectionBy(-step, 0); break;
    case Qt::Key_Right: MoveSelectionBy(step, 0); break;
    case Qt::Key_Up: MoveSelectionBy(0, -step); break;
    case Qt::Key_Down: MoveSelectionBy(0, step); break;
    default: TFP_Element::keyPressEvent(event); return;
    }
}

void TDesign::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    frames_->Refresh();
}

void TDesign::ShowOutline(const QRect& outline)
{
    frames_->Invalidate(frames_->Outline.adjusted(0, 0, 1, 1));
    frames_->Outline = outline;
    frames_->Invalidate(outline.adjusted(0, 0, 1, 1));
}

// ---- Moving the selection

void TDesign::StartMoving()
{
    MovedDuringDrag = false;
    frames_->Moving = true;
    frames_->Invalidate(SelectionBounds());
    ElementCascade = {32, 32};
}

namespace {

void TakePicture(TDesign& container, TChildrenOver& over, TFP_Element& element)
{
    if (element.parentWidget() == &container)
        element.GrabBackgroundFrom(container, over(element));
    else   // parked for another page
        element.GrabBackground();
}

} // namespace

void TDesign::MoveSelection()
{
    if (!frames_->Moving)
        return;
    Integer dx = frames_->Offset.x();
    Integer dy = frames_->Offset.y();
    for (const TFP_Element* element : Selection) {
        const QRect s = TSizer::FrameOf(element);
        if (s.x() + dx < -6)
            dx = -s.x() - 6;
        if (s.y() + dy < -6)
            dy = -s.y() - 6;
        if (s.x() + s.width() + dx > width() + 6)
            dx = 0;
        if (s.y() + s.height() + dy > height() + 6)
            dy = 0;
    }
    if (dx == 0 && dy == 0)
        return;
    ProjectModified = true;
    MovedDuringDrag = true;
    const QRect before = SelectionBounds();
    // Off the grid the picture beneath changes: take it again.
    const bool offGrid = (dx != 0 && dx != GridSize) || (dy != 0 && dy != GridSize);
    for (TFP_Element* element : Selection)
        element->move(element->x() + dx, element->y() + dy);
    if (offGrid) {
        TChildrenOver over(*this);
        for (TFP_Element* element : Selection)
            if (element->GetBisteTransparent())
                TakePicture(*this, over, *element);
    }
    frames_->Invalidate(before | before.translated(dx, dy));
}

void TDesign::MoveSelectionBy(Integer dx, Integer dy)
{
    if (Selection.empty())
        return;
    frames_->Offset = QPoint(dx, dy);
    const bool moving = frames_->Moving;
    frames_->Moving = true;
    MoveSelection();
    frames_->Moving = moving;
    RefreshTransparency(nullptr);
}

void TDesign::EndMoving()
{
    frames_->Moving = false;
    frames_->Invalidate(SelectionBounds());
    if (MovedDuringDrag) {
        RefreshTransparency(nullptr);
        MovedDuringDrag = false;
    }
}

// ---- Alignment

void TDesign::AlignSelection(Integer kind)
{
    if (Selection.empty() || kind < 0 || kind > 5)
        return;
    if (Selection.size() == 1) {
        if (GridSize < 2)
            return;
        TFP_Element* e = Selection.front();
        DeselectIndex(0);
        const double g = GridSize;
        Integer left = e->x(), top = e->y();
        const Integer w = e->width(), h = e->height();
        switch (kind) {
        case 0: left = RoundEven(left / g) * GridSize; break;
        case 1: left = RoundEven((left + w) / g) * GridSize - w; break;
        case 2: top = RoundEven(top / g) * GridSize; break;
        case 3: top = RoundEven((top + h) / g) * GridSize - h; break;
        case 4: left = RoundEven((left + w / 2.0) / g) * GridSize - RoundEven(w / 2.0); break;
        case 5: top = RoundEven((top + h / 2.0) / g) * GridSize - RoundEven(h / 2.0); break;
        }
        e->move(left, top);
        RefreshTransparency(nullptr);
        SelectElement(IndexOfElement(e));
        return;
    }
    TFP_Element* reference = Selection.back();
    DeselectIndex(static_cast<Integer>(Selection.size()) - 1);
    const Integer v = std::array<Integer, 6>{reference->x(),
                                             reference->x() + reference->width(),
                                             reference->y(),
                                             reference->y() + reference->height(),
                                             reference->x() + reference->width() / 2,
                                             reference->y() + reference->height() / 2}[kind];
    while (!Selection.empty()) {
        TFP_Element* e = Selection.front();
        DeselectIndex(0);
        switch (kind) {
        case 0: e->move(v, e->y()); break;
        case 1: e->move(v - e->width(), e->y()); break;
        case 2: e->move(e->x(), v); break;
        case 3: e->move(e->x(), v - e->height()); break;
        case 4: e->move(v - e->width() / 2, e->y()); break;
        case 5: e->move(e->x(), v - e->height() / 2); break;
        }
    }
    RefreshTransparency(nullptr);
}

// ---- Stacking order

namespace {

// The distance a new element keeps from the others.
constexpr Integer NewElementSpacing = 8;

bool StackedBelow(const TFP_Element* a, const TFP_Element* b)
{
    return a->ZOrder() < b->ZOrder();
}

// A pasted element that lies exactly where an element of its page lies (the
// one it was copied from) would hide it: it moves down and right by a step
// of the grid, as often as another lies there too. The others' places are
// gathered once for the whole paste.
void MoveOffTwins(const std::vector<TFP_Element*>& pasted, const std::vector<TFP_Element*>& others)
{
    std::set<std::tuple<Integer, int, int>> taken;
    for (const TFP_Element* other : others)
        taken.emplace(other->FrontplattenNR(), other->x(), other->y());
    const Integer step = GridSize > 1 ? GridSize : NewElementSpacing;
    for (TFP_Element* element : pasted) {
        QPoint at = element->pos();
        while (taken.count({element->FrontplattenNR(), at.x(), at.y()}))
            at += QPoint(step, step);
        element->move(at);
    }
}

} // namespace

void TDesign::RenumberZOrder()
{
    for (std::size_t i = 0; i < Elements.size(); ++i)
        Elements[i]->SetZOrder(static_cast<Integer>(i + 1));
    pasted_.clear();
}

void TDesign::MarkPasted(TFP_Element* element)
{
    pasted_.insert(element);
}

// A pasted element keeps the number it was copied with, so a sort would put
// it among the elements it was copied from, and the paste's command, which
// brings its selection to the front, would move each widget back: the pasted
// elements the command will select (shown here) go above the rest at once,
// in the order of their copied numbers, which the command then keeps. They
// also move off the elements they would cover exactly.
void TDesign::LiftPasted()
{
    if (pasted_.empty())
        return;
    std::vector<TFP_Element*> lifted;
    std::vector<TFP_Element*> others;
    Integer top = 0;
    for (TFP_Element* element : Elements) {
        if (pasted_.count(element) && element->parentWidget() == this && !element->isHidden()) {
            lifted.push_back(element);
        } else {
            top = std::max(top, element->ZOrder());
            if (!pasted_.count(element))
                others.push_back(element);
        }
    }
    pasted_.clear();
    if (lifted.empty())
        return;
    MoveOffTwins(lifted, others);
    if (top > std::numeric_limits<Integer>::max() - static_cast<Integer>(lifted.size())) {
        // Numbers at the end of their range (a damaged file) are renewed first.
        std::stable_sort(Elements.begin(), Elements.end(), StackedBelow);
        RenumberZOrder();
        top = static_cast<Integer>(Elements.size());
    }
    std::stable_sort(lifted.begin(), lifted.end(), StackedBelow);
    for (TFP_Element* element : lifted)
        element->SetZOrder(++top);
}

void TDesign::SortByZOrder()
{
    LiftPasted();
    std::stable_sort(Elements.begin(), Elements.end(), StackedBelow);
    NumberSlots(0);
    MarkWholeForPaint();
    RestackChildren();
    frames_->Refresh();
}

// Each raise or stackUnder walks the parent's children, so only the widgets
// out of order move: those outside the longest run of widgets already in
// order, each put under its successor in the element list (the last raised).
void TDesign::RestackChildren()
{
    std::unordered_map<QWidget*, std::vector<QWidget*>> byParent;
    for (TFP_Element* element : Elements) {
        byParent[element->parentWidget()].push_back(element);
    }
    for (auto& [parent, widgets] : byParent) {
        if (!parent)
            continue;
        std::unordered_map<const QObject*, std::size_t> position;
        const QObjectList& children = parent->children();
        position.reserve(children.size());
        for (std::size_t i = 0; i < static_cast<std::size_t>(children.size()); ++i)
            position.emplace(children[static_cast<qsizetype>(i)], i);
        std::vector<std::size_t> at(widgets.size());
        for (std::size_t i = 0; i < widgets.size(); ++i)
            at[i] = position.at(widgets[i]);
        if (std::is_sorted(at.begin(), at.end()))
            continue;
        // Longest increasing run of positions: tails[k] ends the best run of
        // length k + 1; previous[] chains each widget to the one before it.
        std::vector<std::size_t> tails, previous(widgets.size(), widgets.size());
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            const auto it = std::lower_bound(tails.begin(), tails.end(), at[i],
                                             [&at](std::size_t index, std::size_t value) { return at[index] < value; });
            if (it != tails.begin())
                previous[i] = *(it - 1);
            if (it == tails.end())
                tails.push_back(i);
            else
                *it = i;
        }
        std::vector<bool> inOrder(widgets.size(), false);
        for (std::size_t i = tails.back(); i < widgets.size(); i = previous[i])
            inOrder[i] = true;
        for (std::size_t i = widgets.size(); i-- > 0;) {
            if (inOrder[i])
                continue;
            if (i + 1 == widgets.size())
                widgets[i]->raise();
            else
                widgets[i]->stackUnder(widgets[i + 1]);
        }
    }
}

void TDesign::BringSelectionToFront()
{
    std::stable_partition(Elements.begin(), Elements.end(),
                          [this](const TFP_Element* element) { return !IsSelected(element); });
    NumberSlots(0);
    RenumberZOrder();
    RestackChildren();
    frames_->Refresh();
}

void TDesign::SendSelectionToBack()
{
    std::stable_partition(Elements.begin(), Elements.end(),
                          [this](const TFP_Element* element) { return IsSelected(element); });
    NumberSlots(0);
    RenumberZOrder();
    RestackChildren();
}

// ---- Pages

bool TDesign::IsTopContainer() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (dynamic_cast<TDesign*>(w))
            return false;
    return true;
}

QWidget* TDesign::ParkingPanel()
{
    if (HiddenPanel)
        return HiddenPanel;
    if (!IsTopContainer())
        return nullptr;
    if (!ownHiddenPanel_) {
        ownHiddenPanel_ = std::make_unique<QWidget>();
        ownHiddenPanel_->setObjectName("HiddenPanel");
    }
    return ownHiddenPanel_.get();
}

void TDesign::SetAktiveFrontplatte(Integer page)
{
    AktiveFrontplatte = page;
    for (TFP_Element* element : Elements)
        if (auto* nested = dynamic_cast<TDesign*>(element))
            nested->SetAktiveFrontplatte(page);
    if (IsTopContainer())
        PlaceOnPages();
}

void TDesign::PlaceOnPages()
{
    QWidget* parking = ParkingPanel();
    for (std::size_t i = Elements.size(); i-- > 0;) {
        TFP_Element* element = Elements[i];
        if (element->FrontplattenNR() != AktiveFrontplatte && element->parentWidget() != parking)
            Park(element);
    }
    for (TFP_Element* element : Elements)
        if (element->FrontplattenNR() == AktiveFrontplatte && element->parentWidget() == parking) {
            const QPoint at = element->pos();
            element->setParent(this);
            element->move(at);
            element->show();
        }
    SortByZOrder();
}

// Qt keeps each child that asks for a paint on its own and, painting,
// walks the siblings above each one: with thousands of elements changed by
// one command that grows with the square of the panel. A mark of the whole
// container at the window's level covers the requests of the children that
// follow, and the paint goes over the children once. Restacking the frames'
// widget is what makes that mark over its area, the whole container: a
// hidden one ends at the bottom, a shown one (frames, rubber band) on top.
void TDesign::MarkWholeForPaint()
{
    if (wholeMarked_ || !isVisible())
        return;
    wholeMarked_ = true;
    if (frames_->isVisible()) {
        frames_->lower();
        frames_->raise();
    } else {
        frames_->setGeometry(rect());
        frames_->raise();
        frames_->lower();
    }
}

void TDesign::paintEvent(QPaintEvent* event)
{
    wholeMarked_ = false;
    TFP_Element::paintEvent(event);
}

void TDesign::Park(TFP_Element* element)
{
    DeselectElement(element);
    const QPoint at = element->pos();
    element->setParent(ParkingPanel());
    element->move(at);
    element->show();
}

void TDesign::SetFrontplattenNR(Integer page)
{
    TFP_Element::SetFrontplattenNR(page);
    for (TFP_Element* element : Elements)
        element->SetFrontplattenNR(page);
}

void TDesign::MoveSelectionToPanel(Integer page)
{
    for (TFP_Element* element : Selection)
        element->SetFrontplattenNR(page);
    DeselectIndex(-1);
}

AnsiString TDesign::GetPanelCaption() const
{
    const Integer tabs = PageTabs ? PageTabs->count() : 0;
    return QStringToAnsi(QString::fromUtf8(ByLanguage("Frontplatte ", "Front panel ", "Panneau de contrôle "_utf8))) +
           std::to_string(tabs + 1);
}

// ---- Nested containers

bool TDesign::HasOnlySubPanels() const
{
    return std::all_of(Elements.begin(), Elements.end(), [](const TFP_Element* element) {
        const auto* nested = dynamic_cast<const TDesign*>(element);
        return nested && nested->HasOnlySubPanels();
    });
}

void TDesign::SetisVisible(bool visible)
{
    Shown = visible;
    setVisible(visible);
    for (TFP_Element* element : Elements)
        if (auto* nested = dynamic_cast<TDesign*>(element))
            nested->SetisVisible(visible && !nested->HasOnlySubPanels());
}

TRect TDesign::GetContentBounds()
{
    DeselectIndex(-1);
    if (Elements.empty())
        return {};
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const TFP_Element* e : Elements) {
        r.Left = std::min(r.Left, e->x());
        r.Top = std::min(r.Top, e->y());
        r.Right = std::max(r.Right, e->x() + e->width());
        r.Bottom = std::max(r.Bottom, e->y() + e->height());
    }
    return r;
}

void TDesign::PlaceNewElement(TFP_Element* element)
{
    // The other elements of the page as they lie in the container, grown by
    // the distance to keep.
    std::vector<QRect> taken;
    for (const TFP_Element* other : Elements) {
        if (other == element || other->FrontplattenNR() != element->FrontplattenNR() || other->isHidden())
            continue;
        const QRect r = other->geometry();
        taken.push_back(r.adjusted(-NewElementSpacing, -NewElementSpacing, NewElementSpacing, NewElementSpacing));
    }
    std::sort(taken.begin(), taken.end(), [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    // Places on the snapping grid when there is one.
    const Integer step = GridSize > 1 ? GridSize : NewElementSpacing;
    const auto onGrid = [step](Integer v) { return (v + step - 1) / step * step; };
    const Integer start = onGrid(32);
    const QSize size = element->size();
    for (Integer y = start; y + size.height() <= height(); y += step) {
        // Left to right through the row: every element in the way moves the
        // place past its right edge.
        Integer x = start;
        for (const QRect& r : taken) {
            if (r.top() >= y + size.height() || r.bottom() < y || r.right() < x)
                continue;
            if (r.left() >= x + size.width())
                break;
            x = onGrid(r.right() + 1);
        }
        if (x + size.width() <= width()) {
            element->move(x, y);
            return;
        }
    }
}

// ---- Edit mode and transparency

void TDesign::SetisEditing(bool editing)
{
    MarkWholeForPaint();
    isEditing = editing;
    if (!editing)
        DeselectIndex(-1);
    frames_->Refresh();
    for (TFP_Element* element : Elements) {
        element->setEnabled(!editing);
        element->userEdit = editing;
        element->SetMouseTransparent(editing);
        if (auto* nested = dynamic_cast<TDesign*>(element))
            nested->TFP_Element::SetMouseTransparent(false);
    }
}

void TDesign::RefreshTransparency(IFP_Element*)
{
    MarkWholeForPaint();
    // Each picture shows the container and the elements over the element's
    // area, but no transparent element whose own picture is still to come.
    // Those are left out of the pictures rather than hidden: hiding and
    // showing makes the panel work out its covered area anew for each one.
    unpictured_.clear();
    for (const TFP_Element* element : Elements)
        if (element->GetBisteTransparent())
            unpictured_.insert(element);
    TChildrenOver over(*this);
    for (TFP_Element* element : Elements) {
        if (element->GetBisteTransparent()) {
            // A panel with thousands of them takes its time (a large paste
            // ends here): the command's progress shows meanwhile. Its stop
            // comes at the command's next step that can take back its work.
            if (ShellHooks.Progress.Yield)
                ShellHooks.Progress.Yield();
            TakePicture(*this, over, *element);
            unpictured_.erase(element);
            over.Pictured(*element);
        }
        if (auto* nested = dynamic_cast<TDesign*>(element))
            nested->RefreshTransparency(nullptr);
    }
    // Painted once when the event loop comes back, with whatever else the
    // command changed.
    update();
}

bool TDesign::InPictures(const QWidget* child) const
{
    return child != frames_ && unpictured_.count(child) == 0;
}

// ---- Painting

void TDesign::FollowPanelColours()
{
    TFP_Element::FollowPanelColours();
    for (TFP_Element* element : Elements)
        element->FollowPanelColours();
}

void TDesign::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const QWidget* parent = parentWidget();
    if (!GridVisible || GridSize < 2 || dynamic_cast<const TDesign*>(parent) ||
        RunOnlyMode || SimulationRunning)
        return;
    QPainter& painter = *canvas.Painter();
    const QColor color = ColorToQColor(GridColor);
    const Integer ox = -(x() % GridSize);
    const Integer oy = -(y() % GridSize);
    // Only the lines through the clip: the picture of one element does not
    // draw the grid of the whole panel.
    const QRect clip = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() : rect();
    const auto from = [](Integer edge, Integer origin) { return std::max<Integer>(0, (edge - origin) / GridSize); };
    const auto to = [](Integer edge, Integer origin, Integer length) {
        return std::min<Integer>(length / GridSize + 1, (edge - origin) / GridSize + 1);
    };
    for (Integer i = from(clip.left(), ox); i <= to(clip.right(), ox, width()); ++i)
        PixelLine(painter, i * GridSize + ox, 0, i * GridSize + ox, height(), color);
    for (Integer i = from(clip.top(), oy); i <= to(clip.bottom(), oy, height()); ++i)
        PixelLine(painter, 0, i * GridSize + oy, width(), i * GridSize + oy, color);
}

// ---- Recursion into the children

void TDesign::ResetToDefault()
{
    for (TFP_Element* element : Elements)
        element->ResetToDefault();
}

void TDesign::ClearContents()
{
    for (TFP_Element* element : Elements)
        element->ClearContents();
}

namespace {

AnsiString ChildPrefix(const AnsiString& prefix, const AnsiString& name)
{
    return name.empty() ? prefix : prefix + "." + name;
}

} // namespace

void TDesign::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const AnsiString inner = ChildPrefix(prefix, ElementName());
    for (std::size_t i = Elements.size(); i-- > 0;)
        Elements[i]->SaveState(file, inner);
}

void TDesign::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    const AnsiString inner = ChildPrefix(prefix, ElementName());
    for (const TFP_Element* element : Elements)
        element->DeclareStateKeys(keys, inner);
}

bool TDesign::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString inner = ChildPrefix(prefix, ElementName());
    bool all = true;
    for (std::size_t i = Elements.size(); i-- > 0;)
        all = Elements[i]->LoadState(file, inner, checkOnly) && all;
    return all;
}

bool TDesign::MatchFullName(const AnsiString& prefix, const AnsiString& section)
{
    FullName = ChildPrefix(prefix, ElementName());
    bool any = false;
    for (std::size_t i = Elements.size(); i-- > 0;)
        any = Elements[i]->MatchFullName(FullName, section) || any;
    return any;
}

void TDesign::HotkeyDown(Word key, Byte shift)
{
    for (std::size_t i = Elements.size(); i-- > 0;)
        Elements[i]->HotkeyDown(key, shift);
}

void TDesign::HotkeyUp(Word key, Byte shift)
{
    for (std::size_t i = Elements.size(); i-- > 0;)
        Elements[i]->HotkeyUp(key, shift);
}

bool TDesign::GetPublish() const
{
    return OnProperties != nullptr ||
           std::any_of(Elements.begin(), Elements.end(), [](const TFP_Element* e) { return e->GetPublish(); });
}

// ---- Web pages

void TDesign::WriteHtmlTitle(THtmlLines& lines)
{
    using namespace WebText;
    if (WebTitle)
        lines.push_back(H31);
    lines.push_back(H32);
    lines.push_back(H33);
    if (SimulationRunning) {
        lines.push_back(H33);
    } else {
        lines.push_back(H34 + HtmlEscaped(GetWebId()) + H4);
    }
    lines.push_back(H34 + HtmlEscaped(ElementName()) + H4);
    lines.push_back(H35);
}

void TDesign::WriteHtmlDetails(THtmlLines& lines)
{
    TFP_Element::WriteHtmlDetails(lines);
    WritePanelHtml(-1, {}, lines);
}

void TDesign::WritePanelHtml(Integer page, const AnsiString& controlId, THtmlLines& lines)
{
    // Equal sort numbers keep the stacking order, so a page reads the same on
    // every request.
    std::vector<TFP_Element*> sorted = Elements;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TFP_Element* a, const TFP_Element* b) { return a->WebSortOrder < b->WebSortOrder; });
    for (TFP_Element* element : sorted) {
        if (!element->GetPublish() || (page >= 0 && element->FrontplattenNR() != page))
            continue;
        auto* design = dynamic_cast<TDesign*>(element);
        if (!controlId.empty()) {
            if (element->GetWebId() == controlId)
                element->WriteHtmlDetails(lines);
            if (design)
                design->WritePanelHtml(page, controlId, lines);
        } else if (design) {
            if (design->WebTitle)
                design->WriteHtmlTitle(lines);
            design->WriteHtmlHead(lines);
            design->WritePanelHtml(-1, {}, lines);
            design->WriteHtmlFoot(lines);
            if (design->WebTitle)
                lines.push_back(WebText::H36);
        } else {
            if (element->WebTitle)
                lines.push_back(WebText::H26);
            element->WriteHtml(lines);
        }
    }
}

void TDesign::DispatchWebAction(const AnsiString& text, Byte code)
{
    // A part is taken up to 1000 characters as decoded, however many bytes
    // its escapes and letters take in the action's text: its value is cut
    // there, never inside an escape or a letter.
    constexpr std::size_t MaxPart = 1000;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const AnsiString whole = text.substr(start, end - start);
        start = end + 1;
        AnsiString part = whole;
        if (const std::size_t at = part.find("MainModul"); at != AnsiString::npos)
            part.erase(0, at);
        const std::size_t equals = part.find('=');
        const AnsiString id = DecodeWebAction(part.substr(0, equals));
        if (id.empty())
            continue;
        const auto value = [&] {
            const std::size_t before =
                AnsiCharCount(DecodeWebAction(whole.substr(0, whole.size() - part.size() + equals + 1)));
            return AnsiLeftStr(DecodeWebAction(part.substr(equals + 1)), MaxPart - std::min(before, MaxPart));
        };
        // An element's action may change the panel: the list is read by
        // index and every element is looked at once.
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            TFP_Element* element = Elements[i];
            if (element->GetWebId() == id && element->GetPublish()) {
                if (code == WebValueCode)
                    element->WebSetValue(equals == AnsiString::npos ? AnsiString() : value());
                else
                    element->WebAction(code);
            }
            if (i < Elements.size() && Elements[i] == element)
                if (auto* design = dynamic_cast<TDesign*>(element))
                    design->DispatchWebAction(part, code);
        }
    }
}

// ---- The design block and element records

void TDesign::WriteElement(IFP_Element* element, TStream& stream, TWriter& writer)
{
    TFP_Element* own = ElementOf(element);
    if (!own)
        return;
    writer.WriteInteger(own->x());
    writer.WriteInteger(own->y());
    own->WriteData(stream, writer);
}

void TDesign::ReadElement(IFP_Element* element, TStream& stream, TReader& reader, Byte version)
{
    TFP_Element* own = ElementOf(element);
    if (!own)
        return;
    DeselectElement(own);
    // Each setting read asks for a paint, which Qt keeps for each element
    // apart (one out of sight too) and pays for with a walk of the siblings
    // above it: hidden while its record is read, the element asks for one
    // paint where it lands.
    const bool shown = !own->isHidden();
    own->hide();
    try {
        const Integer left = std::clamp(reader.ReadInteger(), -MaxElementPosition, MaxElementPosition);
        const Integer top = std::clamp(reader.ReadInteger(), -MaxElementPosition, MaxElementPosition);
        own->move(left, top);
        own->ReadData(stream, reader, version);
    } catch (...) {
        // What was read stays, as the component does.
        own->setVisible(shown);
        throw;
    }
    // As its first paint leaves it; an element of a project file waits for
    // the file's panel colour.
    if (!PanelColourPending)
        own->FollowPanelColours();
    if (!dynamic_cast<TFileStream*>(&stream))
        own->SetFrontplattenNR(newElementPage_);
    if (own->FrontplattenNR() != AktiveFrontplatte && IsTopContainer() && own->parentWidget() == this)
        Park(own);
    else
        own->setVisible(shown);
}

void TDesign::WriteToStream(TStream& stream, TWriter& writer)
{
    std::vector<TFP_Element*> decorations;
    for (TFP_Element* element : Elements)
        if (IsDecoration(element))
            decorations.push_back(element);
    writer.WriteInteger(static_cast<Integer>(decorations.size()));
    for (TFP_Element* element : decorations) {
        writer.WriteString(element->ClassName());
        WriteElement(element, stream, writer);
    }
    WriteLook(writer);
    WriteWebTail(writer);
}

void TDesign::ReadFromStream(TStream& stream, TReader& reader, Byte version)
{
    const Integer count = reader.ReadInteger();
    // Each decoration takes bytes of the stream: a count larger than the
    // stream ends with its read error.
    for (Integer i = 0; i < count; ++i) {
        const AnsiString className = reader.ReadString();
        // Only decorations are stored here; any other element would lack its
        // component and be lost at the next save.
        const AnsiString upper = AnsiUpperCase(className);
        if (std::none_of(std::begin(DecorationClasses), std::end(DecorationClasses),
                         [&](const char* decoration) { return upper == AnsiUpperCase(decoration); }))
            throw EReadError("Kein Dekorationselement: " + AnsiToQString(className).toStdString());
        TFP_Element* element = AddElement(className);
        ReadElement(element, stream, reader, version);
    }
    if (version < fvLooks)
        return;
    ReadLook(reader);
    ReadWebTail(reader, version);
}

// ---- The pop-up menu

void TDesign::BuildMenu()
{
    for (std::size_t i = 0; i < std::size(MenuTexts); ++i) {
        if (std::string_view(MenuTexts[i].German) == "-") {
            menuItems_.push_back(PopupMenu->addSeparator());
            continue;
        }
        // The page items are made anew at each pop-up (root only).
        if (i >= 17) {
            menuItems_.push_back(nullptr);
            continue;
        }
        QAction* item = PopupMenu->addAction(MenuCaption(MenuTexts[i]));
        item->setObjectName(QString("DesignMenu%1").arg(i));
        menuItems_.push_back(item);
    }
    auto on = [this](std::size_t i, std::function<void()> action) {
        connect(menuItems_[i], &QAction::triggered, this, [action = std::move(action)] { action(); });
    };
    on(0, [this] { PopupProperties(); });
    on(1, [this] { PopupPanelLook(); });
    on(2, [this] { PopupWebSettings(); });
    on(4, [this] { BringSelectionToFront(); });
    on(5, [this] { SendSelectionToBack(); });
    on(7, [this] { AddDecoration("TBeschriftung"); });
    on(8, [this] { AddDecoration("TFlaeche"); });
    on(9, [this] { AddDecoration("TRahmen"); });
    on(10, [this] { AddDecoration("TLogo"); });
    on(11, [this] { AddDecoration("TSkale"); });
    on(13, [this] { DeleteSelection(); });
    on(15, [this] { DuplicateSelection(); });
}

void TDesign::PrepareMenu()
{
    for (std::size_t i = 0; i < menuItems_.size(); ++i)
        if (menuItems_[i] && !menuItems_[i]->isSeparator())
            menuItems_[i]->setText(MenuCaption(MenuTexts[i]));
    const std::size_t n = Selection.size();
    bool sameClass = true;
    for (std::size_t i = 1; i < n; ++i)
        sameClass = sameClass && std::string_view(SelectedElement(i)->ClassName()) == SelectedElement(0)->ClassName();
    const bool containerSelected = n > 0 && dynamic_cast<TDesign*>(SelectedElement(0));
    menuItems_[0]->setEnabled(n == 0 || (sameClass && !containerSelected));
    menuItems_[1]->setEnabled(n < 2);
    menuItems_[2]->setEnabled(n == 1 && SelectedElement(0)->CanPublish());
    menuItems_[4]->setEnabled(n > 0);
    menuItems_[5]->setEnabled(n > 0);
    bool allDecorations = n > 0;
    for (std::size_t i = 0; i < n; ++i)
        allDecorations = allDecorations && IsDecoration(SelectedElement(i));
    menuItems_[13]->setEnabled(allDecorations);
    menuItems_[15]->setEnabled(allDecorations);

    // The page items of the previous pop-up go, the submenu with its item
    // (they go later: this may run while one of them is being triggered).
    for (QAction* action : PopupMenu->actions())
        if (action->objectName() == "NEUEFP" || action->objectName() == "FPLSUB") {
            PopupMenu->removeAction(action);
            action->setObjectName(QString());
            if (QMenu* sub = action->menu())
                sub->deleteLater();
            else
                action->deleteLater();
        }
    if (!PageTabs)
        return;
    QAction* newPage = PopupMenu->addAction(MenuCaption(MenuTexts[17]));
    newPage->setObjectName("NEUEFP");
    connect(newPage, &QAction::triggered, this, [this] {
        AddPageTab();
        if (OnPageTabsChanged)
            OnPageTabsChanged();
    });
    auto* sub = new QMenu(MenuCaption(MenuTexts[18]), PopupMenu);
    QAction* subItem = PopupMenu->addMenu(sub);
    subItem->setObjectName("FPLSUB");
    subItem->setEnabled(n > 0 && IsRootPanel);
    QAction* toNew = sub->addAction(MenuCaption(MenuTexts[17]));
    toNew->setData(-2);
    sub->addSeparator()->setData(-1);
    for (int page = 0; page < PageTabs->count(); ++page)
        sub->addAction(PageTabs->tabText(page))->setData(page);
    connect(sub, &QMenu::triggered, this, [this](QAction* action) {
        const int tag = action->data().toInt();
        if (tag == -1)
            return;
        if (tag == -2) {
            MoveSelectionToPanel(PageTabs->count());
            AddPageTab();
        } else {
            MoveSelectionToPanel(tag);
            PageTabs->setCurrentIndex(tag);
        }
        if (OnPageTabsChanged)
            OnPageTabsChanged();
    });
}

void TDesign::AddPageTab()
{
    PageTabs->addTab(AnsiToQString(GetPanelCaption()));
    PageTabs->setCurrentIndex(PageTabs->count() - 1);
}

void TDesign::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isEditing)
        return;
    PrepareMenu();
    PopupMenuAt(*PopupMenu, event->globalPos());
}

void TDesign::PopupProperties()
{
    if (Selection.empty()) {
        if (OnProperties)
            OnProperties();
        return;
    }
    TFP_Element* first = SelectedElement(0);
    first->ApplyAspectRatio();
    first->update();
    const Integer result = first->EditProperties();
    if (result == 1 && Selection.size() > 1 &&
        MessageBox(Translate("Sämtliche Eigenschaften für gewählte Objekte übernehmen?"_ansi),
                   Translate("Eigenschaften"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        TMemoryStream copy;
        {
            TWriter writer(copy);
            first->WriteData(copy, writer);
            writer.FlushBuffer();
        }
        for (std::size_t i = 1; i < Selection.size(); ++i) {
            copy.SetPosition(0);
            TReader reader(copy);
            SelectedElement(i)->ReadData(copy, reader, 255);
            SelectedElement(i)->ApplyAspectRatio();
            SelectedElement(i)->update();
        }
    }
    DeselectIndex(-1);
}

void TDesign::PopupPanelLook()
{
    if (Selection.empty()) {
        EditPanelLook();
        return;
    }
    TFP_Element* first = SelectedElement(0);
    frames_->Invalidate(SelectionBounds());
    first->EditPanelLook();
    first->ApplyAspectRatio();
    // The frame keeps its 6 pixels around the element.
    frames_->Invalidate(SelectionBounds());
    RefreshTransparency(nullptr);
    first->update();
}

void TDesign::PopupWebSettings()
{
    if (Selection.size() != 1)
        return;
    TFP_Element* edited = SelectedElement(0);
    edited->ApplyAspectRatio();
    edited->update();
    edited->AddWebPage();
    if (edited->EditWebSettings() == 1) {
        // The edited element takes its place; the ones from there on move back.
        for (TFP_Element* element : Elements)
            if (element != edited && element->WebSortOrder >= edited->WebSortOrder)
                ++element->WebSortOrder;
        // The web order is numbered without touching the stacking order.
        std::vector<TFP_Element*> byWebOrder = Elements;
        std::stable_sort(byWebOrder.begin(), byWebOrder.end(), [](const TFP_Element* a, const TFP_Element* b) {
            return a->WebSortOrder < b->WebSortOrder;
        });
        Integer number = 0;
        for (TFP_Element* element : byWebOrder)
            if (element->GetPublish())
                element->WebSortOrder = ++number;
    }
    DeselectIndex(-1);
}

void TDesign::AddDecoration(const char* className)
{
    PlaceNewElement(AddElement(className));
    ProjectModified = true;
}

void TDesign::DeleteSelection()
{
    if (ShellHooks.TakeSnapshot)
        ShellHooks.TakeSnapshot();
    while (!Selection.empty())
        RemoveElement(SelectedElement(0));
    ProjectModified = true;
}

void TDesign::DuplicateSelection()
{
    if (ShellHooks.TakeSnapshot)
        ShellHooks.TakeSnapshot();
    while (!Selection.empty()) {
        TFP_Element* source = SelectedElement(0);
        DeselectIndex(0);
        TFP_Element* copy = AddElement(source->ClassName());
        TMemoryStream record;
        {
            TWriter writer(record);
            source->WriteData(record, writer);
            writer.FlushBuffer();
        }
        record.SetPosition(0);
        {
            TReader reader(record);
            copy->ReadData(record, reader, 255);
        }
        copy->move(source->x() + 4, source->y() + 4);
        BringSelectionToFront();
    }
    ProjectModified = true;
}

AnsiString FileTitleUpper(const AnsiString& fileName)
{
    AnsiString name = fileName;
    if (const auto slash = name.find_last_of("/\\"); slash != AnsiString::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != AnsiString::npos)
        name.erase(dot);
    return AnsiUpperCase(name);
}

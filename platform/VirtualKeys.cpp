#include "platform/VirtualKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

// Qt's own entry that runs its shortcut map for a key, as a key from the
// window system would (exported by Qt GUI for key simulation).
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace {

struct TKeyCode {
    int QtKey;
    Word Code;
};

constexpr TKeyCode Keys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, 0x0C},         {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},     {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, 0x13},         {Qt::Key_CapsLock, 0x14},    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 0x2C},         {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, 0x2F},          {Qt::Key_Menu, 0x5D},        {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},    {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},          {Qt::Key_Comma, 0xBC},       {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},        {Qt::Key_Slash, 0xBF},       {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},   {Qt::Key_Backslash, 0xDC},   {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

constexpr TKeyCode KeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},   {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F},  {Qt::Key_Enter, VK_RETURN},
};

// The letter keys by their place on the keyboard, as X11 and Wayland number
// the keys whatever the layout (the places of the US layout's letters).
constexpr TKeyCode LetterPlaces[] = {
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'}, {31, 'I'}, {32, 'O'},
    {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'},
    {46, 'L'}, {52, 'Z'}, {53, 'X'}, {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
};

template <std::size_t N>
Word Find(const TKeyCode (&table)[N], int key)
{
    const auto it = std::find_if(std::begin(table), std::end(table), [key](const TKeyCode& k) { return k.QtKey == key; });
    return it == std::end(table) ? 0 : it->Code;
}

bool IsAsciiLetterOrDigit(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
}

// A letter of another alphabet than the Latin one (Cyrillic, Greek, Hebrew, Arabic).
bool IsOtherScriptLetter(int key)
{
    return key > 0x7F && key <= 0x10FFFF && QChar::isLetter(char32_t(key)) &&
           QChar::script(char32_t(key)) != QChar::Script_Latin;
}

// Whether the X keyboard layout of the event's group has no Latin letter on
// any letter place. The server gives the group in bits 13-14 of the state;
// its key map of every group (the core map tells only the first two) comes
// through the keyboard extension. Without X11 (Wayland, offscreen) nothing
// is known.
bool IsLayoutWithoutLatinLetters(const QKeyEvent& event)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection ||
        !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return false;
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)), &xkb_context_unref);
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (!context || device < 0)
        return false;
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_x11_keymap_new_from_device(context.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap || xkb_keymap_num_layouts(keymap.get()) == 0)
        return false;
    const xkb_layout_index_t group = ((event.nativeModifiers() >> 13) & 3) % xkb_keymap_num_layouts(keymap.get());
    return std::none_of(std::begin(LetterPlaces), std::end(LetterPlaces), [&](const TKeyCode& place) {
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), xkb_keycode_t(place.QtKey), group, 0, &symbols);
        return std::any_of(symbols, symbols + std::max(count, 0), [](xkb_keysym_t symbol) {
            return (symbol >= 'a' && symbol <= 'z') || (symbol >= 'A' && symbol <= 'Z');
        });
    });
}

// Hands a key event with Ctrl, Alt or Meta of a layout without Latin letters
// on as the Latin key of its place: to the shortcut map first, then to the
// receiver, so shortcuts, access keys and the windows' own command keys all
// see the key they name.
class TKeysByPlace : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) ||
            !receiver->isWidgetType())
            return false;
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const int latin = LatinKeyOfPlace(key);
        if (latin == 0)
            return false;
        if (type == QEvent::KeyPress &&
            qt_sendShortcutOverrideEvent(receiver, key.timestamp(), latin, key.modifiers(), QString(),
                                         key.isAutoRepeat(), key.count()))
            return true;
        QKeyEvent placed(type, latin, key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                         key.nativeModifiers(), QString(), key.isAutoRepeat(), key.count(), key.device());
        placed.setTimestamp(key.timestamp());
        QCoreApplication::sendEvent(receiver, &placed);
        key.setAccepted(placed.isAccepted());
        return true;
    }
};

} // namespace

Word VirtualKeyOfEvent(const QKeyEvent& Event)
{
    const int key = Event.key();
    if (Event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return Word(0x60 + key - Qt::Key_0);
        if (const Word code = Find(KeypadKeys, key))
            return code;
    }
    if (IsAsciiLetterOrDigit(key))
        return Word(key);
    // A layout of another alphabet gives the Latin letter of the key's place,
    // as the system's own layouts do, for its signs there too (";" on the
    // Greek Q); a Latin layout's letters keep their own codes wherever the
    // layout puts them.
    if (const int latin = LatinKeyOfPlace(Event))
        return Word(latin);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return Word(VK_F1 + key - Qt::Key_F1);
    return Find(Keys, key);
}

int LatinKeyOfPlace(const QKeyEvent& Event)
{
    const int key = Event.key();
    const Word place = Find(LetterPlaces, int(Event.nativeScanCode()));
    if (place == 0 || IsAsciiLetterOrDigit(key))
        return 0;
    return IsOtherScriptLetter(key) || IsLayoutWithoutLatinLetters(Event) ? Qt::Key_A + (place - 'A') : 0;
}

void InstallKeysByPlace()
{
    static QPointer<QObject> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new TKeysByPlace(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

Byte ShiftStateOfEvent(const QInputEvent& Event)
{
    const Qt::KeyboardModifiers mods = Event.modifiers();
    return Byte((mods & Qt::ShiftModifier ? 0x01 : 0) | (mods & Qt::AltModifier ? 0x02 : 0) |
                (mods & Qt::ControlModifier ? 0x04 : 0));
}

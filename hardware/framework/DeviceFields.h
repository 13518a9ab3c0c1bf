// A family's settings that are fields of its record, as one list: the
// settings rows, the record's fields before and after the device record and
// so Cancel's snapshot (which is the record) all come from it. A port's
// record is said the same way, its port standing where a device stands.
// A family writes by hand only what the list cannot say.
#pragma once

#include "engine/AnsiLiteral.h"
#include "engine/Formats.h"
#include "platform/StoredLimits.h"
#include "platform/SysTypes.h"

#include <cstddef>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <stdexcept>
#include <vector>

#include <QPointer>

class TIOPort;
class TPropEditor;
class TPropScrollbox;
class TReader;
class TWriter;

// InBaseRecord: a base family's record holds the field, or the device keeps
// the value elsewhere (its address, a channel's setting); the list gives its row only.
// Heading: no value, a heading among the rows (its Caption).
// The row that chooses an attached device; a record keeps its choice as an ordinal.
inline constexpr const char* FoundDeviceCaption[3] = {"Gerät"_ansi, "Device", "Appareil"};

enum class TFieldPlace : Byte { BeforeDevice, AfterDevice, InBaseRecord, Heading };

// What the record holds: a typed integer (a number or a choice's index), a
// Boolean, a text, one byte without a type (RawByte: a number 0..255,
// which older records keep so), or a number format (its own record).
enum class TFieldKind : Byte { Integer, Boolean, Text, RawByte, Format };

// The editor of a text's row: a plain edit, the delimiter's (a byte
// definition in a dialog of its own), or a frame's, which edits the text as
// the prefix together with the field's second text, the suffix.
enum class TTextRow : Byte { Edit, Sync, Frame };

// How a field is read from and handed to its device or port: Get and Set
// for an integer, a raw byte or a Boolean (0 or 1), GetText and SetText for
// a text, GetFormat and SetFormat for a format.
struct TFieldAccess {
    Integer (*Get)(const TIOPort& device) = nullptr;
    void (*Set)(TIOPort& device, Integer value) = nullptr;
    AnsiString (*GetText)(const TIOPort& device) = nullptr;
    void (*SetText)(TIOPort& device, const AnsiString& text) = nullptr;
    const TFormat& (*GetFormat)(const TIOPort& device) = nullptr;
    void (*SetFormat)(TIOPort& device, const TFormat& format) = nullptr;
    TFieldKind Kind = TFieldKind::Integer;
};

namespace FieldDetail {

template <auto Member>
struct MemberOf;
template <class C, class T, T C::*Member>
struct MemberOf<Member> {
    using Holder = C;
    using Type = T;
};

template <class T>
constexpr TFieldKind KindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return TFieldKind::Boolean;
    else if constexpr (std::is_same_v<T, AnsiString>)
        return TFieldKind::Text;
    else if constexpr (std::is_same_v<T, TFormat>)
        return TFieldKind::Format;
    else {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a field is an integer, a Boolean, a text or a format");
        return TFieldKind::Integer;
    }
}

// The object of device d that holds the value: d itself (Object nullptr),
// or what Object (a const member function or a data member of D) gives.
template <class D, auto Object, class Device>
decltype(auto) HolderOf(Device& device)
{
    if constexpr (std::is_null_pointer_v<decltype(Object)>)
        return (static_cast<D&>(device));
    else
        return std::invoke(Object, static_cast<D&>(device));
}

template <class D, auto Object, auto Value, auto Setter, class T>
void Assign(TIOPort& device, const T& value)
{
    auto& holder = HolderOf<D, Object>(device);
    if constexpr (std::is_null_pointer_v<decltype(Setter)>)
        holder.*Value = value;
    else
        std::invoke(Setter, holder, value);
}

// Whether a member of type T holds the number as it is (an enumeration by
// its underlying type).
template <class T>
constexpr bool Holds(Integer value)
{
    if constexpr (std::is_enum_v<T>)
        return std::in_range<std::underlying_type_t<T>>(value);
    else
        return std::in_range<T>(value);
}

// A named function, not a lambda: its address is one in the whole program
// (a lambda in a variable template may be a copy per source file), so a
// field is found by its access (AddressFieldOf, SameField).
template <class D, auto Object, auto Value>
Integer GetInteger(const TIOPort& device)
{
    return static_cast<Integer>(HolderOf<const D, Object>(device).*Value);
}

} // namespace FieldDetail

// The member Value of the object that Object gives for a device of family D
// (a port, a protocol object; nullptr: the device itself), handed over
// through Setter (a member of the same object) or assigned where there is
// none. Its type gives the kind: bool a Boolean, AnsiString a text, TFormat
// a format, any other integer or enumeration an integer.
// (Told apart by type: GCC's checked builds do not take a member-function
// pointer compared with nullptr as a constant.)
template <class D, auto Object, auto Value, auto Setter = nullptr>
constexpr TFieldAccess FieldIn = [] {
    using T = typename FieldDetail::MemberOf<Value>::Type;
    constexpr TFieldKind kind = FieldDetail::KindOf<T>();
    if constexpr (kind == TFieldKind::Text)
        return TFieldAccess{
            .GetText = [](const TIOPort& device) -> AnsiString {
                return FieldDetail::HolderOf<const D, Object>(device).*Value;
            },
            .SetText = [](TIOPort& device, const AnsiString& text) {
                FieldDetail::Assign<D, Object, Value, Setter>(device, text);
            },
            .Kind = kind,
        };
    else if constexpr (kind == TFieldKind::Format)
        return TFieldAccess{
            .GetFormat = [](const TIOPort& device) -> const TFormat& {
                return FieldDetail::HolderOf<const D, Object>(device).*Value;
            },
            .SetFormat = [](TIOPort& device, const TFormat& format) {
                FieldDetail::Assign<D, Object, Value, Setter>(device, format);
            },
            .Kind = kind,
        };
    else
        return TFieldAccess{
            .Get = &FieldDetail::GetInteger<D, Object, Value>,
            .Set = [](TIOPort& device, Integer value) {
                if constexpr (kind == TFieldKind::Boolean)
                    FieldDetail::Assign<D, Object, Value, Setter>(device, value != 0);
                else if (FieldDetail::Holds<T>(value))
                    FieldDetail::Assign<D, Object, Value, Setter>(device, static_cast<T>(value));
                // A number its member cannot hold would be cut to another: it changes nothing.
            },
            .Kind = kind,
        };
}();

// The member Value of family D itself.
template <class D, auto Value, auto Setter = nullptr>
constexpr TFieldAccess FieldOf = FieldIn<D, nullptr, Value, Setter>;

// An integer field that the record keeps as one raw byte.
constexpr TFieldAccess AsRawByte(TFieldAccess access)
{
    access.Kind = TFieldKind::RawByte;
    return access;
}

// A place the record keeps for nothing: written as 0, any stored value read past.
inline constexpr TFieldAccess ReservedInteger = {
    .Get = [](const TIOPort&) { return Integer(0); },
    .Set = [](TIOPort&, Integer) {},
};

// The widest limits: every stored integer is taken as it is.
inline constexpr Integer AnyInteger[2] = {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()};

// One setting of a family: how it is reached, its place in the record and
// its settings row (a spin within Min..Max, a choice among Choices, a check
// box, a text's row as TextRow says, or a format's). A stored integer
// outside Min..Max does as Outside says (TOutside, platform/StoredLimits.h: the
// one rule of every record's reader).
struct TDeviceField {
    TFieldAccess Access = {};   // none for a heading
    TFieldPlace Place = TFieldPlace::AfterDevice;
    const char* Caption[3] = {};   // German, English, French; none: no row
    Integer Min = 0;
    Integer Max = 0;
    Integer Width = 90;
    bool StoppedOnly = false;      // no row while the circuit runs
    // A stored value outside Min..Max. (A text longer than MaxLength
    // characters always damages the record.)
    TOutside Outside = TOutside::Refuse;
    // Above Max: the record may hold values up to it that the row does not offer.
    Integer RecordMax = 0;
    // A text: the most characters the row takes (0: any length).
    Integer MaxLength = 0;
    // An integer's row is a choice among these texts (its index) instead of
    // a spin; they may differ by the device's model.
    const std::vector<AnsiString>& (*Choices)(const TIOPort& device) = nullptr;
    // Whether the record holds the field, by the device's row or settings
    // and the record's version (the writing device's or the stored one):
    // layouts that differ by model or by version. Not by an earlier field
    // of the same list, which is taken only once the whole list is read.
    bool (*Present)(const TIOPort& device, Integer version) = nullptr;
    // The rows are in list order, except where a Part orders them otherwise
    // than the record: rows go by RowOrder, then by list order.
    Integer RowOrder = 0;
    // The row for the device's model, made on a copy of the field when the
    // page opens: its limits, width or caption (no caption: no row). The
    // record keeps the list's own limits, so a record of any model reads.
    void (*ForModel)(const TIOPort& device, TDeviceField& row) = nullptr;
    // An integer the row takes as typed text (an edit of MaxLength and
    // Width, not a spin): OK reads every such row before any value is handed
    // over; a text it refuses (EConvertError, whose message is told) puts
    // the saved settings back and changes nothing.
    Integer (*FromText)(const AnsiString& text) = nullptr;
    // A choice among what is found now (devices, boards): a value outside
    // the choices (a device not plugged in) shows as the first one ("none")
    // and stays while the row is left so.
    bool OutsideShowsFirst = false;
    // A row that acts while the sheet is open (the pins, other rows): called
    // with the value the row shows each time it changes (a choice's index, a
    // spin's value, a check box as 0 or 1).
    void (*Changed)(TIOPort& device, Integer value) = nullptr;
    // A text's row editor; a frame's row edits FrameSuffix (a text) too.
    TTextRow TextRow = TTextRow::Edit;
    TFieldAccess FrameSuffix{};
};

// One list of several: a shared part (the serial line's fields) inside a family's list.
template <std::size_t... N>
constexpr std::array<TDeviceField, (N + ...)> JoinFields(const std::array<TDeviceField, N>&... parts)
{
    std::array<TDeviceField, (N + ...)> joined{};
    std::size_t i = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + i), i += N), ...);
    return joined;
}

void WriteFields(const TIOPort& device, std::span<const TDeviceField> fields, TFieldPlace place,
                 TWriter& writer);
// Reads the whole place before the device takes any value: a record refused
// on the way changes nothing.
void ReadFields(TIOPort& device, std::span<const TDeviceField> fields, TFieldPlace place, TReader& reader);

// The field of a list that holds the device's own address (TIOPort::Address)
// within limits of its own (a spin's Min..Max); nullptr when the list has
// none. The base keeps the address within them wherever it comes from: a
// record as the field's Outside says, a connection and the sheet always,
// unless the field keeps outside values.
const TDeviceField* AddressFieldOf(std::span<const TDeviceField> fields);

// Whether field is the field named (a field list holds copies of the named
// fields it is joined from, so a row is found by the field's constant).
bool SameField(const TDeviceField& field, const TDeviceField& named);

// Why the device cannot take an address typed into its row of four
// hexadecimal digits (one above its highest); nothing where it takes it.
using TAddressRefusal = std::function<std::optional<AnsiString>(Integer typed)>;

// The rows of a field list while the settings are open, on edit copies that
// OK hands to the setters where they changed; a field without a row is left
// as the device has it. The rows of a base's own list (a serial device's COM
// row) stand before the family's, unless a family row's RowOrder puts it
// before them. A field's Changed hook is called only while these rows and
// the row's editor exist: a closed sheet, a freed page or a freed device
// calls nothing.
class TFieldRows {
public:
    // running: the circuit runs (rows marked StoppedOnly are left out).
    void Add(TIOPort& device, std::span<const TDeviceField> fields, TPropScrollbox& props, bool running);
    // The rows from the first not added yet up to the row of the field
    // anchor (exclusive; nullptr: to the end), after the rows the page has:
    // a row that is no field goes between two calls. anchor is a field of
    // either list (SameField); one that is in neither is a fault
    // (std::logic_error), never a silently misplaced row. A typed row (a
    // field's FromText, the address of four hexadecimal digits, which
    // addressRefusal checks further) is a number row of the sheet: its OK
    // refuses a text the row cannot take, names it in a box and keeps the
    // sheet open with the text marked (TPropScrollbox::NumbersTaken).
    void AddUpTo(TIOPort& device, std::span<const TDeviceField> base, std::span<const TDeviceField> fields,
                 TPropScrollbox& props, bool running, const TDeviceField* anchor,
                 TAddressRefusal addressRefusal = {});
    // The family's field whose row stands first (nullptr without one): the
    // base's rows before it are the base's own place.
    const TDeviceField* FirstFamilyRow(std::span<const TDeviceField> base,
                                       std::span<const TDeviceField> fields) const;
    // The message of the first typed row whose text it cannot take: an OK
    // that did not come through the sheet's button hands nothing over then.
    std::optional<AnsiString> Refused() const;
    void Apply(TIOPort& device) const;
    // The row of a field while the page shows it, for a row that acts on
    // another (its limits, whether it applies); nullptr without one.
    TPropEditor* Editor(const TDeviceField& field) const;
    // The same row as the editor the field's kind makes (TComboPropEditor,
    // TSpinPropEditor ...); a row of another editor is a fault (std::logic_error).
    template <class E>
    E* Editor(const TDeviceField& field) const
    {
        TPropEditor* editor = Editor(field);
        if (!editor)
            return nullptr;
        E* typed = qobject_cast<E*>(editor);
        if (!typed)
            throw std::logic_error("a field's row is another editor");
        return typed;
    }

private:
    struct TEdit {
        const TDeviceField* Field;
        Integer Number = 0;
        bool Checked = false;
        AnsiString Text;
        AnsiString Shown;    // a typed row's text as the page showed it
        AnsiString Suffix;   // a frame's
        TFormat Format;
        QPointer<TPropEditor> Editor;   // null once the page frees it
    };
    struct TPlace {
        const TDeviceField* Field;
        bool Base;
    };
    void Order(std::span<const TDeviceField> base, std::span<const TDeviceField> fields);
    // Whether the row is typed, and why its text cannot be taken.
    bool IsTyped(const TDeviceField& field) const;
    std::optional<AnsiString> RefusalOf(const TDeviceField& field, const AnsiString& typed) const;
    void ConnectChanged(TIOPort& device, const TDeviceField& field, TPropEditor* editor) const;

    std::vector<TEdit> edited_;          // the rows' copies
    std::vector<TPlace> order_;          // the fields of both lists in row order
    std::size_t next_ = 0;               // the first row not added yet
    TAddressRefusal addressRefusal_;
    // Lives as long as these rows: the Changed hooks' connections hold it weakly.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

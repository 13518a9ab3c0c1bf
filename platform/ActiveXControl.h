// Makers' ActiveX controls, as far as their drivers call them: by dispatch id,
// with typed arguments, some passed by reference. Linux has no COM, so a
// control is a plug-in library standing in for it:
//   class id "{85D570E9-3167-46DC-B6DE-116150A92B8D}" -> "ActiveX_85D570E9-3167-46DC-B6DE-116150A92B8D.dll",
// found by LoadVendorLibrary (libActiveX_<id>.so or ActiveX_<id>.so in the
// program folder, else on the system's library path), whose one export
//   extern "C" IActiveXControl* CreateActiveXControl(const char* classId)
// gets the class id in upper case and returns a new control or nullptr. A
// plug-in stays loaded until the vendor libraries are released at the end and
// every control it made is destroyed: a control keeps its plug-in loaded.
// Everything runs on the main thread.
#pragma once

#include "platform/SysTypes.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// The types of automation values the drivers pass (the numbers of VARTYPE).
enum class TVarType : Word { Empty = 0, Int16 = 2, Int32 = 3, Single = 4, Double = 5, String = 8, Bool = 11 };

// The automation Boolean as it crosses to a control: -1 true, 0 false; a
// control's answer counts as true when it is not 0.
struct TOleBool {
    SmallInt Wire = 0;
    friend bool operator==(const TOleBool&, const TOleBool&) = default;
};

// One argument or result of a call. Built implicitly from exactly Integer
// (Int32), float (Single), double (Double), bool and TOleBool (Bool); 16-bit
// integers and texts through OleInt16 and OleStr, so no value changes its type
// unnoticed. A text (a wide string to the control) crosses as the program's
// 8-bit text; the plug-in converts it as its device needs.
class TOleValue {
public:
    TOleValue() = default;
    template <class T>
        requires(std::is_same_v<T, Integer> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                 std::is_same_v<T, TOleBool> || std::is_same_v<T, SmallInt> || std::is_same_v<T, AnsiString>)
    explicit(std::is_same_v<T, SmallInt> || std::is_same_v<T, AnsiString>) TOleValue(T value) : Value(std::move(value))
    {
    }
    template <class T>
        requires std::is_same_v<T, bool>
    TOleValue(T value) : Value(TOleBool{SmallInt(value ? -1 : 0)})
    {
    }

    TVarType Type() const
    {
        constexpr TVarType types[] = {TVarType::Empty,  TVarType::Int16, TVarType::Int32, TVarType::Single,
                                      TVarType::Double, TVarType::Bool,  TVarType::String};
        return types[Value.index()];
    }
    // Set on an argument the caller passed by reference: the control may
    // overwrite it with a value of the same type.
    bool ByRef() const { return ByReference; }
    void SetByRef(bool byRef) { ByReference = byRef; }

    // The value as T (SmallInt, Integer, float, double, bool, TOleBool or
    // AnsiString) when it is of that type; nothing otherwise.
    template <class T>
    std::optional<T> As() const
    {
        if constexpr (std::is_same_v<T, bool>) {
            const auto* value = std::get_if<TOleBool>(&Value);
            return value ? std::optional<bool>(value->Wire != 0) : std::nullopt;
        } else {
            const auto* value = std::get_if<T>(&Value);
            return value ? std::optional<T>(*value) : std::nullopt;
        }
    }

    friend bool operator==(const TOleValue& a, const TOleValue& b) { return a.Value == b.Value; }

private:
    std::variant<std::monostate, SmallInt, Integer, float, double, TOleBool, AnsiString> Value;
    bool ByReference = false;
};

inline TOleValue OleInt16(SmallInt value) { return TOleValue(value); }
inline TOleValue OleStr(AnsiString text) { return TOleValue(std::move(text)); }

// A variable passed by reference ("var"): the control's value is written back
// after a successful call.
struct TOleRef {
    TVarType Type;
    void* Target;
};
inline TOleRef OleRef(Integer& variable) { return {TVarType::Int32, &variable}; }
inline TOleRef OleRef(float& variable) { return {TVarType::Single, &variable}; }
inline TOleRef OleRef(double& variable) { return {TVarType::Double, &variable}; }

// How a control is called: a method, or a property read or written; a
// property with arguments is an indexed property (a write's value comes last).
enum class TDispatchKind : Byte { Method, Get, Put };

// What a plug-in implements.
class IActiveXControl {
public:
    virtual ~IActiveXControl() = default;
    // One call by dispatch id with its arguments in call order; sets result
    // for a method or read (Empty when there is none). False is a failed
    // call: an id, kind or argument types the control does not know, or a
    // call that failed inside it.
    virtual bool Invoke(Integer dispId, TDispatchKind kind, std::span<TOleValue> arguments, TOleValue& result) = 0;
};
using TCreateActiveXControl = IActiveXControl* (*)(const char* classId);

// The outcome of a call: false when it failed.
struct TOleResult {
    bool Ok = false;
    TOleValue Value;

    explicit operator bool() const { return Ok; }
    // The result as T; nothing for a failed call or a result of another type.
    template <class T>
    std::optional<T> As() const
    {
        return Ok ? Value.As<T>() : std::nullopt;
    }
};

// A control as the drivers hold it.
class TActiveXControl {
public:
    // The control of a class id ("{...}", any letter case); nullptr when it is
    // not installed: no plug-in, a plug-in without the export, or a creation
    // that returned nothing or threw.
    static std::unique_ptr<TActiveXControl> Create(std::string_view classId);
    ~TActiveXControl();
    TActiveXControl(const TActiveXControl&) = delete;
    TActiveXControl& operator=(const TActiveXControl&) = delete;

    // A method: Call(1, OleStr(name)), Call(6, OleRef(state), Integer(1), ...).
    template <class... A>
    TOleResult Call(Integer dispId, const A&... arguments)
    {
        return Dispatch(dispId, TDispatchKind::Method, arguments...);
    }
    // A property, or an indexed one with its indexes: Get(15, channel, range).
    template <class... A>
    TOleResult Get(Integer dispId, const A&... indexes)
    {
        return Dispatch(dispId, TDispatchKind::Get, indexes...);
    }
    // Writes a property: its indexes, then the value: Put(20, port, line, true).
    template <class... A>
    TOleResult Put(Integer dispId, const A&... indexesAndValue)
    {
        static_assert(sizeof...(A) > 0, "a property write needs its value");
        return Dispatch(dispId, TDispatchKind::Put, indexesAndValue...);
    }

private:
    TActiveXControl(std::shared_ptr<void> plugin, IActiveXControl* control);

    static TOleValue ArgumentValue(const TOleRef& ref);
    static TOleValue ArgumentValue(const TOleValue& value) { return value; }
    static TOleRef ArgumentTarget(const TOleRef& ref) { return ref; }
    static TOleRef ArgumentTarget(const TOleValue&) { return {TVarType::Empty, nullptr}; }

    template <class... A>
    TOleResult Dispatch(Integer dispId, TDispatchKind kind, const A&... arguments)
    {
        std::array<TOleValue, sizeof...(A)> values{ArgumentValue(arguments)...};
        const std::array<TOleRef, sizeof...(A)> targets{ArgumentTarget(arguments)...};
        return Invoke(dispId, kind, values, targets);
    }
    // The call with its arguments; writes the by-reference ones (a target
    // for each) back.
    TOleResult Invoke(Integer dispId, TDispatchKind kind, std::span<TOleValue> values,
                      std::span<const TOleRef> targets);

    // Declared first, so the control is destroyed before its plug-in is let go.
    std::shared_ptr<void> Plugin;
    std::unique_ptr<IActiveXControl> Control;
};

// The loaded plug-in of a class id, nullptr when none is (for the tests'
// access to a fake control's state).
void* ActiveXPlugin(std::string_view classId);

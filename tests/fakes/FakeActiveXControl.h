// The fake of a maker's ActiveX control in tests: a plug-in built by
// zk_fake_activex_control, written as its dispatch-id table. Each entry names
// an id, its kind, a name for the call log, its argument types and its result
// type, and may have a handler that answers like the device:
//   using namespace FakeOle;
//   const TFakeDispatch Libadx[] = {{1, Method, "Open", {Str}, Bool}, {15, Get, "AnalogIn", {I4, I4}, R4}};
//   IActiveXControl* CreateActiveXControl(const char*) { return new TFakeControl(Libadx); }
// A call the table does not have (id, kind, argument types, by reference or
// not) fails. Every other call is logged, then answered by the next reply the
// test scripted for its name (a scripted std::nullopt fails the call), else by
// the handler, else by 0 of the result type; a name the test made raising
// throws out of the call instead. The test reaches the log and the
// replies through the loaded plug-in (FakeControlStateOf).
#pragma once

#include "fakes/FakeCallLog.h"
#include "platform/ActiveXControl.h"

#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Calls logged as "Open(im:1)", "AnalogIn[1,0]", "AnalogOut[1,0]:=2.5", "CardId:=3".
struct TFakeControlState : TFakeCallLog {
    std::map<std::string, std::deque<std::optional<TOleValue>>> Replies;   // by name, taken in order
    std::set<std::string> Raising;   // names whose calls throw, as a control whose device is gone
    int Created = 0;   // controls made so far
    bool Logging = true;   // off: calls are answered but not logged (a board of many devices)
    int Alive = 0;     // controls not yet destroyed

    void Clear()
    {
        Calls.clear();
        Replies.clear();
        Raising.clear();
    }
};

// The plug-in's exports: the fake defines the first (another signature does
// not compile), zk_fake_activex_control adds the second.
extern "C" [[gnu::visibility("default")]] IActiveXControl* CreateActiveXControl(const char* classId);
extern "C" [[gnu::visibility("default")]] TFakeControlState* FakeControlState();

// An argument's type and whether it is passed by reference ("var").
struct TFakeArgument {
    TVarType Type;
    bool ByRef = false;
};

struct TFakeDispatch {
    Integer DispId;
    TDispatchKind Kind;
    const char* Name;
    std::vector<TFakeArgument> Arguments;   // a write's value last
    TFakeArgument Result{TVarType::Empty};  // none for a write or a method without result
    // Sets the result and by-reference arguments; false fails the call.
    bool (*Handler)(std::span<TOleValue> arguments, TOleValue& result) = nullptr;
};

// Short names for the tables.
namespace FakeOle {
constexpr TDispatchKind Method = TDispatchKind::Method, Get = TDispatchKind::Get, Put = TDispatchKind::Put;
constexpr TFakeArgument NoResult{TVarType::Empty}, I2{TVarType::Int16}, I4{TVarType::Int32}, R4{TVarType::Single},
    R8{TVarType::Double}, Bool{TVarType::Bool}, Str{TVarType::String};
constexpr TFakeArgument Var(TFakeArgument argument) { return {argument.Type, true}; }

inline TOleValue Zero(TVarType type)
{
    switch (type) {
    case TVarType::Int16: return OleInt16(0);
    case TVarType::Int32: return Integer(0);
    case TVarType::Single: return 0.0f;
    case TVarType::Double: return 0.0;
    case TVarType::Bool: return false;
    case TVarType::String: return OleStr("");
    default: return {};
    }
}

inline void Write(std::ostringstream& out, const TOleValue& value)
{
    switch (value.Type()) {
    case TVarType::Int16: out << *value.As<SmallInt>(); break;
    case TVarType::Int32: out << *value.As<Integer>(); break;
    case TVarType::Single: out << *value.As<float>(); break;
    case TVarType::Double: out << *value.As<double>(); break;
    case TVarType::Bool: out << value.As<TOleBool>()->Wire; break;
    case TVarType::String: out << *value.As<AnsiString>(); break;
    default: break;
    }
}

// "Name(a,b)" for a method, "Name[a,b]" or "Name" for a read, "Name[a]:=v"
// or "Name:=v" for a write.
inline std::string CallText(const TFakeDispatch& entry, std::span<const TOleValue> arguments)
{
    std::ostringstream out;
    out << entry.Name;
    const std::size_t indexes = arguments.size() - (entry.Kind == Put && !arguments.empty() ? 1 : 0);
    if (entry.Kind == Method || indexes > 0) {
        out << (entry.Kind == Method ? '(' : '[');
        for (std::size_t i = 0; i < indexes; ++i) {
            out << (i ? "," : "");
            Write(out, arguments[i]);
        }
        out << (entry.Kind == Method ? ')' : ']');
    }
    if (entry.Kind == Put && !arguments.empty()) {
        out << ":=";
        Write(out, arguments.back());
    }
    return out.str();
}
} // namespace FakeOle

class TFakeControl : public IActiveXControl {
public:
    explicit TFakeControl(std::span<const TFakeDispatch> table) : Table(table)
    {
        ++FakeControlState()->Created;
        ++FakeControlState()->Alive;
    }
    ~TFakeControl() override { --FakeControlState()->Alive; }

    bool Invoke(Integer dispId, TDispatchKind kind, std::span<TOleValue> arguments, TOleValue& result) override
    {
        const TFakeDispatch* entry = Find(dispId, kind, arguments);
        if (!entry)
            return false;
        if (FakeControlState()->Logging)
            FakeControlState()->Calls.push_back(FakeOle::CallText(*entry, arguments));
        if (FakeControlState()->Raising.count(entry->Name))
            throw std::runtime_error(std::string(entry->Name) + ": device gone");
        // Looked up, not inserted: a new name's queue would allocate in a step.
        auto& allReplies = FakeControlState()->Replies;
        const auto replies = allReplies.find(entry->Name);
        if (replies != allReplies.end() && !replies->second.empty()) {
            const std::optional<TOleValue> reply = replies->second.front();
            replies->second.pop_front();
            if (!reply)
                return false;
            result = *reply;
        } else if (entry->Handler) {
            result = FakeOle::Zero(entry->Result.Type);
            if (!entry->Handler(arguments, result))
                return false;
        } else {
            result = FakeOle::Zero(entry->Result.Type);
        }
        return result.Type() == entry->Result.Type;
    }

private:
    const TFakeDispatch* Find(Integer dispId, TDispatchKind kind, std::span<const TOleValue> arguments) const
    {
        for (const TFakeDispatch& entry : Table) {
            if (entry.DispId != dispId || entry.Kind != kind || entry.Arguments.size() != arguments.size())
                continue;
            for (std::size_t i = 0; i < arguments.size(); ++i)
                if (arguments[i].Type() != entry.Arguments[i].Type || arguments[i].ByRef() != entry.Arguments[i].ByRef)
                    return nullptr;
            return &entry;
        }
        return nullptr;
    }

    std::span<const TFakeDispatch> Table;
};

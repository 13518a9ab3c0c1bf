/*
 * Creates controls from plug-in libraries named after their class id and passes calls on to them.
 * Create brings the id into one form, finds or loads the library and asks its CreateActiveXControl
 * export for the object. For by-reference arguments, ArgumentValue copies the caller's variable
 * into a value before the call, and Invoke copies the answers back after it. Exceptions thrown by
 * the plug-in while creating or invoking end here, as a null control or a failed result.
 */
#include "platform/ActiveXControl.h"

#include "platform/AnsiText.h"
#include "platform/VendorLibraries.h"

#include <map>

namespace {

// The plug-ins loaded so far, by library name; each control holds its own
// reference besides, so releasing the table unloads a plug-in only once its
// last control is gone.
std::map<AnsiString, std::shared_ptr<void>>& ActiveXPlugins()
{
    static std::map<AnsiString, std::shared_ptr<void>> plugins;
    return plugins;
}

void ReleaseActiveXPlugins()
{
    ActiveXPlugins().clear();
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case; empty for any other
// text, so a class id never names an odd file.
AnsiString NormalClassId(std::string_view classId)
{
    // A '#' stands for a hexadecimal digit, while braces and hyphens must match exactly.
    // Upper-casing afterwards gives ids that differ only in case the same library name and table
    // entry.
    constexpr std::string_view shape = "{########-####-####-####-############}";
    if (classId.size() != shape.size())
        return {};
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '#' ? AnsiHexDigit(classId[i]) < 0 : classId[i] != shape[i])
            return {};
    return AnsiUpperCase(classId);
}

AnsiString PluginName(const AnsiString& classId)
{
    // Expects the result of NormalClassId: of its 38 characters, the 36 between the braces go into
    // the name.
    return "ActiveX_" + classId.substr(1, classId.size() - 2) + ".dll";
}

std::shared_ptr<void> LoadPlugin(const AnsiString& name)
{
    auto& plugins = ActiveXPlugins();
    if (const auto loaded = plugins.find(name); loaded != plugins.end())
        return loaded->second;
    // A failed load is not entered in the table, so the next request for the same name tries
    // again.
    void* handle = LoadVendorLibrary(name);
    if (!handle)
        return nullptr;
    std::shared_ptr<void> plugin(handle, FreeVendorLibrary);
    plugins.emplace(name, plugin);
    // Registered once for each library loaded; clearing the table again when it is already empty
    // has no effect.
    AddVendorLibrary(ReleaseActiveXPlugins);
    return plugin;
}

} // namespace

std::unique_ptr<TActiveXControl> TActiveXControl::Create(std::string_view classId)
{
    const AnsiString id = NormalClassId(classId);
    if (id.empty())
        return nullptr;
    std::shared_ptr<void> plugin = LoadPlugin(PluginName(id));
    const auto create = reinterpret_cast<TCreateActiveXControl>(LibraryExport(plugin.get(), "CreateActiveXControl"));
    if (!create)
        return nullptr;
    IActiveXControl* control = nullptr;
    try {
        control = create(id.c_str());
    } catch (...) {
        return nullptr;
    }
    if (!control)
        return nullptr;
    return std::unique_ptr<TActiveXControl>(new TActiveXControl(std::move(plugin), control));
}

TActiveXControl::TActiveXControl(std::shared_ptr<void> plugin, IActiveXControl* control)
    : Plugin(std::move(plugin)), Control(control)
{
}

TActiveXControl::~TActiveXControl() = default;

// Reads Target without a null test for the three number types, so it must point to a variable of
// exactly that type. For other types the value stays unset but is still marked as by reference.
TOleValue TActiveXControl::ArgumentValue(const TOleRef& ref)
{
    TOleValue value;
    switch (ref.Type) {
    case TVarType::Int32: value = *static_cast<Integer*>(ref.Target); break;
    case TVarType::Single: value = *static_cast<float*>(ref.Target); break;
    case TVarType::Double: value = *static_cast<double*>(ref.Target); break;
    default: break;
    }
    value.SetByRef(true);
    return value;
}

// targets runs parallel to values and needs at least as many entries; a null Target marks an
// argument that is not written back.
TOleResult TActiveXControl::Invoke(Integer dispId, TDispatchKind kind, std::span<TOleValue> values,
                                   std::span<const TOleRef> targets)
{
    TOleResult result;
    try {
        result.Ok = Control->Invoke(dispId, kind, values, result.Value);
    } catch (...) {
        result.Ok = false;
    }
    // A by-reference answer of another type fails the call: nothing is written.
    for (std::size_t i = 0; result.Ok && i < values.size(); ++i)
        result.Ok = !targets[i].Target || values[i].Type() == targets[i].Type;
    if (!result.Ok)
        return TOleResult{};
    // Writing starts only after all types were checked, so a call changes either all its targets
    // or none. If the second of two answers has the wrong type, the first variable keeps its old
    // value too. The check also guarantees that each As matches the value's type.
    for (std::size_t i = 0; i < values.size(); ++i) {
        void* target = targets[i].Target;
        switch (target ? targets[i].Type : TVarType::Empty) {
        case TVarType::Int32: *static_cast<Integer*>(target) = *values[i].As<Integer>(); break;
        case TVarType::Single: *static_cast<float*>(target) = *values[i].As<float>(); break;
        case TVarType::Double: *static_cast<double*>(target) = *values[i].As<double>(); break;
        default: break;
        }
    }
    return result;
}

// Looks only among the loaded plug-ins and never loads one. The pointer holds no reference of its
// own, so it is good only while the table or a control keeps the library.
void* ActiveXPlugin(std::string_view classId)
{
    const AnsiString id = NormalClassId(classId);
    if (id.empty())
        return nullptr;
    const auto plugin = ActiveXPlugins().find(PluginName(id));
    return plugin == ActiveXPlugins().end() ? nullptr : plugin->second.get();
}

/*
 * Holds the registered class records twice: in a list that keeps their order and in a map from
 * upper-cased name for look-up. RegisterClass fills both, GetClass reads the map, and FindClass
 * and CreateObjectByName build on GetClass and turn a miss into an exception.
 */
#include "platform/ClassRegistry.h"

#include "platform/AnsiText.h"
#include "platform/TextLanguage.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct TRegistry {
    std::vector<const TClassInfo*> ordered;
    // Upper-cased name -> first class registered under it.
    std::unordered_map<AnsiString, const TClassInfo*> byName;
};

// Not part of TRegistry: clearing the registry must not restart it.
std::size_t Generation = 0;

// Function-local so registration from static initialisers of other units works.
TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Compares addresses, not names: two records with the same name count as different classes.
bool IsRegistered(const TClassInfo* info)
{
    const auto& ordered = Registry().ordered;
    return std::find(ordered.begin(), ordered.end(), info) != ordered.end();
}

// The name comes from a stream (CP1252); the message is UTF-8.
EClassNotFound ClassNotFound(std::string_view name)
{
    return EClassNotFound(ClassNotFoundMessage(AnsiToQString(name).toStdString()));
}

}  // namespace

// The walk starts at the class itself, so a class inherits from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* c = this; c; c = c->Parent) {
        if (c == &other)
            return true;
    }
    return false;
}

const TClassInfo& TPersistent::StaticClass()
{
    static const TClassInfo info{"TPersistent", nullptr, nullptr};
    return info;
}

void RegisterClass(const TClassInfo& info)
{
    TRegistry& registry = Registry();
    for (const TClassInfo* c = &info; c; c = c->Parent) {
        if (IsRegistered(c))
            continue;
        registry.ordered.push_back(c);
        // emplace keeps an existing entry, so a second record of the same name joins the ordered
        // list while look-ups still give the first.
        registry.byName.emplace(AnsiUpperCase(c->Name), c);
        ++Generation;
    }
}

const TClassInfo* GetClass(std::string_view name)
{
    const auto& byName = Registry().byName;
    const auto it = byName.find(AnsiUpperCase(name));
    return it == byName.end() ? nullptr : it->second;
}

const TClassInfo& FindClass(std::string_view name)
{
    if (const TClassInfo* info = GetClass(name))
        return *info;
    throw ClassNotFound(name);
}

TPersistent* CreateObjectByName(std::string_view name)
{
    const TClassInfo& info = FindClass(name);
    // An abstract class is found but has no factory; it raises the same exception as an unknown
    // name.
    if (!info.Create)
        throw ClassNotFound(name);
    return info.Create(info);
}

const std::vector<const TClassInfo*>& RegisteredClasses()
{
    return Registry().ordered;
}

std::size_t ClassRegistryGeneration()
{
    return Generation;
}

void UnregisterAllClassesForTest()
{
    Registry() = TRegistry{};
    ++Generation;
}

/*
 * Keeps a list of permitted keys for each section and tests a given key against it. Sections, keys
 * and stems are turned to upper case both when added and when looked up, which is what makes
 * matching ignore letter case. Adding to a section again extends its list.
 */
#include "engine/StateKeys.h"

#include "platform/AnsiText.h"

#include <charconv>

void TStateKeys::Add(std::string_view section, std::initializer_list<std::string_view> keys)
{
    std::vector<TFamily>& families = sections_[AnsiUpperCase(section)];
    for (std::string_view key : keys)
        families.push_back({AnsiUpperCase(key)});
}

void TStateKeys::AddFamily(std::string_view section, std::string_view stem, Integer first, Integer last)
{
    sections_[AnsiUpperCase(section)].push_back({AnsiUpperCase(stem), true, first, last});
}

bool TStateKeys::Contains(std::string_view section, std::string_view key) const
{
    const auto found = sections_.find(AnsiUpperCase(section));
    if (found == sections_.end())
        return false;
    const std::string upper = AnsiUpperCase(key);
    for (const TFamily& family : found->second) {
        if (!family.Numbered) {
            if (upper == family.Stem)
                return true;
            continue;
        }
        if (!upper.starts_with(family.Stem))
            continue;
        // For the stem "K" with 1 to 12, "K7" matches; "K07" and "K-7" fail the spelling test,
        // "K7X" leaves characters unread, and "K13" is out of range. A number too large for
        // Integer fails through the error code.
        const std::string_view digits = std::string_view(upper).substr(family.Stem.size());
        Integer n = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // As the class spells its numbers: no sign, no leading zero.
        const bool spelled = !digits.empty() && digits.front() >= '0' && digits.front() <= '9'
                             && (digits.front() != '0' || digits.size() == 1);
        if (spelled && error == std::errc() && end == digits.data() + digits.size() && n >= family.First
            && n <= family.Last)
            return true;
    }
    return false;
}

// The keys of the run-state file a project may write: for each section, the
// keys its component's or element's class writes in any state. A numbered
// family (a stem followed by 1, 2, ... up to the class's bound) is one entry.
#pragma once

#include "platform/SysTypes.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TStateKeys {
public:
    void Add(std::string_view section, std::initializer_list<std::string_view> keys);
    // stem + n for every n from first to last, n in decimal without leading zeros.
    void AddFamily(std::string_view section, std::string_view stem, Integer first, Integer last);
    // Sections and keys match without regard to letter case, as the file reads them.
    bool Contains(std::string_view section, std::string_view key) const;

private:
    struct TFamily {
        std::string Stem;   // upper case; the whole key when not numbered
        bool Numbered = false;
        Integer First = 0, Last = 0;
    };
    std::unordered_map<std::string, std::vector<TFamily>> sections_;   // by upper-case section
};

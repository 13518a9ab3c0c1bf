// A choice row's texts from one column of a family's constant table, built
// once: a row's place in the table is the index the record stores.
#pragma once

#include "platform/SysTypes.h"

#include <vector>

class TIOPort;

template <auto& Table, auto Column>
const std::vector<AnsiString>& TableTexts(const TIOPort&)
{
    static const std::vector<AnsiString> texts = [] {
        std::vector<AnsiString> list;
        for (const auto& row : Table)
            list.emplace_back(row.*Column);
        return list;
    }();
    return texts;
}

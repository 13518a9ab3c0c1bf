// The rows of a library's families as one list, in the families' order: how
// each library hands its component or device rows to the registration table.
#pragma once

#include <initializer_list>
#include <vector>

template <class Row>
std::vector<const Row*> RowsOfFamilies(std::initializer_list<std::vector<const Row*> (*)()> families)
{
    std::vector<const Row*> rows;
    for (const auto family : families) {
        const std::vector<const Row*> own = family();
        rows.insert(rows.end(), own.begin(), own.end());
    }
    return rows;
}

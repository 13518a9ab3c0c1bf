// The value a settings page shows again in one of its rows: the row met by
// the same caption and kind, the same occurrence of them (a sheet may hold
// two rows of one caption, an input's and an output's, an element's and its
// scale's), wherever other rows put it now.
#pragma once

#include "support/DriverBench.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

inline std::optional<Integer> ValueOfSameRow(const std::vector<TSettingsRow>& shown,
                                             const std::vector<TSettingsRow>& rows, std::size_t r)
{
    const auto same = [&](const TSettingsRow& row) { return row.Caption == rows[r].Caption && row.Kind == rows[r].Kind; };
    const auto occurrence = std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(r), same);
    std::ptrdiff_t met = 0;
    for (const TSettingsRow& row : shown)
        if (same(row) && met++ == occurrence)
            return row.Value;
    return std::nullopt;
}

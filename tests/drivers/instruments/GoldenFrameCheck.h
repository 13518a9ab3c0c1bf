// Runs a table of golden frames: each case's values and display text.
#pragma once

#include "GoldenMeterFrames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>

inline void ExpectGoldenFrames(const std::vector<TFrameSequence>& table)
{
    // Display texts with "." and no thousands separators.
    QLocale::setDefault(QLocale::c());
    for (const TFrameSequence& golden : table) {
        SCOPED_TRACE(golden.Case);
        const TDecoderPtr decoder = RunGolden(golden);
        ASSERT_EQ(decoder->KanalAnz(), static_cast<Integer>(golden.Values.size()));
        for (std::size_t k = 0; k < golden.Values.size(); ++k) {
            const double expected = golden.Values[k];
            EXPECT_NEAR(static_cast<double>(decoder->GetValue(static_cast<Integer>(k + 1))), expected,
                        1E-9 * std::max(1.0, std::fabs(expected)))
                << "channel " << k + 1;
        }
        if (golden.Display) {
            EXPECT_EQ(decoder->DisplayText(), *golden.Display);
        }
    }
}

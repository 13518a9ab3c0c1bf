// Names of parameterised tests: a table row's own Name field, so a test keeps
// its name from build to build and can be picked by it (its bytes would not).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

// The fourth argument of INSTANTIATE_TEST_SUITE_P for rows with a Name field
// of letters, digits and underscores; GoogleTest refuses a repeated name.
struct TRowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return info.param.Name;
    }
};

// The same for ::testing::Combine of two row tables: "<first>_<second>".
struct TRowPairName {
    template <class First, class Second>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<First, Second>>& info) const
    {
        return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    }
};

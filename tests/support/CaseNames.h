#pragma once
// Names for the cases of parameterised tests, so that the test list (and ctest) shows what
// a case is instead of the bytes of its parameter. Give every parameterised suite a name
// generator, and its parameter type a PrintTo for the failure messages.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace riverpop::support {

// A text as a test name: its words run together, each begun in capitals ("read-only
// file" gives "ReadOnlyFile"); anything but letters and digits is dropped.
std::string CaseName(std::string_view text);

// A name generator that names each case by a text field of its parameter:
// INSTANTIATE_TEST_SUITE_P(Cases, SortingTest, Values(...), NameFrom(&SortCase::what)).
template <class Case, class Text>
auto NameFrom(Text Case::*field) {
    return
        [field](const ::testing::TestParamInfo<Case>& info) { return CaseName(info.param.*field); };
}

}  // namespace riverpop::support

// Where a unit test's emulated machine lives when ctest runs it alone.
#pragma once

#include <string>

namespace raidtest {

// The one test a --gtest_filter value names, or empty when it names a
// pattern, a list or an exclusion.
inline std::string singleTest(const std::string& filter) {
    if (filter.empty() || filter.find_first_of("*?:-") != std::string::npos) return {};
    return filter;
}

// The test's own directory below `base`: parameterised names
// ("Rows/Suite.Case/3") become one path component.
inline std::string testSandbox(const std::string& base, std::string test) {
    for (char& ch : test)
        if (ch == '/') ch = '_';
    return base + "/" + test;
}

}  // namespace raidtest

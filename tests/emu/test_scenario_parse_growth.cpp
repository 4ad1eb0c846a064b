// What reading a scenario costs as one of its lists grows: in proportion.
// The cost is counted, not timed: the value type below counts the work done
// on lists through it (each element added, each time a list's bounds are
// asked, which a walk over a list does at every step), so the figures are
// the same on every run and on any machine, sanitized or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/scenario_json.h"

namespace {

uint64_t listWork = 0;

template <class T, class... Rest>
class CountedList : public std::vector<T, Rest...> {
    using Base = std::vector<T, Rest...>;

  public:
    using Base::Base;
    typename Base::iterator begin() noexcept { return ++listWork, Base::begin(); }
    typename Base::const_iterator begin() const noexcept { return ++listWork, Base::begin(); }
    typename Base::iterator end() noexcept { return ++listWork, Base::end(); }
    typename Base::const_iterator end() const noexcept { return ++listWork, Base::end(); }
    void push_back(const T& v) { ++listWork, Base::push_back(v); }
    void push_back(T&& v) { ++listWork, Base::push_back(std::move(v)); }
    template <class... A>
    decltype(auto) emplace_back(A&&... a) {
        ++listWork;
        return Base::emplace_back(std::forward<A>(a)...);
    }
};

using CountedJson = nlohmann::basic_json<nlohmann::ordered_map, CountedList>;

// A Drovan adapter with `n` arrays of two members each.
std::string drovanArrays(size_t n) {
    std::string text = R"({"host": {"hostname": "h"}, "drovan": {"adapters": [{"arrays": [)";
    for (size_t i = 0; i < n; ++i) {
        if (i) text += ",\n";
        text += R"({"raid": "raid1", "name": "a)" + std::to_string(i) +
                R"(", "members": [{"channel": 0, "id": 1}, {"channel": 0, "id": 2}]})";
    }
    return text + "]}]}}";
}

// The list work of reading `text` as family B reads it.
uint64_t workToRead(const std::string& text) {
    listWork = 0;
    const CountedJson doc = emucommon::parseScenario<CountedJson>(text, emucommon::Family::Ubo);
    const uint64_t work = listWork;
    EXPECT_TRUE(doc["drovan"]["adapters"][0]["arrays"].is_array());
    return work;
}

TEST(ScenarioParse, CostGrowsInProportionToAListsLength) {
    // The count is exact, so a step of ten at these sizes says what it says
    // at any (emu_bench times 10,000 against 100,000).
    const uint64_t small = workToRead(drovanArrays(200));
    const uint64_t large = workToRead(drovanArrays(2000));
    ASSERT_GT(small, 0u);
    // Ten times the arrays: ten times the work, with room for what does not
    // grow with them; a walk of the list per array would make it a hundred.
    EXPECT_LE(large, 15 * small) << small << " then " << large;
}

}  // namespace

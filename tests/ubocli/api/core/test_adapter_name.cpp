/*
 * Checks ParseAdapterName against a table of names and against its length limits. Each case either
 * yields the parsed adapter, machine and third parts in capitals, or a refusal status that leaves
 * the output buffers untouched. A second test shows that each limit passed counts characters
 * without the terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "ubocli/api/core/adapter_name.h"

namespace {

using namespace ubo;

TEST(ParseAdapterName, Grammar) {
    struct Case {
        std::wstring name;
        ORV_STATUS status;
        const wchar_t *adapter, *machine, *third;
    } cases[] = {
        {L"ubo0", 1, L"UBO0", L"", L""},
        {L"\\ubo0", 1, L"UBO0", L"", L""},
        {L"\\\\host\\ubo0", 1, L"UBO0", L"HOST", L""},
        {L"\\\\host", 1, L"", L"HOST", L""},
        {L"\\\\\\dom\\\\host\\ubo0", 1, L"UBO0", L"HOST", L"DOM"},
        {L"\\\\\\dom", 1, L"", L"", L"DOM"},
        {L"ubo0\\x", 1, L"UBO0\\X", L"", L""},
        {L"  \\ubo0", 1, L"UBO0", L"", L""},
        {L" ubo0", 8, nullptr, nullptr, nullptr},
        {L"\\\\host\\", 8, nullptr, nullptr, nullptr},
        {L"ubo0\\\\x", 8, nullptr, nullptr, nullptr},
        {L"\\\\host\\\\ubo0", 8, nullptr, nullptr, nullptr},
        {L"\\\\\\dom\\x", 8, nullptr, nullptr, nullptr},
        {L"", 8, nullptr, nullptr, nullptr},
        {L"\\", 8, nullptr, nullptr, nullptr},
        {std::wstring(829, L'a'), 8, nullptr, nullptr, nullptr},  // past the adapter's limit
        {std::wstring(830, L'a'), 233, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Each buffer is one longer than the limit passed below and is preset to "-", so a refusal
        // can be seen to write nothing.
        wchar_t adapter[133] = L"-", machine[260] = L"-", third[52] = L"-";
        EXPECT_EQ(ParseAdapterName(c.name.c_str(), adapter, 132, machine, 259, third, 51), c.status)
            << std::string(c.name.begin(), c.name.end());
        if (c.status == 1) {
            EXPECT_EQ(std::wstring(adapter), c.adapter);
            EXPECT_EQ(std::wstring(machine), c.machine);
            EXPECT_EQ(std::wstring(third), c.third);
        } else {
            // Only the adapter buffer is checked; a refusal is expected to leave it at its preset
            // "-".
            EXPECT_EQ(std::wstring(adapter), L"-");  // nothing written
        }
    }
}

TEST(ParseAdapterName, LimitsCountCharactersBesideTheTerminator) {
    wchar_t adapter[6], machine[4], third[4];
    // "abcde" has five characters and fits limit 5 in a six-element buffer; "abcdef" is one over
    // and is refused with 8.
    EXPECT_EQ(ParseAdapterName(L"abcde", adapter, 5, machine, 3, third, 3), 1);
    EXPECT_EQ(std::wstring(adapter), L"ABCDE");
    EXPECT_EQ(ParseAdapterName(L"abcdef", adapter, 5, machine, 3, third, 3), 8);
    // The machine part "abcd" has four characters, one past its limit of 3.
    EXPECT_EQ(ParseAdapterName(L"\\\\abcd\\x", adapter, 5, machine, 3, third, 3), 8);
    // Machine and adapter parts each exactly at their limits, 259 and 132 characters.
    std::wstring longest = L"\\\\" + std::wstring(259, L'm') + L"\\" + std::wstring(132, L'a');
    wchar_t a[133], m[260], t[52];
    EXPECT_EQ(ParseAdapterName(longest.c_str(), a, 132, m, 259, t, 51), 1);
    EXPECT_EQ(std::wstring(a).size(), 132u);
    // An 829-character name is not over the overall length, so it gets 8, like the malformed names
    // in the table, rather than the 233 of the 830-character case.
    std::wstring exact(829, L' ');
    exact[828] = L'\\';
    EXPECT_EQ(ParseAdapterName(exact.c_str(), a, 132, m, 259, t, 51), 8);  // parsed, not too long
}

}  // namespace

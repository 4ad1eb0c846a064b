/*
 * Unit tests for two small helper sets. One packs a bus, target and lun into a 16-bit device
 * cookie and unpacks it again. The other covers wide-string routines for case, number parsing,
 * bounded copies, comparison and concatenation. The cases pin down edges such as out-of-range
 * buses, missing terminators and signed characters.
 */
#include <gtest/gtest.h>

#include <cwchar>

#include "ubocli/api/core/dev_cookie.h"
#include "ubocli/api/core/wide_string.h"

namespace {

using namespace ubo;

// The target is in the low four bits, the lun in the next three and the bus above them, so bus 1,
// target 2, lun 3 gives 1<<7 | 3<<4 | 2 = 0xB2. A bus field of 4 or more unpacks as 255 in all
// three parts. 255 in every input packs to 0xFFFF.
TEST(DevCookie, PacksAndUnpacks) {
    struct {
        uint32_t bus, target, lun;
        uint16_t cookie;
        uint32_t backBus, backTarget, backLun;
    } cases[] = {
        {1, 2, 3, 0xB2, 1, 2, 3},
        {3, 15, 7, 0x1FF, 3, 15, 7},
        {0, 0, 0, 0x0, 0, 0, 0},
        {255, 255, 255, 0xFFFF, 255, 255, 255},
        {255, 0, 0, 0x1F80, 255, 255, 255},  // bus field 63
        {4, 0, 0, 0x200, 255, 255, 255},     // no bus 4
    };
    for (const auto& c : cases) {
        uint16_t cookie = DevCookieFromBusTargetLun(c.bus, c.target, c.lun);
        EXPECT_EQ(cookie, c.cookie) << c.bus << "," << c.target << "," << c.lun;
        EXPECT_EQ(BusFromDevCookie(cookie), c.backBus) << cookie;
        EXPECT_EQ(TargetFromDevCookie(cookie), c.backTarget) << cookie;
        EXPECT_EQ(LunFromDevCookie(cookie), c.backLun) << cookie;
    }
}

TEST(WideString, CaseAndNumbers) {
    wchar_t a[] = L"dvn0z", b[] = L"ZEBRA";
    EXPECT_EQ(std::wstring(WideStrUpper(a)), L"DVN0Z");
    EXPECT_EQ(std::wstring(WideStrLower(b)), L"zebra");
    EXPECT_EQ(WideStrToLong(L"-42x"), -42);
    EXPECT_EQ(WideStrLen(L""), 0u);
}

// WideFromNarrow returns the characters copied before a terminator when it meets one, writing the
// terminator too. Otherwise it returns the bound and writes nothing past it.
TEST(WideString, CopiesStopAtTheTerminatorOrTheBound) {
    wchar_t w[8];
    std::wmemset(w, L'#', 8);
    EXPECT_EQ(WideFromNarrow(w, "ab", 8), 2u);
    EXPECT_EQ(std::wstring(w, 4), std::wstring(L"ab\0#", 4));
    EXPECT_EQ(WideFromNarrow(w, "abcdef", 3), 3u);  // no terminator met
    EXPECT_EQ(w[2], L'c');
    EXPECT_EQ(w[3], L'#');  // left as it was
    // Narrowing keeps only the low byte of a wide character, so 0x1F4 becomes 0xF4. The copy stops
    // at the terminator and returns 2.
    wchar_t hi[] = {static_cast<wchar_t>(0x1F4), L'\xE9', 0};
    char n[4] = "###";
    EXPECT_EQ(NarrowFromWide(n, hi, 4), 2u);
    EXPECT_EQ(static_cast<unsigned char>(n[0]), 0xF4);
    char neg[] = {static_cast<char>(0xE9), 0};
    WideFromNarrow(w, neg, 2);
    EXPECT_EQ(static_cast<int32_t>(w[0]), -23);  // widened as signed
    std::wmemset(w, L'#', 8);
    // Copies at most two characters and adds no terminator, so the third place keeps its '#'.
    WideStrNCopy(w, L"abc", 2);
    EXPECT_EQ(std::wstring(w, 3), L"ab#");
}

TEST(WideString, CompareAndConcatenate) {
    struct {
        const wchar_t *a, *b;
        size_t n;
        int32_t want;
    } cases[] = {
        {L"abc", L"abd", 3, -1}, {L"abc", L"abd", 2, 0},    {L"b", L"a", 9, 1},
        {L"ab", L"abc", 9, -1},  {L"same", L"same", 99, 0},
    };
    // Results are -1, 0 or 1. Within the bound, a string that is a prefix of the other compares
    // lower.
    for (const auto& c : cases)
        EXPECT_EQ(WideStrNCompare(c.a, c.b, c.n), c.want) << c.a << " " << c.b;
    wchar_t minus[] = {static_cast<wchar_t>(-1), 0};
    EXPECT_EQ(WideStrCompare(minus, L"a"), -1);  // signed comparison

    wchar_t d[6] = L"ab";
    EXPECT_EQ(std::wstring(WideStrCat(d, L"cd")), L"abcd");
    wchar_t e[6] = {L'a', L'b', 0, L'#', L'#', L'#'};
    WideStrNCat(e, L"cdefg", 5);  // no room for the terminator
    EXPECT_EQ(std::wstring(e, 6), std::wstring(L"abcde#", 6));
}

}  // namespace

// Typed parameters: the accepted text forms, what each consumes, and the
// canonical text the interpreter echoes.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "ubocli/cli/params.h"

namespace ubo {
namespace {

struct ParseCase {
    ParamType type;
    const char* text;
    bool ok;
    const char* canonical;  // when ok
    int consumed;           // when ok: characters taken
};

// One row per form: expressions, radix suffixes, multipliers, strings,
// devices, free space, bounded numbers and booleans.
const ParseCase kCases[] = {
    // Integer expressions: left to right, no precedence; brackets group.
    {kParamInt, "2+3*4", true, "20 ", 5},
    {kParamInt, "2+(3*4)", true, "14 ", 7},
    {kParamInt, "1 + 2", true, "1 ", 1},
    {kParamInt, "(1 + 2)", true, "3 ", 7},
    {kParamInt, "(1+2", false, "", 0},
    {kParamInt, "10-2-3", true, "5 ", 6},
    {kParamInt, "7/2", true, "3 ", 3},
    {kParamInt, "-7/2", true, "-3 ", 4},
    {kParamInt, "2*-3", true, "-6 ", 4},
    // A zero divisor and the one quotient that does not fit fail.
    {kParamInt, "5/0", false, "", 0},
    {kParamInt, "5/(1-1)", false, "", 0},
    {kParamInt, "(0-9223372036854775807-1)/-1", false, "", 0},
    {kParamInt, "(0-9223372036854775807-1)/1", true, "-9,223,372,036,854,775,808 ", 27},
    // A number or a step that does not fit in 64 bits fails: wrapped, it
    // would be some other value than the one typed. The limits stay.
    {kParamInt, "9223372036854775807+1", false, "", 0},
    {kParamInt, "99999999999999999999", false, "", 0},
    {kParamInt, "-18446744073709551615", false, "", 0},
    {kParamInt, "0xFFFFFFFFFFFFFFFF", true, "18,446,744,073,709,551,615 ", 18},
    {kParamInt, "(0-9223372036854775807)*3", false, "", 0},
    {kParamInt, "9223372036854775807", true, "9,223,372,036,854,775,807 ", 19},
    {kParamInt, "-9223372036854775808", true, "-9,223,372,036,854,775,808 ", 20},
    // Every step is computed exactly, never wrapped: a number above the
    // signed range takes part as what it is written, and the result must
    // fit. Only a positive number standing alone keeps its 64-bit pattern
    // (an identifier written in hex)...
    {kParamInt, "18446744073709551615/3", true, "6,148,914,691,236,517,205 ", 22},
    {kParamInt, "18446744073709551615-18446744073709551614", true, "1 ", 41},
    {kParamInt, "18446744073709551615+1", false, "", 0},
    {kParamInt, "0xFFFFFFFFFFFFFFFF+1", false, "", 0},
    {kParamInt, "0-18446744073709551615", false, "", 0},
    {kParamInt, "0xFFFFFFFF00000000*-1", false, "", 0},
    {kParamInt, "(18446744073709551615)", false, "", 0},
    {kParamInt, "18446744073709551615*18446744073709551615/18446744073709551615", false, "", 0},
    {kParamInt, "18446744073709551615", true, "18,446,744,073,709,551,615 ", 20},
    // and is shown as written, not as the negative number of its pattern.
    {kParamInt, "9223372036854775808", true, "9,223,372,036,854,775,808 ", 19},
    // Radix prefix and suffixes; a digit may exceed the radix.
    {kParamInt, "10", true, "10 ", 2},
    {kParamInt, "0x10", true, "16 ", 4},
    {kParamInt, "10h", true, "16 ", 3},
    {kParamInt, "10o", true, "8 ", 3},
    {kParamInt, "19o", true, "17 ", 3},
    {kParamInt, "101z", true, "5 ", 4},
    {kParamInt, "0FFh", true, "255 ", 4},
    {kParamInt, "0x1Z", false, "", 0},
    {kParamInt, "0x1O", false, "", 0},
    {kParamInt, "0x", false, "", 0},
    {kParamInt, "FFh", false, "", 0},
    {kParamInt, "1F", false, "", 0},
    {kParamInt, "1hh", false, "", 0},
    {kParamInt, "-", false, "", 0},
    // Multipliers: one, last, and after a suffix only.
    {kParamInt, "4K", true, "4,096 ", 2},
    {kParamInt, "1G", true, "1,073,741,824 ", 2},
    {kParamInt, "2t", true, "2,199,023,255,552 ", 2},
    {kParamInt, "12hK", true, "18,432 ", 4},
    {kParamInt, "12Kh", false, "", 0},
    {kParamInt, "1KK", false, "", 0},
    {kParamInt, "1K2", false, "", 0},
    {kParamInt, "1234567", true, "1,234,567 ", 7},
    {kParamInt, "-5", true, "-5 ", 2},
    {kParamInt, "0", true, "0 ", 1},
    {kParamInt, "1000", true, "1,000 ", 4},
    {kParamInt, "", false, "", 0},
    {kParamInt, "7,8", true, "7 ", 1},
    // Strings: words end at a text delimiter; ":" and "-" belong to them.
    {kParamString, "ubo0", true, "\"ubo0\"", 4},
    {kParamString, "a-b:c d", true, "\"a-b:c\"", 5},
    {kParamString, "\"two words\" x", true, "\"two words\"", 11},
    {kParamString, "'it''s'", true, "\"it's\"", 7},
    {kParamString, "ab\"c", false, "", 0},
    {kParamString, "\"open", false, "", 0},
    {kParamString, "\"\"", false, "", 0},
    {kParamString, "", false, "", 0},
    // Devices.
    {kParamScsiDevice, "5", true, "(ID=5)", 1},
    {kParamScsiDevice, "(5)", true, "(ID=5)", 3},
    {kParamScsiDevice, "(1,5)", true, "(BUS=1,ID=5)", 5},
    {kParamScsiDevice, "(1:5)", true, "(BUS=1,ID=5)", 5},
    {kParamScsiDevice, "(0,5,0)", true, "(BUS=0,ID=5,LUN=0)", 7},
    {kParamScsiDevice, "(0:5, 1)", true, "(BUS=0,ID=5,LUN=1)", 8},
    {kParamScsiDevice, "(2+1,4)", true, "(BUS=3,ID=4)", 7},
    {kParamScsiDevice, "( 5)", false, "", 0},
    {kParamScsiDevice, "(5 ,1)", false, "", 0},
    {kParamScsiDevice, "(1,5 )", false, "", 0},
    {kParamScsiDevice, "(1;5)", false, "", 0},
    {kParamScsiDevice, "(1,2,3,4)", false, "", 0},
    {kParamScsiDevice, "256", false, "", 0},
    {kParamScsiDevice, "-1", false, "", 0},
    {kParamScsiDevice, "255", true, "(ID=255)", 3},
    {kParamScsiDevice, "(0,18446744073709551615+2,0)", false, "", 0},
    {kParamScsiDevice, "(0,0xFFFFFFFFFFFFFF01,0)", false, "", 0},
    // Free space: the outer bracket belongs to the free space.
    {kParamFreeSpace, "5", true, "(ID=5)", 1},
    {kParamFreeSpace, "(5,1K)", true, "((ID=5),1,024 )", 6},
    {kParamFreeSpace, "(1,5)", true, "((ID=1),5 )", 5},
    {kParamFreeSpace, "((1,5))", true, "(BUS=1,ID=5)", 7},
    {kParamFreeSpace, "((1,5),1G)", true, "((BUS=1,ID=5),1,073,741,824 )", 10},
    {kParamFreeSpace, "5,1K", false, "", 0},
    {kParamFreeSpace, "(5", false, "", 0},
    // A size is a number of bytes: one that does not fit in 64 bits (on
    // any step of its expression) or is negative is no size.
    {kParamFreeSpace, "(5,8388607T)", true, "((ID=5),9,223,370,937,343,148,032 )", 12},
    {kParamFreeSpace, "(5,9223372036854775807)", true, "((ID=5),9,223,372,036,854,775,807 )", 23},
    {kParamFreeSpace, "(5,8388608T)", false, "", 0},
    {kParamFreeSpace, "(5,99999999999999999999999G)", false, "", 0},
    {kParamFreeSpace, "(5,18446744073709551617)", false, "", 0},
    {kParamFreeSpace, "(5,0x8000000000000000)", false, "", 0},
    {kParamFreeSpace, "(5,9223372036854775807+1)", false, "", 0},
    {kParamFreeSpace, "(5,4294967296*4294967296)", false, "", 0},
    {kParamFreeSpace, "(5,-1G)", false, "", 0},
    {kParamFreeSpace, "(5,1G-2G)", false, "", 0},
    {kParamFreeSpace, "(5,0)", true, "((ID=5),0 )", 5},
    {kParamFreeSpace, "((0,0,0),0xFFFFFFFF00000000*-1)", false, "", 0},
    {kParamFreeSpace, "((0,0,0),18446744073709551615+10485761)", false, "", 0},
    {kParamFreeSpace, "(5,0xFFFFFFFFFFFFFFFF)", false, "", 0},
    {kParamFreeSpace, "(5,18446744073709551615-18446744073709551614)", true, "((ID=5),1 )", 45},
    // Bounded numbers: from 0 to an upper limit, a component from -1 (all
    // components of its kind).
    {kParamContainer, "63", true, "63", 2},
    {kParamContainer, "64", false, "", 0},
    {kParamContainer, "-1", false, "", 0},
    {kParamContainer, "0", true, "0", 1},
    {kParamComponent, "-1", true, "-1", 2},
    {kParamComponent, "-2", false, "", 0},
    {kParamContainer, "60+3", true, "63", 4},
    {kParamContainer, "18446744073709551616", false, "", 0},
    {kParamContainer, "18446744073709551617", false, "", 0},
    {kParamEnclosure, "18446744073709551616", false, "", 0},
    {kParamComponent, "18446744073709551621", false, "", 0},
    {kParamScsiDevice, "18446744073709551621", false, "", 0},
    {kParamScsiDevice, "(18446744073709551616,5)", false, "", 0},
    // A container, enclosure or component number stands for the number
    // written or is refused: none wraps into another one, whether written
    // as one number or reached by a step.
    {kParamContainer, "18446744073709551615", false, "", 0},
    {kParamContainer, "0xFFFFFFFFFFFFFFFF", false, "", 0},
    {kParamContainer, "18446744073709551615+1", false, "", 0},
    {kParamContainer, "0xFFFFFFFFFFFFFFFF+1", false, "", 0},
    {kParamContainer, "18446744073709551615/3", false, "", 0},
    {kParamContainer, "0-18446744073709551615", false, "", 0},
    {kParamContainer, "-4294967296", false, "", 0},
    {kParamContainer, "-2147483649", false, "", 0},
    {kParamContainer, "-2147483648", false, "", 0},
    {kParamEnclosure, "-4294967296", false, "", 0},
    {kParamEnclosure, "0-4294967296", false, "", 0},
    {kParamEnclosure, "18446744073709551615", false, "", 0},
    {kParamEnclosure, "-1", false, "", 0},
    {kParamEnclosure, "0", true, "0", 1},
    {kParamComponent, "-4294967296", false, "", 0},
    {kParamComponent, "-4294967281", false, "", 0},
    {kParamComponent, "-2147483648", false, "", 0},
    {kParamEnclosure, "13", true, "13", 2},
    {kParamEnclosure, "14", false, "", 0},
    {kParamComponent, "15", true, "15", 2},
    {kParamComponent, "16", false, "", 0},
    // Booleans: keywords by prefix, true ones first; only the matched
    // characters are consumed.
    {kParamBool, "t", true, "TRUE", 1},
    {kParamBool, "Y", true, "TRUE", 1},
    {kParamBool, "o", true, "TRUE", 1},
    {kParamBool, "of", true, "FALSE", 2},
    {kParamBool, "OFF", true, "FALSE", 3},
    {kParamBool, "1", true, "TRUE", 1},
    {kParamBool, "0", true, "FALSE", 1},
    {kParamBool, "n", true, "FALSE", 1},
    {kParamBool, "yesterday", true, "TRUE", 3},
    {kParamBool, "truex", true, "TRUE", 4},
    {kParamBool, "x", false, "", 0},
    {kParamBool, "", false, "", 0},
};

TEST(TypedParameters, FormsConsumptionAndCanonicalText) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " text [" + c.text + "]");
        std::unique_ptr<CParamBase> p = MakeParam(c.type);
        ASSERT_NE(p, nullptr);
        CCliString line(c.text);
        int pos = 0;
        EXPECT_EQ(p->ParseAt(line, pos), c.ok);
        EXPECT_EQ(p->IsSet(), c.ok);
        if (c.ok) {
            EXPECT_EQ(pos, c.consumed);
            EXPECT_STREQ(p->GetValueText(), c.canonical);
        } else {
            EXPECT_EQ(pos, 0);
            EXPECT_STREQ(p->GetValueText(), "*** NO VALUE SPECIFIED ***");
        }
    }
}

TEST(TypedParameters, ParsesFromTheMiddleOfALine) {
    CCliString line("open \"ubo0\" rest");
    int pos = 5;
    CParamString s;
    ASSERT_TRUE(s.ParseAt(line, pos));
    EXPECT_EQ(pos, 11);
    EXPECT_STREQ(s.GetValue(), "ubo0");
}

TEST(TypedParameters, ValuesBehindTheText) {
    CCliString line("7");
    int pos = 0;
    CParamContainer c;
    ASSERT_TRUE(c.ParseAt(line, pos));
    EXPECT_EQ(c.GetValue().number, 7u);
    c.SetPartner(1);
    EXPECT_STREQ(c.GetValueText(), "(ADAPTER=1,CONTAINER=7)");
    CCliString all("-1");
    pos = 0;
    CParamComponent fans;
    ASSERT_TRUE(fans.ParseAt(all, pos));
    EXPECT_EQ(fans.GetValue(), 0xFFFFFFFFu);  // every component of the kind

    // A positive number above the signed range, alone, keeps its 64-bit
    // pattern and says so: it is no count.
    struct {
        const char* text;
        int64_t value;
        bool pattern, fits32;
    } const ints[] = {
        {"0xFFFFFFFFFFFFFFFF", -1, true, false}, {"-1", -1, false, true},
        {"4294967295", 4294967295, false, true}, {"4294967296", 4294967296, false, false},
        {"-2147483648", INT32_MIN, false, true}, {"-2147483649", -2147483649, false, false},
    };
    for (const auto& t : ints) {
        SCOPED_TRACE(t.text);
        CCliString text(t.text);
        pos = 0;
        CParamInt n;
        ASSERT_TRUE(n.ParseAt(text, pos));
        EXPECT_EQ(n.GetValue(), t.value);
        EXPECT_EQ(n.IsPattern(), t.pattern);
        EXPECT_EQ(n.FitsIn32(), t.fits32);
    }

    CCliString dev("(2,7,1)");
    pos = 0;
    CParamScsiDevice d;
    ASSERT_TRUE(d.ParseAt(dev, pos));
    EXPECT_TRUE(d.IsAddress(2, 7, 1));
    uint32_t address = 0, adapter = 0;
    d.GetAddress(address, adapter);
    EXPECT_EQ(address, 0x010702u);

    CCliString space("((1,5),1G)");
    pos = 0;
    CParamFreeSpace f;
    ASSERT_TRUE(f.ParseAt(space, pos));
    uint64_t size = 0;
    EXPECT_TRUE(f.GetSize(size));
    EXPECT_EQ(size, 1ull << 30);
    uint64_t offset = 0;
    EXPECT_FALSE(f.GetOffset(offset));
    EXPECT_EQ(f.GetValue().device.target, 5);
}

TEST(TypedParameters, FixUpCompletesAPartialAddress) {
    const CParamScsiDevice def(3, 9, 2);
    CCliString line("5");
    int pos = 0;
    CParamScsiDevice d;
    ASSERT_TRUE(d.ParseAt(line, pos));
    d.FixUp(def);
    EXPECT_TRUE(d.IsAddress(3, 5, 2));
    EXPECT_STREQ(d.GetValueText(), "(BUS=3,ID=5,LUN=2)");

    CParamScsiDevice unset;
    unset.FixUp(def);
    EXPECT_FALSE(unset.IsSet());
    EXPECT_EQ(unset.GetValue().target, 9);
}

TEST(TypedParameters, TypeNames) {
    struct {
        const char* text;
        bool ok;
        ParamType type;
        int end;
    } const cases[] = {
        {"boolean", true, kParamBool, 7},
        {"Integer x", true, kParamInt, 7},
        {"speed", true, kParamInt, 5},
        {"device_id", true, kParamInt, 9},
        {"seconds", true, kParamInt, 7},
        {"degree", true, kParamInt, 6},
        {"scsi_device", true, kParamScsiDevice, 11},
        {"free_space", true, kParamFreeSpace, 10},
        {"container", true, kParamContainer, 9},
        {"enclosure", true, kParamEnclosure, 9},
        {"fan", true, kParamComponent, 3},
        {"powersupply", true, kParamComponent, 11},
        {"slot", true, kParamComponent, 4},
        {"sensor", true, kParamComponent, 6},
        {"door", true, kParamComponent, 4},
        {"string", true, kParamString, 6},
        {"strings", false, kParamNone, 0},
        {"int", false, kParamNone, 0},
        {"", false, kParamNone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int pos = 0;
        ParamType t = kParamBool;
        EXPECT_EQ(ParseParamType(c.text, pos, t), c.ok);
        EXPECT_EQ(t, c.type);
        EXPECT_EQ(pos, c.end);
    }
}

}  // namespace
}  // namespace ubo

// Parameter lists: switches under their exact names, positional values in
// order, unset stand-ins that are never null.

#include <gtest/gtest.h>

#include "ubocli/cli/param_list.h"

namespace ubo {
namespace {

// The second parse fails and leaves pos at 0, so the list keeps one /wait whose value is still
// TRUE from the first call.
TEST(ParamList, ASwitchGivenTwiceKeepsTheFirstValue) {
    CParamList list;
    CCliString line("false");
    int pos = 0;
    CCliString canonical;
    ASSERT_TRUE(list.ParseSwitch(CCliString("true"), pos, kParamBool, "/wait", &canonical));
    EXPECT_STREQ(canonical.CStr(), "TRUE");
    pos = 0;
    EXPECT_FALSE(list.ParseSwitch(line, pos, kParamBool, "/wait", &canonical));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(list.GetSwitchCount(), 1);
    EXPECT_EQ(list.GetSwitch("/wait")->GetBool().GetValue(), 1u);
}

// Adding the same default switch twice leaves one entry, and that entry is unset, not null.
TEST(ParamList, DefaultsStandInForWhatWasNotGiven) {
    CParamList list;
    list.AddDefaultSwitch(kParamInt, "/io_delay");
    list.AddDefaultSwitch(kParamInt, "/io_delay");
    EXPECT_EQ(list.GetSwitchCount(), 1);
    CParamValue* v = list.GetSwitch("/io_delay");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->GetInt().IsSet());
    // Names compare exactly.
    EXPECT_EQ(list.GetSwitch("/IO_DELAY"), nullptr);
    EXPECT_FALSE(list.HasSwitch("/io"));

    list.AddDefaultParam(kParamContainer);
    list.AddDefaultParam(kParamScsiDevice);
    EXPECT_EQ(list.GetParamCount(), 2);
    EXPECT_FALSE(list.GetParam(1)->GetScsiDevice().IsSet());
    // Parameter indices count from 0, so 1 is the second entry and 2 or -1 fall outside.
    EXPECT_EQ(list.GetParam(2), nullptr);
    EXPECT_EQ(list.GetParam(-1), nullptr);
}

TEST(ParamList, ParsedValuesAreAppendedInOrder) {
    CParamList list;
    CCliString line("(1,5) 7 junk");
    int pos = 0;
    CCliString text;
    // The device stops pos just after ")", at 5; each += 1 steps over a space, so the integer 7 is
    // read from 6 and "junk" is tried at 8, where pos stays after the failure.
    ASSERT_TRUE(list.ParseParam(line, pos, kParamScsiDevice, &text));
    EXPECT_STREQ(text.CStr(), "(BUS=1,ID=5)");
    pos += 1;
    ASSERT_TRUE(list.ParseParam(line, pos, kParamInt, nullptr));
    pos += 1;
    EXPECT_FALSE(list.ParseParam(line, pos, kParamInt, &text));
    EXPECT_EQ(pos, 8);
    EXPECT_FALSE(list.ParseParam(line, pos, kParamNone, &text));
    ASSERT_EQ(list.GetParamCount(), 2);
    EXPECT_EQ(list.GetParam(1)->GetInt().GetValue(), 7);
    list.Clear();
    EXPECT_EQ(list.GetParamCount(), 0);
}

// The value holds its own copy: setting b to 0 afterwards, or clearing v, changes neither the
// stored boolean nor the copy.
TEST(ParamValue, OwnsACopyAndGettersReplaceOtherKinds) {
    CParamBool b;
    b.SetValue(1);
    CParamValue v(b);
    b.SetValue(0);
    EXPECT_EQ(v.GetBool().GetValue(), 1u);
    CParamValue copy(v);
    v.Clear();
    EXPECT_EQ(v.Kind(), kParamNone);
    EXPECT_EQ(copy.Kind(), kParamBool);
    // Another kind's getter discards the boolean for an unset integer.
    EXPECT_FALSE(copy.GetInt().IsSet());
    EXPECT_EQ(copy.Kind(), kParamInt);
    // An empty value reads as unset.
    CParamValue empty(static_cast<const CParamValue*>(nullptr));
    EXPECT_FALSE(empty.GetString().IsSet());
}

}  // namespace
}  // namespace ubo

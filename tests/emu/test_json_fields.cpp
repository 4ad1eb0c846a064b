// The one reader of scenario number fields every family uses, and the
// scenario parser that refuses a key given twice.
#include <gtest/gtest.h>

#include "emu/common/json_fields.h"

namespace {

using emucommon::Json;

TEST(JsonFields, NumberFieldsReadOneWay) {
    struct Case {
        const char* value;   // the field's value, as JSON
        const char* result;  // the number read, or the line's problem
    };
    const Case cases[] = {
        {"31", "31"},
        {"\"31\"", "31"},
        {"\"0x1F\"", "31"},
        {"\"0X1f\"", "31"},
        {"\"-5\"", "-5"},
        {"\"+5\"", "5"},
        // A leading 0 is no octal: decimal, as JSON writes numbers.
        {"\"010\"", "10"},
        {"\"0\"", "0"},
        {"\"00\"", "0"},
        // White space around the text counts the same on either side.
        {"\" 12\"", "12"},
        {"\"12 \"", "12"},
        {"\"\\t12\\n\"", "12"},
        {"\"1 2\"", "expected an integer"},
        {"\"- 5\"", "expected an integer"},
        {"\"0x\"", "expected an integer"},
        {"\"08x\"", "expected an integer"},
        {"\"\"", "expected an integer"},
        {"\" \"", "expected an integer"},
        {"\"soon\"", "expected an integer"},
        {"\"12abc\"", "expected an integer"},
        {"1.5", "expected an integer"},
        {"\"1.5\"", "expected an integer"},
        {"true", "expected an integer"},
        {"null", "expected an integer"},
        {"[1]", "expected an integer"},
        // Beyond 64 bits: the value as written, never wrapped.
        {"18446744073709551615", "value 18446744073709551615 outside -10..65535"},
        {"\"18446744073709551615\"", "value 18446744073709551615 outside -10..65535"},
        {"\"-99999999999999999999\"", "value -99999999999999999999 outside -10..65535"},
        {"9223372036854775807", "value 9223372036854775807 outside -10..65535"},
        {"-11", "value -11 outside -10..65535"},
        {"65536", "value 65536 outside -10..65535"},
        {"\"0x10000\"", "value 65536 outside -10..65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Json v = Json::parse(c.value);
        std::string got;
        try {
            got = std::to_string(emucommon::integer(v, "f", -10, 65535));
        } catch (const emucommon::ScenarioError& e) {
            got = e.what();
        }
        const std::string want = c.result;
        const bool number = want.find_first_not_of("-0123456789") == std::string::npos;
        EXPECT_EQ(got, number ? want : "f: " + want);
    }
}

// 64-bit words (host ids) take the whole unsigned range, as JSON number or
// as text.
TEST(JsonFields, WordsOf64Bits) {
    struct Case {
        const char* value;
        uint64_t word;
        const char* problem;  // empty: read as `word`
    };
    const Case cases[] = {
        {"18085031140745290274", 18085031140745290274u, ""},
        {"\"18085031140745290274\"", 18085031140745290274u, ""},
        {"\" 0xFAFAF00100001111\"", 0xFAFAF00100001111u, ""},
        {"\"+0xFAFAF00100001111\"", 0xFAFAF00100001111u, ""},
        {"\"018085031140745290274\"", 18085031140745290274u, ""},
        {"-1", UINT64_MAX, ""},
        {"\"99999999999999999999\"", 0,
         "w: value 99999999999999999999 outside -9223372036854775808..18446744073709551615"},
        {"\"soon\"", 0, "w: expected an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        try {
            EXPECT_EQ(emucommon::word64(Json::parse(c.value), "w"), c.word);
            EXPECT_STREQ(c.problem, "");
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.problem);
        }
    }
}

TEST(JsonFields, RuntimeReadsTakeTextAsTheLoadDoes) {
    const Json d = Json::parse(R"({"bus": "2", "target": "0x3", "lun": 4, "x": "soon"})");
    EXPECT_EQ(emucommon::numberOr(d, "bus", 0), 2);
    EXPECT_EQ(emucommon::numberOr(d, "target", 0), 3);
    EXPECT_EQ(emucommon::numberOr(d, "lun", 0), 4);
    EXPECT_EQ(emucommon::numberOr(d, "x", 7), 7);
    EXPECT_EQ(emucommon::numberOr(d, "absent", 9), 9);
}

TEST(JsonFields, KeyGivenTwiceIsRefused) {
    struct Case {
        const char* text;
        const char* problem;  // empty: parsed
    };
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", "a: given twice"},
        {R"({"ubo": {"adapters": [{"host": 0}, {"host": 1, "disks": [{"bus": 0, "bus": 1}]}]}})",
         "ubo.adapters[1].disks[0].bus: given twice"},
        {R"({"x": [[1, 2], {"k": {}, "k": []}]})", "x[1].k: given twice"},
        // The same key in different objects, and keys that differ in case.
        {R"({"a": {"b": 1}, "c": {"b": 1}, "B": 2, "b": 3})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const Json doc = emucommon::parseScenario(c.text);
            EXPECT_STREQ(c.problem, "");
            EXPECT_EQ(doc.dump(), Json::parse(c.text).dump());
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()), c.problem);
        }
    }
    EXPECT_THROW(emucommon::parseScenario("{\"a\": 1,"), Json::parse_error);
}

}  // namespace

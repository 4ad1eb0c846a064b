// The one reader of scenario number fields every family uses, and the
// scenario parser that refuses a key given twice.
#include <gtest/gtest.h>

#include "emu/common/json_fields.h"
#include "emu/common/scenario_json.h"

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
        // A JSON number beyond 64 bits, which the parser holds as a fraction.
        {"18446744073709551616", "value 18446744073709551616 outside -10..65535"},
        {"-18446744073709551616", "value -18446744073709551616 outside -10..65535"},
        {"9223372036854775807", "value 9223372036854775807 outside -10..65535"},
        // Quoted as written, not as the floating-point number the JSON
        // reader would make of it; beyond the range of a double too.
        {"999999999999999999999999", "value 999999999999999999999999 outside -10..65535"},
        {"-999999999999999999999999", "value -999999999999999999999999 outside -10..65535"},
        {"1e400", "value 1e400 outside -10..65535"},
        {"-1E+400", "value -1E+400 outside -10..65535"},
        // A text is read whole: a NUL in it ends nothing.
        {"\"12\\u00003\"", "expected an integer"},
        {"\"12\\u0000\"", "expected an integer"},
        {"-11", "value -11 outside -10..65535"},
        {"65536", "value 65536 outside -10..65535"},
        {"\"0x10000\"", "value 65536 outside -10..65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Json v = emucommon::parseScenario(c.value);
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
        {"18446744073709551616", 0,
         "w: value 18446744073709551616 outside -9223372036854775808..18446744073709551615"},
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

// n arrays around one number.
std::string deepJson(size_t n) {
    return std::string(n, '[') + "1" + std::string(n, ']');
}

// A family's own part nests at most 32 levels (the document is the first),
// refused as the text is read, before a document that deep exists.
TEST(JsonFields, NestingIsRefusedAtItsField) {
    using emucommon::Family;
    struct Case {
        std::string text;
        Family family;
        std::string problem;  // empty: parsed
    };
    const std::string at33 = "ubo.x" + [] {
        std::string p;
        for (int i = 0; i < 30; ++i) p += "[0]";
        return p;
    }();
    const Case cases[] = {
        {R"({"ubo": {"x": )" + deepJson(30) + "}}", Family::Ubo, ""},
        {R"({"ubo": {"x": )" + deepJson(31) + "}}", Family::Ubo,
         at33 + ": nested deeper than 32 levels"},
        {R"({"ubo": {"x": )" + deepJson(100000) + "}}", Family::Ubo,
         at33 + ": nested deeper than 32 levels"},
        // Another family's section before it leaves the count as it was.
        {R"({"controllers": [[[{"a": 1}]], 2], "ubo": {"x": )" + deepJson(31) + "}}", Family::Ubo,
         at33 + ": nested deeper than 32 levels"},
        {R"({"ubo": {"x": )" + deepJson(31) + "}}", Family::Vk, ""},
        {R"({"host": {"x": )" + deepJson(31) + "}}", Family::Vk,
         "host.x" + at33.substr(5) + ": nested deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        try {
            emucommon::parseScenario(c.text, c.family);
            EXPECT_EQ(c.problem, "");
        } catch (const emucommon::ScenarioError& e) {
            EXPECT_EQ(e.what(), c.problem);
        }
    }
}

// Every other top-level section than the family's own (and host and
// devices, which both read) is kept as the text it was written in: a key
// given twice or a nesting too deep there stops nothing, and the
// write-back gives it back byte for byte. The top level is everyone's.
TEST(JsonFields, OtherFamiliesSectionsAreKeptAsWritten) {
    using emucommon::Family;
    const std::string far = deepJson(100000);
    const std::string text =
        "{\"controllers\": [{\"a\": 1, \"a\": 2}],\n \"ubo\" : "
        "{\"adapters\": [{\"host\": 1}]}, \"notes\":" +
        far + ", \"host\": {\"hostname\": \"h\"}}";
    const Json doc = emucommon::parseScenario(text, Family::Ubo);
    EXPECT_EQ(doc["ubo"]["adapters"][0]["host"], 1);
    EXPECT_EQ(doc["host"]["hostname"], "h");
    const std::string out = emucommon::scenarioText(doc);
    EXPECT_EQ(out.find("\"controllers\": [{\"a\": 1, \"a\": 2}],\n  \"ubo\": {"), 4u)
        << out.substr(0, 80);
    EXPECT_NE(out.find("\"notes\": " + far + ",\n"), std::string::npos);
    EXPECT_EQ(emucommon::scenarioText(emucommon::parseScenario(out, Family::Ubo)), out);
    try {
        emucommon::parseScenario(text, Family::Vk);
        ADD_FAILURE() << "accepted";
    } catch (const emucommon::ScenarioError& e) {
        EXPECT_STREQ(e.what(), "controllers[0].a: given twice");
    }
    EXPECT_THROW(
        emucommon::parseScenario(R"({"drivers": 1, "ubo": {}, "drivers": 2})", Family::Ubo),
        emucommon::ScenarioError);
    // A number no double holds is refused at its field in the family's own
    // part, and kept as written in another's, whose program alone reads it;
    // a write-back gives it back as written.
    const std::string huge =
        R"({"controllers": [{"host": 1e400}], "ubo": {"adapters": [{"host": 1e400, "n": 1e400}]}})";
    const Json own = emucommon::parseScenario(huge, Family::Ubo);
    try {
        emucommon::integer(own["ubo"]["adapters"][0]["host"], "ubo.adapters[0].host", 0, 16);
        ADD_FAILURE() << "accepted";
    } catch (const emucommon::ScenarioError& e) {
        EXPECT_STREQ(e.what(), "ubo.adapters[0].host: value 1e400 outside 0..16");
    }
    EXPECT_NE(emucommon::scenarioText(own).find(R"("n": 1e400)"), std::string::npos);
    EXPECT_NE(emucommon::scenarioText(emucommon::parseScenario(huge, Family::Vk))
                  .find(R"("ubo": {"adapters": [{"host": 1e400, "n": 1e400}]})"),
              std::string::npos);
    // A section that is no JSON is still no JSON.
    EXPECT_THROW(emucommon::parseScenario(R"({"controllers": [1,, 2]})", Family::Ubo),
                 Json::parse_error);
}

// A write-back is laid out as dump(2) lays it out, down to the levels laid
// out, and each value deeper down as dump() writes it on one line: keys and
// texts that need escapes, numbers of every kind, empty lists and objects.
TEST(JsonFields, WriteBackLaysOutAsDumpDoes) {
    const Json shallow = Json::parse(R"({"plain": 1, "qu\"ote": "a\\b", "tab\tkey": "line\nend",
        "ctl\u0001": "\u001f", "ütf": "ß€", "": "", "neg": -12, "big": 18446744073709551615,
        "float": 0.1, "exp": 1e-7, "t": true, "n": null, "e": {}, "l": [],
        "nest": {"a": [1, {"b": ["x", [], {}]}], "c": {"d": {"e": "f"}}}})");
    EXPECT_EQ(emucommon::scenarioText(shallow), shallow.dump(2) + "\n");
    Json deep = Json::parse(R"({"k\"": [1, "\u0002", {"x": 0.5, "y\\": []}]})");
    for (int level = 0; level < emucommon::kLaidOutLevels + 1; ++level) deep = Json{{"l", deep}};
    const std::string text = emucommon::scenarioText(deep);
    EXPECT_NE(text.find(R"(: {"l":{"k\"":[1,"\u0002",{"x":0.5,"y\\":[]}]}})"), std::string::npos)
        << text;
    EXPECT_EQ(emucommon::scenarioText(Json::parse(text)), text);
}

}  // namespace

// The scenario file as text: how it is read (keys given twice, nesting,
// the other families' sections) and how it is written back.
//
// A sandbox's scenario holds the machines of every family. A family reads
// its own sections (and `host` and `devices`, which every family reads) and
// keeps each other top-level section as the text it was written in: never
// parsed into the document, checked for nothing but being JSON, written
// back byte for byte. So nothing in another family's part stops a program,
// and a write-back never rewrites it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/default_machines.h"
#include "emu/common/json_fields.h"
#include "emu/common/scenario_reader.h"

namespace emucommon {

// Levels laid out one value a line when written back; deeper values are
// written on one line, so a write-back never grows faster than the scenario.
constexpr int kLaidOutLevels = 8;

// The members of the top-level object of a JSON text (which must parse), in
// order: each key and the text of its value as written.
std::vector<std::pair<std::string, std::string>> topLevelMembers(const std::string& text);

// The numbers of a JSON text that the JSON reader cannot keep as written
// (see kNumberAsWritten), in order; with any, `parsable` is the text with
// the k-th of them replaced by the string "\u0000#k".
std::vector<std::string> numbersAsWritten(const std::string& text, std::string& parsable);

namespace detail {

template <class J>
J keptText(const std::string& raw) {
    // A binary value never comes from a JSON text, so it cannot be mistaken
    // for a value the author wrote.
    return J::binary(typename J::binary_t::container_type(raw.begin(), raw.end()));
}

template <class J>
void writeValue(std::string& out, const J& v, int level) {
    if (v.is_binary()) {
        out.append(v.get_binary().begin(), v.get_binary().end());
        return;
    }
    if (level >= kLaidOutLevels || !v.is_structured() || v.empty()) {
        out += v.dump();
        return;
    }
    const std::string indent(static_cast<size_t>(2 * (level + 1)), ' ');
    out += v.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += indent;
        if (v.is_object()) {
            out += J(it.key()).dump();
            out += ": ";
        }
        writeValue(out, *it, level + 1);
    }
    out += "\n";
    out.append(static_cast<size_t>(2 * level), ' ');
    out += v.is_object() ? "}" : "]";
}

}  // namespace detail

// Parses a scenario's text. Refused (ScenarioError with the field's path):
// a key given twice in one object, as the document is written back with
// only one of them ("<path>: given twice"), and a value nested deeper than
// kMaxNesting ("<path>: nested deeper than 32 levels"). With `family`, only
// its own sections are read so; every other top-level section is kept as
// written (see above). A text that is no JSON throws as J::parse does.
template <class J = Json>
J parseScenario(const std::string& text, std::optional<Family> family = std::nullopt) {
    std::string parsable;
    const std::vector<std::string> asWritten = numbersAsWritten(text, parsable);
    detail::ScenarioReader<J> reader(family, asWritten);
    J::sax_parse(asWritten.empty() ? text : parsable, &reader);
    J doc = reader.take();
    if (!family || !doc.is_object()) return doc;
    J out = J::object();
    for (auto& [key, raw] : topLevelMembers(text))
        out[key] = ownSection(*family, key) ? std::move(doc[key]) : detail::keptText<J>(raw);
    return out;
}

// The document as written back: laid out like dump(2) down to
// kLaidOutLevels and on one line below, each section kept as text written
// as it was read. `sizeHint` is what the text is expected to run to (the
// last one's size): a large machine's text, grown step by step, would be
// copied into a fresh block of memory at every step.
template <class J>
std::string scenarioText(const J& doc, size_t sizeHint = 0) {
    std::string out;
    out.reserve(sizeHint + sizeHint / 8 + 4096);
    detail::writeValue(out, doc, 0);
    out += '\n';
    return out;
}

}  // namespace emucommon

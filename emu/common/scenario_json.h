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

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/default_machines.h"
#include "emu/common/json_fields.h"

namespace emucommon {

// Deepest nesting a family's own part may have (the document itself is
// level 1): deeper ones are refused when the scenario is read.
constexpr int kMaxNesting = 32;
// Levels laid out one value a line when written back; deeper values are
// written on one line, so a write-back never grows faster than the scenario.
constexpr int kLaidOutLevels = 8;

// Whether a top-level section is the family's to read.
bool ownSection(Family family, const std::string& key);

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

// Writes values through one serializer, as dump() writes each: dump() would
// set up a serializer of its own (and its buffers) for every number and
// text of the document.
template <class J>
class ValueWriter {
  public:
    explicit ValueWriter(std::string& out)
        : out_(out), s_(nlohmann::detail::output_adapter<char, std::string>(out), ' ') {}
    // What v.dump() gives.
    void dump(const J& v) { s_.dump(v, false, false, 0); }
    // What J(key).dump() gives.
    void key(const std::string& key) {
        const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
            return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
        });
        if (!plain) return dump(J(key));
        out_ += '"';
        out_ += key;
        out_ += '"';
    }

  private:
    std::string& out_;
    nlohmann::detail::serializer<J> s_;
};

template <class J>
void writeValue(std::string& out, ValueWriter<J>& w, const J& v, int level) {
    if (v.is_binary()) {
        out.append(v.get_binary().begin(), v.get_binary().end());
        return;
    }
    if (level >= kLaidOutLevels || !v.is_structured() || v.empty()) {
        w.dump(v);
        return;
    }
    out += v.is_object() ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out.append(static_cast<size_t>(2 * (level + 1)), ' ');
        if (v.is_object()) {
            w.key(it.key());
            out += ": ";
        }
        writeValue(out, w, *it, level + 1);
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
    // The objects being read, outermost first: the keys each has had, the
    // last one, and the place the next value takes in an array.
    struct Frame {
        bool object = false;
        std::set<std::string> keys;
        std::string key;
        size_t next = 0;
    };
    std::vector<Frame> open;
    bool foreign = false;  // inside a top-level section of another family
    auto path = [&open] {
        std::string p;
        for (size_t i = 0; i + 1 < open.size(); ++i) {
            if (open[i].object)
                p += (p.empty() ? "" : ".") + open[i].key;
            else
                p += "[" + std::to_string(open[i].next - 1) + "]";
        }
        return p;
    };
    auto take = [&open] {
        if (!open.empty() && !open.back().object) ++open.back().next;
    };
    std::string parsable;
    const std::vector<std::string> asWritten = numbersAsWritten(text, parsable);
    // The string that stands for one of them, as the reader gives it.
    auto writtenNumber = [&asWritten](const J& v) -> const std::string* {
        if (asWritten.empty() || !v.is_string()) return nullptr;
        const std::string& s = v.template get_ref<const std::string&>();
        if (s.size() < 3 || s[0] != '\0' || s[1] != '#') return nullptr;
        size_t k = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9' || k > asWritten.size()) return nullptr;
            k = 10 * k + static_cast<size_t>(s[i] - '0');
        }
        return k < asWritten.size() ? &asWritten[k] : nullptr;
    };
    using Event = typename J::parse_event_t;
    J doc = J::parse(asWritten.empty() ? text : parsable, [&](int depth, Event event, J& parsed) {
        // The parser reports no end of a value it discards (another family's
        // section): the depth it gives closes what that left open.
        if (event != Event::object_end && event != Event::array_end)
            while (open.size() > static_cast<size_t>(depth)) open.pop_back();
        const bool checked = !foreign || open.size() <= 1;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                take();
                open.push_back(Frame{event == Event::object_start, {}, {}, 0});
                if (checked && open.size() > static_cast<size_t>(kMaxNesting))
                    fail(path(), "nested deeper than " + std::to_string(kMaxNesting) + " levels");
                break;
            case Event::object_end:
            case Event::array_end:
                if (!open.empty()) open.pop_back();
                break;
            case Event::key: {
                Frame& f = open.back();
                f.key = parsed.template get<std::string>();
                if (checked && !f.keys.insert(f.key).second) {
                    const std::string p = path();
                    fail((p.empty() ? "" : p + ".") + f.key, "given twice");
                }
                if (open.size() == 1 && family) {
                    foreign = !ownSection(*family, f.key);
                    return !foreign;  // kept as text below, never parsed
                }
                break;
            }
            case Event::value:
                take();
                if (const std::string* n = writtenNumber(parsed))
                    parsed = J::binary(typename J::binary_t::container_type(n->begin(), n->end()),
                                       kNumberAsWritten);
                break;
        }
        return true;
    });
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
    detail::ValueWriter<J> writer(out);
    detail::writeValue(out, writer, doc, 0);
    out += '\n';
    return out;
}

}  // namespace emucommon

// The reader of a scenario's text: builds the document from the JSON
// parser's events, one at a time, and checks what it reads as it goes (keys
// given twice, nesting), so that nothing is looked at again: its cost grows
// with the text, however long a list or deep another family's section.
#pragma once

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

// Whether a top-level section is the family's to read.
bool ownSection(Family family, const std::string& key);

namespace detail {

// Receives the events of J::sax_parse. With `family`, the value of each
// top-level key that is not the family's own is passed over: left out of
// the document and checked for nothing (the parser still checks that it is
// JSON). `asWritten`: the numbers the text stands for by "\u0000#k" strings
// (numbersAsWritten), each kept as written.
template <class J>
class ScenarioReader {
  public:
    using number_integer_t = typename J::number_integer_t;
    using number_unsigned_t = typename J::number_unsigned_t;
    using number_float_t = typename J::number_float_t;
    using string_t = typename J::string_t;
    using binary_t = typename J::binary_t;

    ScenarioReader(std::optional<Family> family, const std::vector<std::string>& asWritten)
        : family_(family), asWritten_(asWritten) {}

    J take() { return std::move(doc_); }

    bool null() { return value(J(nullptr)); }
    bool boolean(bool v) { return value(J(v)); }
    bool number_integer(number_integer_t v) { return value(J(v)); }
    bool number_unsigned(number_unsigned_t v) { return value(J(v)); }
    bool number_float(number_float_t v, const string_t&) { return value(J(v)); }
    bool binary(binary_t& v) { return value(J(std::move(v))); }
    bool string(string_t& v) {
        if (passing_ == 0 && !passNext_) {
            if (const std::string* n = writtenNumber(v))
                return value(J::binary(typename binary_t::container_type(n->begin(), n->end()),
                                       kNumberAsWritten));
        }
        return value(J(std::move(v)));
    }

    bool start_object(std::size_t) { return start(J::object(), true); }
    bool start_array(std::size_t) { return start(J::array(), false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }

    bool key(string_t& k) {
        if (passing_ > 0) return true;
        Frame& f = open_.back();
        f.key = k;
        if (!f.keys.insert(f.key).second) {
            const std::string p = path();
            fail((p.empty() ? "" : p + ".") + f.key, "given twice");
        }
        if (open_.size() == 1 && family_ && !ownSection(*family_, f.key)) {
            passNext_ = true;  // kept as text by the caller, never read here
            return true;
        }
        slot_ = &(*f.value)[f.key];
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

  private:
    // An object or array being read, outermost first: its value in the
    // document, the keys it has had and the last one, and the place the
    // next value takes in an array.
    struct Frame {
        J* value;
        bool object;
        std::set<std::string> keys;
        std::string key;
        size_t next = 0;
    };

    // Puts `v` where the next value goes; the place it took.
    J* place(J&& v) {
        if (open_.empty()) {
            doc_ = std::move(v);
            return &doc_;
        }
        Frame& f = open_.back();
        if (f.object) {
            *slot_ = std::move(v);
            return slot_;
        }
        ++f.next;
        f.value->push_back(std::move(v));
        return &f.value->back();
    }

    bool value(J&& v) {
        if (passing_ == 0 && !std::exchange(passNext_, false)) place(std::move(v));
        return true;
    }

    bool start(J&& empty, bool object) {
        if (passing_ > 0 || std::exchange(passNext_, false)) {
            ++passing_;
            return true;
        }
        J* at = place(std::move(empty));
        open_.push_back(Frame{at, object, {}, {}, 0});
        if (open_.size() > static_cast<size_t>(kMaxNesting))
            fail(path(), "nested deeper than " + std::to_string(kMaxNesting) + " levels");
        return true;
    }

    bool end() {
        if (passing_ > 0)
            --passing_;
        else
            open_.pop_back();
        return true;
    }

    // The path of the value being read, as the fields' checks name it.
    std::string path() const {
        std::string p;
        for (size_t i = 0; i + 1 < open_.size(); ++i) {
            if (open_[i].object)
                p += (p.empty() ? "" : ".") + open_[i].key;
            else
                p += "[" + std::to_string(open_[i].next - 1) + "]";
        }
        return p;
    }

    // The number a "\u0000#k" string stands for, or none.
    const std::string* writtenNumber(const std::string& s) const {
        if (asWritten_.empty() || s.size() < 3 || s[0] != '\0' || s[1] != '#') return nullptr;
        size_t k = 0;
        for (size_t i = 2; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9' || k > asWritten_.size()) return nullptr;
            k = 10 * k + static_cast<size_t>(s[i] - '0');
        }
        return k < asWritten_.size() ? &asWritten_[k] : nullptr;
    }

    std::optional<Family> family_;
    const std::vector<std::string>& asWritten_;
    J doc_;
    std::vector<Frame> open_;
    J* slot_ = nullptr;      // the member the next value of an object goes to
    bool passNext_ = false;  // the next value is another family's section
    size_t passing_ = 0;     // open objects and arrays of a section passed over
};

}  // namespace detail
}  // namespace emucommon

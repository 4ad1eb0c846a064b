// The common parameter operations and the boolean, string and bounded
// number parameters.

#include <cstring>

#include "ubocli/cli/params.h"

namespace ubo {
namespace {

// Returned by GetValueText while the set flag is clear; FormatValue is not called then, so
// valueText_ keeps whatever it last held.
constexpr const char* kNoValueText = "*** NO VALUE SPECIFIED ***";

// Tried in this order; the first that matches by prefix wins.
constexpr const char* kTrueWords[] = {"true", "yes", "on", "1"};
constexpr const char* kFalseWords[] = {"false", "no", "off", "0"};

// The characters at `pos` up to the next value delimiter, but at most as
// many as the keyword has, equal the keyword's first characters (ignoring
// case), and there is at least one. Answers how many matched, or 0.
int MatchBoolWord(const char* s, int pos, const char* word) {
    const int limit = static_cast<int>(std::strlen(word));
    int n = 0;
    // Stops at the keyword's length even when the word goes on, so "yesterday" matches "yes" with
    // 3 and leaves "terday" at the new position for the caller.
    while (n < limit && !IsValueDelimiter(s[pos + n])) {
        if (FoldCase(s[pos + n]) != word[n]) return 0;
        ++n;
    }
    return n;
}

}  // namespace

// Any earlier value, including one from SetValue, is marked unset when a new parse fails, and
// `pos` goes back to `start` even if Parse moved it before failing.
bool CParamBase::ParseAt(const CCliString& line, int& pos) {
    const int start = pos;
    set_ = Parse(line, pos) ? 1 : 0;
    if (set_ == 0) pos = start;
    return set_ != 0;
}

// Formats again on every call, so the text follows any SetValue made since the last call.
const char* CParamBase::GetValueText() {
    if (set_ == 0) return kNoValueText;
    FormatValue();
    return valueText_.CStr();
}

// The true words are tried before the false ones, so "o" reads as on and gives 1, while "of" fails
// against "on" at its second letter and then matches "off", giving 0.
bool CParamBool::Parse(const CCliString& line, int& pos) {
    const char* s = line.CStr();
    for (const char* w : kTrueWords) {
        if (int n = MatchBoolWord(s, pos, w)) {
            value_ = 1;
            pos += n;
            return true;
        }
    }
    for (const char* w : kFalseWords) {
        if (int n = MatchBoolWord(s, pos, w)) {
            value_ = 0;
            pos += n;
            return true;
        }
    }
    return false;
}

void CParamBool::FormatValue() {
    valueText_.Assign(value_ ? "TRUE" : "FALSE");
}

std::unique_ptr<CParamBase> CParamBool::Clone() const {
    return std::make_unique<CParamBool>(*this);
}

// A quoted text may hold any character, and a doubled quote stands for one, so 'it''s' gives it's;
// text that ends before the closing quote fails. A bare word ends at a text delimiter, so "a-b:c"
// stays one word, but a quote inside it fails.
bool CParamString::Parse(const CCliString& line, int& pos) {
    const char* s = line.CStr();
    value_.Assign("");
    int p = pos;
    char quote = 0;
    if (s[p] == '"' || s[p] == '\'') quote = s[p++];
    for (;;) {
        const char c = s[p];
        if (quote != 0) {
            if (c == '\0') return false;
            if (c == quote) {
                if (s[p + 1] != quote) {
                    ++p;
                    break;
                }
                ++p;  // a doubled quote stands for one
            }
        } else {
            if (c == '"' || c == '\'') return false;
            if (IsTextDelimiter(c)) break;
        }
        value_.AppendChar(c);
        ++p;
    }
    // An empty value fails, so "" and '' are no value.
    if (value_.Length() == 0) return false;
    pos = p;
    return true;
}

void CParamString::FormatValue() {
    valueText_.Assign("\"");
    valueText_.Append(value_.CStr());
    valueText_.Append("\"");
}

std::unique_ptr<CParamBase> CParamString::Clone() const {
    return std::make_unique<CParamString>(*this);
}

// The range is checked on the full 64-bit value before it is cut to 32 bits. The position may
// already have moved when the check fails, and ParseAt puts it back.
bool CParamLimited::Parse(const CCliString& line, int& pos) {
    int64_t v = 0;
    if (!CParamInt::ParseExpression(line.CStr(), pos, v) || v > limit_ || v < low_) return false;
    number_ = static_cast<uint32_t>(v);
    return true;
}

void CParamLimited::FormatValue() {
    // The signed cast shows a component's stored 0xFFFFFFFF as -1, the number that was typed.
    valueText_.Format("%d", static_cast<int32_t>(number_));
}

std::unique_ptr<CParamBase> CParamEnclosure::Clone() const {
    return std::make_unique<CParamEnclosure>(*this);
}

std::unique_ptr<CParamBase> CParamComponent::Clone() const {
    return std::make_unique<CParamComponent>(*this);
}

bool CParamContainer::Parse(const CCliString& line, int& pos) {
    int64_t v = 0;
    // A negative number names no container: -1 would come in as
    // 0xFFFFFFFF, the number that stands for "no container".
    if (!CParamInt::ParseExpression(line.CStr(), pos, v) || v > limit_ || v < 0) return false;
    // The range check above already held the value to 0 through limit_, so it fits in 32 bits
    // unchanged.
    value_.number = static_cast<uint32_t>(v);
    return true;
}

void CParamContainer::FormatValue() {
    // adapterGiven_ is set only through SetPartner, and partnerNumber_ is shown only in that case.
    if (adapterGiven_ != 0)
        valueText_.Format("(ADAPTER=%d,CONTAINER=%d)", static_cast<int32_t>(partnerNumber_),
                          static_cast<int32_t>(value_.number));
    else
        valueText_.Format("%d", static_cast<int32_t>(value_.number));
}

std::unique_ptr<CParamBase> CParamContainer::Clone() const {
    return std::make_unique<CParamContainer>(*this);
}

// Each call gives a new, unset object; kParamNone and any value outside the listed types give
// null.
std::unique_ptr<CParamBase> MakeParam(ParamType type) {
    switch (type) {
        case kParamBool:
            return std::make_unique<CParamBool>();
        case kParamInt:
            return std::make_unique<CParamInt>();
        case kParamString:
            return std::make_unique<CParamString>();
        case kParamScsiDevice:
            return std::make_unique<CParamScsiDevice>();
        case kParamFreeSpace:
            return std::make_unique<CParamFreeSpace>();
        case kParamContainer:
            return std::make_unique<CParamContainer>();
        case kParamEnclosure:
            return std::make_unique<CParamEnclosure>();
        case kParamComponent:
            return std::make_unique<CParamComponent>();
        default:
            return nullptr;
    }
}

}  // namespace ubo

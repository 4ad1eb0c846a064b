/*
 * Holds the parsed values of one command line. CParamValue owns a clone of one typed parameter, so
 * copies never share an object, and an empty source makes an empty value. CParamList keeps its
 * switches and positional values behind unique_ptr in vectors, so the pointers that AddSwitch,
 * AddParam and the getters return stay valid while more entries are appended, up to Clear. Each
 * parse makes a parameter of the type with MakeParam, lets it parse itself, and stores a clone of
 * it.
 */
#include "ubocli/cli/param_list.h"

namespace ubo {
namespace {

// An unknown type gives an empty value (kind kParamNone) instead of failing.
CParamValue ValueOf(ParamType type) {
    std::unique_ptr<CParamBase> p = MakeParam(type);
    return p ? CParamValue(*p) : CParamValue();
}

}  // namespace

CParamValue::CParamValue(const CParamValue* other) {
    if (other != nullptr) *this = *other;
}

CParamValue::CParamValue(const CParamBase& param) {
    Set(param);
}

CParamValue::CParamValue(const CParamValue& other) {
    *this = other;
}

// An empty source clears this value, so Kind reports kParamNone again.
CParamValue& CParamValue::operator=(const CParamValue& other) {
    if (this == &other) return *this;
    if (other.object_) {
        object_ = other.object_->Clone();
        kind_ = other.kind_;
    } else {
        Clear();
    }
    return *this;
}

void CParamValue::Clear() {
    object_.reset();
    kind_ = kParamNone;
}

void CParamValue::Set(const CParamBase& param) {
    object_ = param.Clone();
    kind_ = param.Type();
}

CParamValue* CParamList::AddSwitch(const CParamValue& value, const char* name) {
    switches_.push_back(std::make_unique<Switch>(Switch{CCliString(name), value}));
    return &switches_.back()->value;
}

CParamValue* CParamList::AddParam(const CParamValue& value) {
    params_.push_back(std::make_unique<CParamValue>(value));
    return params_.back().get();
}

bool CParamList::HasSwitch(const char* name) const {
    return GetSwitch(name) != nullptr;
}

// The first match wins. AddSwitch itself does not check for duplicates; only ParseSwitch refuses
// them.
CParamValue* CParamList::GetSwitch(const char* name) const {
    for (const auto& s : switches_)
        if (s->name.Equals(name)) return &s->value;
    return nullptr;
}

// An index out of range, including a negative one, gives null rather than failing.
CParamValue* CParamList::GetParam(int i) const {
    if (i < 0 || i >= GetParamCount()) return nullptr;
    return params_[static_cast<size_t>(i)].get();
}

bool CParamList::ParseParam(const CCliString& line, int& pos, ParamType type,
                            CCliString* canonical) {
    std::unique_ptr<CParamBase> p = MakeParam(type);
    if (!p || !p->ParseAt(line, pos)) return false;
    if (canonical != nullptr) canonical->Assign(p->GetValueText());
    AddParam(CParamValue(*p));
    return true;
}

bool CParamList::ParseSwitch(const CCliString& line, int& pos, ParamType type, const char* name,
                             CCliString* canonical) {
    if (HasSwitch(name)) return false;
    std::unique_ptr<CParamBase> p = MakeParam(type);
    if (!p || !p->ParseAt(line, pos)) return false;
    if (canonical != nullptr) canonical->Assign(p->GetValueText());
    AddSwitch(CParamValue(*p), name);
    return true;
}

void CParamList::AddDefaultSwitch(ParamType type, const char* name) {
    if (!HasSwitch(name)) AddSwitch(ValueOf(type), name);
}

// Always appends, so positional defaults must be added in the order of the parameter spec.
void CParamList::AddDefaultParam(ParamType type) {
    AddParam(ValueOf(type));
}

void CParamList::Clear() {
    switches_.clear();
    params_.clear();
}

}  // namespace ubo

// The values of one command line: CParamValue owns one typed parameter (or
// nothing), CParamList holds the switches under their full names and the
// positional values in the order of the row's parameter spec.
#pragma once

#include <memory>
#include <vector>

#include "ubocli/cli/params.h"

namespace ubo {

class CParamValue {
  public:
    CParamValue() = default;
    // A null pointer gives an empty value.
    explicit CParamValue(const CParamValue* other);
    explicit CParamValue(const CParamBase& param);
    CParamValue(const CParamValue& other);
    CParamValue& operator=(const CParamValue& other);
    ~CParamValue() = default;

    ParamType Kind() const { return kind_; }
    void Clear();
    void Set(const CParamBase& param);

    // The held object when it is of the getter's class; otherwise the
    // content is replaced by a new unset object of that class. Never null.
    CParamBool& GetBool() { return Get<CParamBool>(kParamBool); }
    CParamInt& GetInt() { return Get<CParamInt>(kParamInt); }
    CParamString& GetString() { return Get<CParamString>(kParamString); }
    CParamScsiDevice& GetScsiDevice() { return Get<CParamScsiDevice>(kParamScsiDevice); }
    CParamFreeSpace& GetFreeSpace() { return Get<CParamFreeSpace>(kParamFreeSpace); }
    CParamContainer& GetContainer() { return Get<CParamContainer>(kParamContainer); }
    CParamEnclosure& GetEnclosure() { return Get<CParamEnclosure>(kParamEnclosure); }
    CParamComponent& GetComponent() { return Get<CParamComponent>(kParamComponent); }

    // The held object, or null for an empty value.
    CParamBase* Object() const { return object_.get(); }

  private:
    template <typename T>
    T& Get(ParamType kind) {
        if (kind_ != kind) Set(T());
        return static_cast<T&>(*object_);
    }

    ParamType kind_ = kParamNone;
    std::unique_ptr<CParamBase> object_;
};

class CParamList {
  public:
    CParamValue* AddSwitch(const CParamValue& value, const char* name);
    CParamValue* AddParam(const CParamValue& value);
    // Exact, case-sensitive comparison with the stored full names.
    bool HasSwitch(const char* name) const;
    CParamValue* GetSwitch(const char* name) const;
    CParamValue* GetParam(int i) const;
    int GetParamCount() const { return static_cast<int>(params_.size()); }
    int GetSwitchCount() const { return static_cast<int>(switches_.size()); }

    // Parses a value of `type` at `pos` and appends it; its canonical text
    // goes to `canonical` when given. False (nothing appended) when the text
    // does not parse or the type is none of the eight.
    bool ParseParam(const CCliString& line, int& pos, ParamType type, CCliString* canonical);
    // The same for a switch; also false when the switch is already present.
    bool ParseSwitch(const CCliString& line, int& pos, ParamType type, const char* name,
                     CCliString* canonical);
    // An unset value of the type under the name, unless the name is present.
    void AddDefaultSwitch(ParamType type, const char* name);
    void AddDefaultParam(ParamType type);
    void Clear();

  private:
    struct Switch {
        CCliString name;
        CParamValue value;
    };
    std::vector<std::unique_ptr<Switch>> switches_;
    std::vector<std::unique_ptr<CParamValue>> params_;
};

}  // namespace ubo

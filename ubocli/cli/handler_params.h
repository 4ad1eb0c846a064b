// Reading a handler's values from the line's parameter list: a value the
// line did not give reads as absent, whatever the list holds for it.
#pragma once

#include "ubocli/cli/param_list.h"

namespace ubo {

// The switch's value when the line gave it, else null.
inline CParamValue* GivenSwitch(CParamList& params, const char* name) {
    CParamValue* value = params.GetSwitch(name);
    if (value == nullptr || value->Object() == nullptr || !value->Object()->IsSet()) return nullptr;
    return value;
}

// The positional value `i` when the line gave it, else null.
inline CParamValue* GivenParam(CParamList& params, int i) {
    if (i >= params.GetParamCount()) return nullptr;
    CParamValue* value = params.GetParam(i);
    if (value == nullptr || value->Object() == nullptr || !value->Object()->IsSet()) return nullptr;
    return value;
}

// A boolean switch: absent counts as FALSE.
inline bool SwitchIsTrue(CParamList& params, const char* name) {
    CParamValue* value = GivenSwitch(params, name);
    return value != nullptr && value->Kind() == kParamBool && value->GetBool().GetValue() != 0;
}

// A boolean switch given as FALSE.
inline bool SwitchIsFalse(CParamList& params, const char* name) {
    CParamValue* value = GivenSwitch(params, name);
    return value != nullptr && value->Kind() == kParamBool && value->GetBool().GetValue() == 0;
}

}  // namespace ubo

/*
 * Splits an adapter name into its adapter, machine and third parts, using a state machine that
 * reads one character at a time. ParseAdapterName checks the length and upper-cases a copy of the
 * name. It then feeds each character to step, which appends to the Parts buffers within their
 * limits. The name is accepted only if the walk ends inside an adapter, machine or third part, and
 * only then are the parts copied out.
 */
#include "ubocli/api/core/adapter_name.h"

#include <string>

#include "ubocli/api/core/wide_string.h"

namespace ubo {

namespace {

// Example "\\M\U0" walks Start, OneBackslash, TwoBackslashes, Machine, AfterMachine, Adapter,
// Adapter. Once the walk reaches Error it stays there for every later character.
enum class St {
    Start,
    OneBackslash,
    TwoBackslashes,
    Machine,
    AfterMachine,
    Adapter,
    BackslashInAdapter,
    ThirdBegins,
    Third,
    AfterThird,
    BeforeMachine,
    Error,
};

bool blank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

struct Parts {
    std::wstring adapter, machine, third;
    // Limits count characters without the terminator. When add refuses a character, the walk turns
    // to Error.
    size_t adapterLimit, machineLimit, thirdLimit;

    // Appends to a part; false when it would grow past its limit.
    static bool add(std::wstring& part, size_t limit, wchar_t c) {
        if (part.size() >= limit) return false;
        part.push_back(c);
        return true;
    }
    bool toAdapter(wchar_t c) { return add(adapter, adapterLimit, c); }
    bool toMachine(wchar_t c) { return add(machine, machineLimit, c); }
    bool toThird(wchar_t c) { return add(third, thirdLimit, c); }
};

// One step of the grammar.
St step(St s, wchar_t c, bool first, Parts& p) {
    const bool bs = c == L'\\';
    auto go = [](bool appended, St next) { return appended ? next : St::Error; };
    switch (s) {
        case St::Start:
            if (blank(c)) return St::Start;
            if (bs) return St::OneBackslash;
            // Only the first character can open the adapter part directly from Start. A later
            // non-blank, non-backslash character met in Start is passed over.
            return first ? go(p.toAdapter(c), St::Adapter) : St::Start;
        case St::OneBackslash:
            return bs ? St::TwoBackslashes : go(p.toAdapter(c), St::Adapter);
        case St::TwoBackslashes:
            return bs ? St::ThirdBegins : go(p.toMachine(c), St::Machine);
        case St::Machine:
            return bs ? St::AfterMachine : go(p.toMachine(c), St::Machine);
        case St::AfterMachine:
            return bs ? St::Error : go(p.toAdapter(c), St::Adapter);
        case St::Adapter:
            // One backslash inside the adapter part is kept as an ordinary character. A second
            // backslash right after it sends the walk to Error.
            return bs ? go(p.toAdapter(c), St::BackslashInAdapter)
                      : go(p.toAdapter(c), St::Adapter);
        case St::BackslashInAdapter:
            return bs ? St::Error : go(p.toAdapter(c), St::Adapter);
        case St::ThirdBegins:
            return bs ? St::Error : go(p.toThird(c), St::Third);
        case St::Third:
            return bs ? St::AfterThird : go(p.toThird(c), St::Third);
        case St::AfterThird:
            // The third part must be followed by exactly two backslashes before the machine part,
            // as in "\\\D\\M\U0".
            return bs ? St::BeforeMachine : St::Error;
        case St::BeforeMachine:
            return bs ? St::Error : go(p.toMachine(c), St::Machine);
        case St::Error:
            break;
    }
    return St::Error;
}

// out must have room for the part's limit plus a terminator. A null buffer means the caller does
// not want that part.
void copyOut(const std::wstring& part, wchar_t* out) {
    if (out == nullptr) return;
    part.copy(out, part.size());
    out[part.size()] = 0;
}

}  // namespace

ORV_STATUS ParseAdapterName(const wchar_t* name, wchar_t* adapter, size_t adapterLimit,
                            wchar_t* machine, size_t machineLimit, wchar_t* third,
                            size_t thirdLimit) {
    if (name == nullptr) return ORV_STS_INVALID_ADAPTER_NAME;
    size_t length = WideStrLen(name);
    if (length > kAdapterNameMaxChars) return ORV_STS_ADAPTER_NAME_TOO_LONG;
    std::wstring copy(name, length);
    WideStrUpper(copy.data());
    Parts p{{}, {}, {}, adapterLimit, machineLimit, thirdLimit};
    St s = St::Start;
    for (size_t i = 0; i < copy.size(); ++i) s = step(s, copy[i], i == 0, p);
    // A walk that ends in Machine or Third is also accepted, so "\\M" succeeds with an empty
    // adapter part. A name that ends on a backslash is refused.
    if (s != St::Adapter && s != St::Machine && s != St::Third) return ORV_STS_INVALID_ADAPTER_NAME;
    copyOut(p.adapter, adapter);
    copyOut(p.machine, machine);
    copyOut(p.third, third);
    return ORV_STS_OK;
}

}  // namespace ubo

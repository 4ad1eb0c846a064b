// The line engine of ubocli: the input is what a user types, one command per
// line, matched against a small command tree of every parameter type whose
// handler reads back what it was given; every line is also read by each of
// the typed parameters on its own. Script lines ("@") are left out: they
// would read files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ubocli/cli/engine.h"
#include "ubocli/cli/interpreter.h"

namespace {

using namespace ubo;

int ReadBack(CTreskCmdCLI& /*cli*/, CParamList& params) {
    for (int i = 0; i < params.GetParamCount(); ++i)
        if (CParamBase* p = params.GetParam(i)->Object()) p->GetValueText();
    for (const char* name : {"/b", "/i", "/s", "/d", "/f", "/c"})
        if (CParamValue* v = params.GetSwitch(name))
            if (CParamBase* p = v->Object()) p->GetValueText();
    return 1;
}

constexpr SwitchRow kSwitchRows[] = {
    {"/b", "boolean", 0, 1010},        {"/i", "integer", 0, 1011},
    {"/s", "string", 0, 1013},         {"/d", "scsi_device", 0, 1012},
    {"/f", "free_space", 0, 1014},     {"/c", "container", 0, 1015},
    {"/bb", "boolean", 0x20000, 1010}, kSwitchEnd,
};
constexpr SwitchList kSwitches = MakeSwitchList(kSwitchRows);

constexpr CommandRow kGroupRows[] = {
    {"all", "!boolean !integer !string !scsi_device !free_space ?container", 1016, &ReadBack, 0,
     nullptr, &kSwitches, 0},
    {"many", "?enclosure ?fan ~free_space", 1017, &ReadBack, 0, nullptr, nullptr, 0},
    {"alone", "", 1018, &ReadBack, 0, nullptr, &kSwitches, 0},
    kCommandEnd,
};
constexpr CommandList kGroup = MakeCommandList(kGroupRows);

constexpr CommandRow kRootRows[] = {
    {"test", nullptr, 1019, nullptr, 0, &kGroup, nullptr, 0},
    {"tell", "~boolean", 1017, &ReadBack, 0, nullptr, nullptr, 0},
    {"hidden", "", 1017, &ReadBack, 0x20000, nullptr, nullptr, 0},
    kCommandEnd,
};
constexpr CommandList kRoot = MakeCommandList(kRootRows);

class QuietCli : public CTreskCmdCLI {
  public:
    int Output(const char* /*text*/) override { return 1; }
    int OutputNoPage(const char* /*text*/) override { return 1; }
    void OutputStatus(const char* /*text*/) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietCli* cli = [] {
        auto* c = new QuietCli;
        c->AddRootList(&kRoot);
        return c;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        for (char& c : line)
            if (c == '@') c = ' ';
        const CCliString cliLine(line.c_str());
        for (uint32_t t = kParamBool; t <= kParamComponent; ++t) {
            std::unique_ptr<CParamBase> p = MakeParam(static_cast<ParamType>(t));
            int pos = 0;
            if (p->ParseAt(cliLine, pos) && (pos < 0 || pos > cliLine.Length())) __builtin_trap();
            p->GetValueText();
        }
        cli->ExecuteLine(line.c_str());
        at = end + 1;
    }
    while (cli->GetContextList() != nullptr) cli->PopContext();
    return 0;
}

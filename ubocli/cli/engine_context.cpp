// The root lists, the stack of entered command groups and the prompt.

#include <cstdlib>
#include <cstring>

#include "ubocli/cli/interpreter.h"

namespace ubo {

void CTreskCmdCLI::AddRootList(const CommandList* list) {
    const CommandList** grown = static_cast<const CommandList**>(
        std::realloc(RootLists, (RootListCount + 1) * sizeof *RootLists));
    if (grown == nullptr) return;
    RootLists = grown;
    RootLists[RootListCount++] = list;
    RootListCapacity = RootListCount;
}

void CTreskCmdCLI::PushContext(const CommandList* list, const char* name) {
    // A full stack enters nothing, silently.
    if (ContextDepth >= ContextCapacity) return;
    ContextLists[ContextDepth] = list;
    ContextNames[ContextDepth]->Assign(name);
    ++ContextDepth;
    ContextPath.Assign(name);
}

void CTreskCmdCLI::PopContext() {
    if (ContextDepth == 0) return;
    --ContextDepth;
    ContextLists[ContextDepth] = nullptr;
    ContextNames[ContextDepth]->Assign("");
    ContextPath.Assign(ContextDepth == 0 ? "" : ContextNames[ContextDepth - 1]->CStr());
}

const CommandList* CTreskCmdCLI::GetContextList() const {
    return ContextDepth == 0 ? nullptr : ContextLists[ContextDepth - 1];
}

CCliString CTreskCmdCLI::GetContextName() const {
    return ContextDepth == 0 ? CCliString("") : CCliString(*ContextNames[ContextDepth - 1]);
}

void CTreskCmdCLI::SetPrompt(const char* prompt, const char* contextPromptFormat) {
    Prompt.Assign(prompt);
    ContextPromptFormat.Assign(contextPromptFormat);
}

void CTreskCmdCLI::BuildPrompt(CCliString& result) const {
    if (ContextDepth == 0) {
        result = Prompt;
        return;
    }
    // The format's "%s" stands for the context path; the format is taken as
    // a pattern, never handed to printf.
    const char* format = ContextPromptFormat.CStr();
    const char* slot = std::strstr(format, "%s");
    if (slot == nullptr) {
        result = ContextPromptFormat;
        return;
    }
    result.AssignN(format, static_cast<int>(slot - format));
    result.Append(ContextPath.CStr());
    result.Append(slot + 2);
}

}  // namespace ubo

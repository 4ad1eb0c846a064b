// The usage text of the command line and the banner at start.

#include <string>

#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/msg_catalog.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/process.h"

namespace ubo {
namespace {

constexpr uint32_t kOemBrannic = 3;  // the build's own edition
constexpr uint32_t kOemVintor = 4;

// Catalog messages of the usage text.
constexpr uint32_t kMsgUsageUbo = 1214;
constexpr uint32_t kMsgUsageOther = 1215;
constexpr uint32_t kMsgUsageDescription = 1216;
constexpr uint32_t kMsgUsageFirstOption = 1217;   // -d, -h, -k, -s: 1217 to 1220
constexpr uint32_t kMsgUsageDebugFirst = 1221;    // -l, -f, module: each after a blank line
constexpr uint32_t kMsgUsageModulesFirst = 1224;  // the -m lines: 1224 to 1243
constexpr uint32_t kMsgUsageModulesLast = 1243;
// Catalog messages of the banner.
constexpr uint32_t kMsgTitleBrannic = 1245;
constexpr uint32_t kMsgTitleVintor = 1246;
constexpr uint32_t kMsgTitleOther = 1247;
constexpr uint32_t kMsgNotice = 1248;

constexpr uint32_t kUsageBuffer = 256;
constexpr uint32_t kTitleBuffer = 255;
constexpr uint32_t kNoticeBuffer = 256;

uint32_t BuildOemCode() {
    ORV_GENERAL_INFO info{};
    OrvGetGeneralInformation(0, &info);
    return info.oemCode;
}

void PrintMessage(CTreskCmdCLI& cli, uint32_t id) {
    char text[kUsageBuffer];
    cli.Print("%s\n", GetCatalogText(text, sizeof text, id));
}

}  // namespace

void PrintUsage(CTreskCmdCLI& cli) {
    cli.Print("\n\n");
    PrintMessage(cli, BuildOemCode() == kOemBrannic ? kMsgUsageUbo : kMsgUsageOther);
    cli.Print("\n");
    PrintMessage(cli, kMsgUsageDescription);
    cli.Print("\n");
    for (uint32_t id = kMsgUsageFirstOption; id < kMsgUsageDebugFirst; ++id) PrintMessage(cli, id);
    for (uint32_t id = kMsgUsageDebugFirst; id < kMsgUsageModulesFirst; ++id) {
        cli.Print("\n");
        PrintMessage(cli, id);
    }
    for (uint32_t id = kMsgUsageModulesFirst; id <= kMsgUsageModulesLast; ++id)
        PrintMessage(cli, id);
    cli.Print("\n\n");
}

void PrintBanner(CTreskCmdCLI& cli) {
    const std::string rule(static_cast<size_t>(CliGetScreenWidth() + 1), '-');
    const uint32_t oem = BuildOemCode();
    const uint32_t titleId = oem == kOemBrannic  ? kMsgTitleBrannic
                             : oem == kOemVintor ? kMsgTitleVintor
                                                 : kMsgTitleOther;
    char title[kTitleBuffer];
    uint32_t titleSize = sizeof title - 1;  // room for the line feed
    const bool haveTitle = MsgGetText(title, titleSize, titleId) == kMsgOk;
    char notice[kNoticeBuffer];
    uint32_t noticeSize = sizeof notice;
    const bool haveNotice = MsgGetText(notice, noticeSize, kMsgNotice) == kMsgOk;
    cli.Print("%s\n", rule.c_str());
    if (haveTitle) cli.Print("%s\n", title);
    if (haveNotice) cli.Print("%s\n", notice);
    cli.Print("%s\n", rule.c_str());
    cli.Print("\n");
}

}  // namespace ubo

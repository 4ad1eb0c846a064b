// The controller summary with its drive table in pages: after every page the
// user presses Enter for the next one, or answers q, quit or exit to stop.
#include <iostream>
#include <limits>
#include <string>

#include "vk_cli/access/api/controller_info.h"
#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/objects/bbu.h"
#include "vk_cli/objects/controller.h"
#include "vk_cli/objects/port.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr const char* kVirtualPortHeader =
    "Port Status         Unit Size      Type  Phy  Encl-Slot    Model\n";
constexpr const char* kPortHeader =
    "Port   Status           Unit   Size        Blocks        Serial\n";
constexpr int kVirtualPortRule = 78;
constexpr int kPortRule = 63;
constexpr const char* kNextPagePrompt = "\n<CR> to continue, q to quit...";
constexpr size_t kAnswerSize = 255;  // at most 254 characters are read

// One answer line, lower-cased; the end of input reads as an empty line.
std::string readAnswer() {
    char line[kAnswerSize] = "";
    if (!std::cin.getline(line, sizeof line) && !std::cin.eof()) {
        // A longer line: the rest of it is not part of the answer.
        std::cin.clear();
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    std::string answer = line;
    Shell::lowerCaseWord(answer);
    return answer;
}

bool stopAnswer(const std::string& answer) {
    return answer == "q" || answer == "quit" || answer == "exit";
}

}  // namespace

void Controller::showSummaryPaged(int rowsPerPage) {
    showUnitTable();
    showDriveTablePaged(rowsPerPage);
    if (bbu) bbu->showTable();
}

void Controller::showDriveTablePaged(int rowsPerPage) {
    // Here the virtual-port header is the newest family's alone; the rows
    // choose their form as in the drive table.
    if (family > vk::kFamilyErraltSXBus)
        std::cout << "\n" << kVirtualPortHeader << std::string(kVirtualPortRule, '-') << std::endl;
    else
        std::cout << "\n" << kPortHeader << std::string(kPortRule, '-') << std::endl;
    int32_t count = 0;
    if (vk::api_get_controller_port_count(handle, &count) != 0) count = 0;
    // A page holds rows: a port without a row in the table takes no room.
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        auto it = ports.find("p" + std::to_string(i));
        if (it == ports.end() || !it->second->showRow(false)) continue;
        ++rows;
        // Every full page ends with the prompt, the last one too.
        if (rowsPerPage <= 0 || rows % rowsPerPage != 0) continue;
        std::cout << kNextPagePrompt << std::endl;
        if (stopAnswer(readAnswer())) return;
    }
}

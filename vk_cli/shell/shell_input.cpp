// The command readers: the interactive loop and the command file, and the
// two text transformations every line goes through before it runs.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "vk_cli/access/os/driver_manager.h"
#include "vk_cli/access/os/os_seam.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/shell.h"

namespace {

constexpr int kNotRoot = 1;  // "Only root/administrator can run this program."

bool endsInput(const std::string& line) {
    return line == "quit" || line == "exit" || line == "q";
}

// The longest command line taken, far above any real command; a longer one
// (a file without line ends, a stream of zeros) is refused, not stored.
constexpr size_t kLongestLine = 4096;
constexpr const char* kLineTooLong =
    "Command line too long: at most 4096 characters are accepted; nothing of it was run.";

// Reads one line into `line`, holding no more than the bound: a longer one
// is dropped and the result is false, the stream standing inside the line.
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    while (in.get(c)) {
        if (c == '\n') return true;
        if (line.size() == kLongestLine) {
            line.clear();
            return false;
        }
        line.push_back(c);
    }
    return true;
}

}  // namespace

bool hostArchitectureAccepted(std::string machine, const char* buildArch) {
    if (!machine.empty()) machine[0] = 'x';
    return vk::os_platform_accepts(machine.c_str(), buildArch);
}

bool Shell::requireRoot() {
    if (vk::sys::os().getuid() != 0) throw VK_Exception(kNotRoot);
    return true;
}

void Shell::normalizeCommandLine(std::string& line) {
    std::string spaced;
    for (char c : line) {
        if (c == '=')
            spaced += " = ";
        else
            spaced += c;
    }
    std::istringstream words(spaced);
    std::string built;
    std::string word;
    while (words >> word) {
        if (word == "=") {
            built += "=";
            if (words >> word) built += word;
            built += " ";
        } else {
            built += " " + word;
        }
    }
    const size_t first = built.find_first_not_of(" \t");
    if (first == std::string::npos) {
        line.clear();
        return;
    }
    line = built.substr(first, built.find_last_not_of(" \t") - first + 1);
}

std::string Shell::prepareWords(const std::string& line) {
    std::istringstream words(line);
    std::string prepared;
    std::string typed;
    while (words >> typed) {
        std::string word = typed;
        lowerCaseWord(word);
        if (word.find("name=") != std::string::npos)
            prepared += "name=" + typed.substr(typed.find('=') + 1) + " ";
        else
            prepared += word + " ";
    }
    normalizeCommandLine(prepared);
    return prepared;
}

int Shell::runInteractive() {
    int more = 1;
    do {
        std::cout << std::flush << getPrompt() << std::flush;
        try {
            // The whole line up to the bound: a long line neither ends the
            // session nor leaves a rest to run as the next command.
            std::string line;
            if (!readLine(std::cin, line)) {
                // The rest of the line goes too; the session reads on after it.
                std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
                throw VK_Exception(kLineTooLong);
            }
            normalizeCommandLine(line);
            line = prepareWords(line);
            if (endsInput(line)) break;
            if (line.empty()) continue;
            std::stringstream command(line);
            more = runCommand(command);
        } catch (VK_Exception& e) {
            std::cerr << e.getMessage() << std::endl;
        }
    } while (std::cin.good() && more != 0);
    return 0;
}

int Shell::runCommandFile(const char* fileName) {
    std::ifstream file(fileName);
    // A directory opens as a stream that reads nothing: it is no command
    // file either.
    std::error_code ec;
    if (!file.is_open() || std::filesystem::is_directory(fileName, ec))
        throw VK_Exception("Failed to open input command file");
    int more = 1;
    while (file.good() && more != 0) {
        std::string line;
        if (!readLine(file, line)) throw VK_Exception(kLineTooLong);
        normalizeCommandLine(line);
        std::cout << getPrompt() << line << std::endl;
        std::stringstream command(line);
        more = runCommand(command);
    }
    return 0;
}

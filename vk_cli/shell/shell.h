// The command interpreter object: the user's environment choices, the host
// name and focus, the Help pages, and the small output services (table cells,
// capacity and old-style unit texts, the yes/no dialogue) that the command
// objects share.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/object.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/help.h"

class ControllerMgr;

class Shell : public Object {
  public:
    // Room the text services need in their output buffers.
    static constexpr int kCapacityTextSize = 32;
    static constexpr int kLegacyUnitTypeTextSize = 64;
    static constexpr int kLegacyUnitStatusTextSize = 32;

    // Reads the environment, creates the Help pages and the management log,
    // reads the host name and sets the focus to "//" + the short host name.
    Shell();
    ~Shell() override;

    // The root object: the verbs of a path that names only the host.
    int execute(std::istream& args) override;

    // Throws code 1 unless the real user is root.
    static bool requireRoot();

    // Command input (shell_input.cpp).
    static void normalizeCommandLine(std::string& line);
    // Lower-cases every word but the value of a name= word, then normalises.
    static std::string prepareWords(const std::string& line);
    int runInteractive();
    int runCommandFile(const char* fileName);

    // One prepared line: 0 when it ends the input loop, else 1
    // (shell_dispatch.cpp).
    int runCommand(std::stringstream& line);
    int showCommand(std::istream& rest);
    int flushCommand(std::istream& rest);
    int updateCommand(std::istream& rest);
    int commitCommand(std::istream& rest);
    int rescanCommand(std::istream& rest);
    int infoCommand(std::istream& rest);
    int maintCommand(std::istream& rest);

    // Object paths and focus (shell_paths.cpp).
    Object* resolvePath(ControllerMgr& mgr, const std::string& path);
    void applyFocus(std::string& line) const;
    int focusCommand(std::istream& args);

    bool isNewStyle() const { return newOutputStyle; }
    bool isNewInputStyle() const { return newInputStyle; }
    bool isInteractive() const { return interactive; }
    void setInteractive(bool on) { interactive = on; }
    bool isLogEnabled() const { return logEnabled; }
    Help* getHelp() { return help.get(); }

    void readHostName();
    // The host name; the short form stops before the first ".".
    std::string getHostName(bool shortForm) const;
    std::string getFocus() const { return focus; }
    std::string getPrompt() const { return focus + "> "; }

    // Table cells: the text cut to width - 1 characters and a blank when it
    // is too long, else padded with blanks to width.
    static std::string padText(const char* text, int width);
    static std::string padString(const std::string& text, int width);
    // Number cells: the digits padded to width; never cut.
    static std::string padInt(int value, int width);
    static std::string padUnsigned(unsigned value, int width);
    static std::string padUInt64(uint64_t value, int width);

    // "%d.%02d MB|GB|TB" of a count of 512-byte blocks; -1 for a null buffer.
    static int formatCapacity(uint64_t blocks, char* out);
    static int getLegacyUnitTypeText(unsigned type, char* out);
    static int getLegacyUnitStatusText(unsigned status, char* out);

    // Shows the warning and asks until the answer is y, yes, n or no; an
    // empty answer or the end of input means no.
    bool confirm(std::stringstream& warning);
    bool askYesNo(const std::string& warning);

    // Lower-cases a command word; a word that begins with "fw" keeps the case
    // of everything after those two letters (a firmware file name).
    static void lowerCaseWord(std::string& word);
    static void replaceWithBlanks(std::string& text, char c);

  private:
    std::string hostName;
    ControllerMgr* registry = nullptr;
    std::string focus;
    bool interactive = false;
    bool newOutputStyle = true;
    bool newInputStyle = true;
    bool logEnabled = true;
    std::string logPath;
    std::unique_ptr<Help> help;
};

// The one Shell of the process, set by main.
extern Shell* g_shell;

// The status of command lines (shell_status.cpp). While one stands, a line
// runs; its end decides whether the line failed: a failure of its own work
// did, and so did one about an object its output covers. A line may end in
// an error instead; that error is decided where it lands (main ends with
// status 1, the interactive loop prints it and goes on), and every other
// failure the line noted is decided as at a normal end. The failure of an
// object that could not be built, when the line ends in it, is that error.
class LineStatus {
  public:
    LineStatus();
    ~LineStatus();
    LineStatus(const LineStatus&) = delete;
    LineStatus& operator=(const LineStatus&) = delete;

    // The line ends in this error.
    void endsIn(const VK_Exception& error);

  private:
    std::string endingFailure;
};
// The decision itself: what the line noted, less the failures about
// endingFailure (the object whose failure the line ended in, if any); and
// whether a covered path (failure_ledger.h) takes in an object.
bool commandFailed(const failures::Record& record, const std::string& endingFailure = "");
bool pathCovers(const std::string& covered, const std::string& object);
// Whether a line of this process failed.
bool anyCommandFailed();

// Whether a build for buildArch runs on a kernel of this machine name: a
// 32-bit build refuses a 64-bit kernel; the first letter of the machine
// name is not compared (i386, x86 alike).
bool hostArchitectureAccepted(std::string machine, const char* buildArch);

// "/var/log/vk_mgmt.log".
std::string getManagementLogPath();
// "Linux " and the kernel release.
std::string getOsVersion();

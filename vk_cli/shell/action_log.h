// The management log: one text line per logged controller operation,
// appended to a file that is opened and closed for every line.
//   "<ctime text> <name> [<operation text>]"
#pragma once

#include <string>

#include "vk_cli/access/api/handles.h"

class ActionLog {
  public:
    // Room the text helpers need in their output buffers.
    static constexpr int kRaidTypeTextSize = 12;
    static constexpr int kStripeTextSize = 24;
    static constexpr int kDriveListTextSize = 512;

    ActionLog(const std::string& name, const std::string& path, bool enabled);
    ~ActionLog();

    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    const std::string& getPath() const { return path; }

    // Appends one line whatever the switch says: 0 written, 1 failed (the
    // reason is on standard error). The text is never read as a format.
    int append(const char* text);

    // The common end of a logged operation: appends the text when the log is
    // on and ignores a failure to write it.
    void log(const std::string& operationText);
    // The same with a printf-style format, built only when the log is on.
    void logf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // "Success" for a zero library result, "Failed" otherwise.
    static const char* resultText(int result);
    static const char* yesNo(bool flag);

    // RAID type text of a library unit type code; 1 (nothing written) when
    // out is null, else 0.
    static int raidTypeText(int type, char* out);
    // Stripe size in KB for the striped types, or "n/a"; always 0.
    static int stripeText(int type, int stripeCode, char* out);
    // The drive numbers of the list's handles, in list order, separated by
    // single blanks; always 0.
    static int driveListText(const vk::ApiHandleList128& drives, char* out);

  private:
    std::string name;
    std::string path;
    bool enabled;
};

// The one management log of the process, made by the Shell.
extern ActionLog* g_actionLog;

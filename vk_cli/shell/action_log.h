// The management log: one text line per logged controller operation,
// appended to a file that is opened and closed for every line.
//   "<ctime text> <name> [<operation text>]"
#pragma once

#include <cstdint>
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

    // Logged operations: each makes its one library call, then (log on) a
    // line naming the operation, its arguments and its outcome, and returns
    // the call's result unchanged.

    // Controller.
    int setVerifyMode(vk::ApiHandle c, uint8_t mode);
    int setRebuildMode(vk::ApiHandle c, uint8_t mode);
    int setLunSize(vk::ApiHandle c, uint64_t size);
    int setSpinupsAllowed(vk::ApiHandle c, int count);
    int setStaggerTime(vk::ApiHandle c, int seconds);
    int disableBbu(vk::ApiHandle c);
    int enableBbu(vk::ApiHandle c);
    int startBbuTest(vk::ApiHandle c);
    int setSelftestFlags(vk::ApiHandle c, uint16_t* flags);
    int setSelftestTask(vk::ApiHandle c, int slot, int start);
    int setVerifyTask(vk::ApiHandle c, int slot, int start, int duration);
    int setRebuildTask(vk::ApiHandle c, int slot, int start, int duration);
    int disableVerifySchedule(vk::ApiHandle c);
    int enableVerifySchedule(vk::ApiHandle c);
    int disableRebuildSchedule(vk::ApiHandle c);
    int enableRebuildSchedule(vk::ApiHandle c);
    int disableMultiLunPolicy(vk::ApiHandle c);
    int enableMultiLunPolicy(vk::ApiHandle c);
    int setAutoRebuild(vk::ApiHandle c, uint8_t policy);
    int setVerifyRate(vk::ApiHandle c, int* rate);
    int setRebuildRate(vk::ApiHandle c, int* rate);
    int getControllerLog(vk::ApiHandle c, char* buffer);
    int getControllerDiagLog(vk::ApiHandle c, char* buffer);

    // Unit.
    int setUnitName(vk::ApiHandle u, const char* name);
    int disableUnitQueuing(vk::ApiHandle u);
    int enableUnitQueuing(vk::ApiHandle u);

    // Unit policies and tasks (action_log_units.cpp).
    int disableReadCache(vk::ApiHandle u);
    int enableBasicReadCache(vk::ApiHandle u);
    int enableIntelligentReadCache(vk::ApiHandle u);
    int disableWriteCache(vk::ApiHandle u);
    int enableWriteCache(vk::ApiHandle u);
    int haltOnEccErrors(vk::ApiHandle u);
    int continueOnEccErrors(vk::ApiHandle u);
    int disableAutoVerify(vk::ApiHandle u);
    int enableAutoVerify(vk::ApiHandle u);
    int flushWriteCache(vk::ApiHandle u);
    int verifyUnit(vk::ApiHandle u);
    // Library values: 0 disable, 1 rebuild, 3 all.
    int setTavrel(vk::ApiHandle u, uint8_t value);
    // 0 protection, 1 balance, 2 performance.
    int setPellumMode(vk::ApiHandle u, uint8_t mode);
    int exportUnit(vk::ApiHandle u, bool makeOsAware);
    int removeUnit(vk::ApiHandle u, bool makeOsAware);
    int deleteUnit(vk::ApiHandle u, bool makeOsAware);
    int splitMirror(vk::ApiHandle u, bool makeOsAware, vk::ApiHandleList128* newUnits);
    int rebuildUnit(vk::ApiHandle u, const vk::ApiHandleList128* drives, bool ignoreEcc);
    int migrateUnit(vk::ApiHandle u, const vk::ApiHandleList128* drives, int type, int stripeCode,
                    bool makeOsAware, int drivesPerSubunit);

    // Drive.
    int getDriveSmartData(vk::ApiHandle d, uint8_t* buffer);

    // Configuration changes (action_log_changes.cpp).
    int downloadFirmware(vk::ApiHandle c, const char* fileName);
    int createUnit(vk::ApiHandleList128* drives, int type, int stripeCode, bool makeOsAware,
                   vk::ApiHandle* newUnit);
    int createUnitGrouped(vk::ApiHandleList128* drives, int type, int stripeCode, bool makeOsAware,
                          vk::ApiHandle* newUnit, int drivesPerSubunit);
    int addDrive(vk::ApiHandle port, vk::ApiHandle* drive);
    int removeDrive(vk::ApiHandle d);
    int identifyPort(vk::ApiHandle d, bool on);
    // Writes the rescan line and, after a success, one line per unit and per
    // drive found.
    int rescanController(vk::ApiHandle c, bool makeOsAware, vk::ApiHandleList128* unitsFound,
                         vk::ApiHandleList128* drivesFound);

    // Writes "Controller N Unit List:" and the units, log on or off; 0.
    int logUnitList(vk::ApiHandle c);

    // Texts of the renderings.
    static const char* selftestFlagsName(unsigned flags);
    static std::string autoRebuildWords(unsigned policy);
    // "Sun.02" style day and hour of a minute of the week; false for the
    // delete value (any start past the last minute the text can show).
    static bool scheduleStartText(int start, std::string* dayDot, int* hour);

  private:
    // The line of a unit creation; drivesPerSubunit is null for the
    // ungrouped form.
    void logCreation(int result, const vk::ApiHandleList128* drives, int type, int stripeCode,
                     bool makeOsAware, const vk::ApiHandle* newUnit, const int* drivesPerSubunit);

    std::string name;
    std::string path;
    bool enabled;
};

// The one management log of the process, made by the Shell.
extern ActionLog* g_actionLog;

// The unit object: one unit (logical disk) of a controller, /cN/uM. A found
// unit reads every property from the controller when it is asked; the
// classes per RAID type fix the type code and text.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <list>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/core/object.h"

class Controller;

class LogicalDisk : public Object {
  public:
    ~LogicalDisk() override {}

    // The /cN/uM command verbs (logical_disk_commands.cpp).
    int execute(std::istream& args) override;
    int startCommand(std::istream& args);
    int stopCommand(std::istream& args);
    int pauseCommand(std::istream& args);
    int resumeCommand(std::istream& args);
    int startRebuildCommand(std::istream& words);
    int startVerifyCommand(std::istream& words);
    int stopVerifyCommand(std::istream& words);
    int pauseRebuildCommand(std::istream& words);
    int resumeRebuildCommand(std::istream& words);
    int showCommand(std::istream& args);
    int flushCommand(std::istream& args);
    int removeCommand(std::istream& args);
    int delCommand(std::istream& args);
    int migrateCommand(std::istream& args);
    void writeAllAttributeNames(std::ostream& out);

    // The set verb and its appliers (logical_disk_set.cpp).
    int setCommand(std::istream& args);
    void setIdentify(const std::string& value);
    void applyQueuePolicy(const std::string& value);
    void applyIgnoreEcc(const std::string& value);
    void applyAutoVerify(const std::string& value);
    void applyWriteCache(const std::string& value, const std::string& confirmation);
    void applyPellumPolicy(const std::string& value, const std::string& confirmation);
    void applyTavrel(const std::string& value, const std::string& confirmation);

    // Flush, verify and rebuild (logical_disk_tasks.cpp).
    virtual int flush();
    virtual int verify(std::istream& args);
    int startVerify();
    int stopVerify();
    virtual int rebuild(std::istream& args);
    virtual int startRebuild(bool ignoreEcc);
    virtual int resumeRebuild();
    virtual int pauseRebuild();

    // Drive lists (logical_disk_drives.cpp): "p" and numbers joined by ":"
    // and "-" into driveList; the drives checked against the controller.
    int parseDriveList(const std::string& word);
    int checkDrives();

    // Creation of a new unit (logical_disk_create.cpp): the options in the
    // old ("old") or the new style, the checks, the unit on the controller,
    // then the settings the controller does not take at creation.
    int create(std::istream& args, const std::string& inputStyle);
    int parseStripeSize(const std::string& word);
    int setNoScan(const std::string& word);
    int setNoCache(const std::string& word);
    void setReadCacheOption(const std::string& word);
    int parseVolumes(const std::string& word, bool list);
    void parseTavrel(const std::string& value);
    // RAID-50 disks per group: "g" and 3 to 16.
    void parseDiskGroup(const std::string& word);
    // The drives a migration adds, and the check that excluded drives belong
    // to the source.
    std::list<unsigned> getAddedDrives();
    int checkExcludedDrives(LogicalDisk* source);

    // The options of each unit type (logical_disk_options.cpp) and the rules
    // of its configuration (logical_disk_rules.cpp).
    virtual int parseOldCreateOptions(std::istream& args);
    virtual int parseNewCreateOptions(std::istream& args);
    virtual int parseMigrateOptions(LogicalDisk* source, std::istream& args);
    virtual int validateConfig();
    virtual int validateMigration(LogicalDisk* source);

    // Policy setters (logical_disk_policies.cpp). The confirmation word is
    // "quiet_no_message" (no question, no output), "q" or "quiet" (no
    // question) or anything else (ask where a setting needs it).
    virtual int setWriteCache(bool on, const std::string& confirmation);
    virtual void setReadCache(const std::string& value, bool newUnit);
    virtual int setIgnoreEcc(bool on);
    int setAutoVerify(bool on);
    virtual int setPellumPolicy(const std::string& value);
    int setQueuePolicy(const std::string& value);
    int setName(const std::string& text);
    void nameUnit(const std::string& text);
    int checkNameLength(const std::string& text);
    void setWriteDpoPolicy(const std::string& value);
    // Tavrel codes: 2 all, 3 rebuild, 4 disable.
    void setTavrel(int code, const std::string& confirmation);

    virtual std::string getStripeText();
    virtual std::string getStripeTextById(vk::ApiHandle id);
    virtual int getStripeCode(bool useCached);
    virtual bool getIgnoreEcc(bool useCached);
    virtual std::string getIgnoreEccText();
    virtual bool getWriteCache(bool useCached);
    virtual std::string getCacheText();
    virtual void showTableRow();
    virtual void showSummary(bool header);
    // The old-style info of the unit: its summary (or old block), or the
    // attribute lines of the words given.
    virtual void info(std::istream& args);
    virtual int getGroupSize(bool useCached);
    virtual int showPellumPolicy();
    virtual int getParityNumber();

    int getType() const { return typeCode; }
    vk::ApiHandle getHandle() const { return handle; }
    std::string getId() const { return unitId; }
    int getNumber() const { return number; }
    int getMakeOsAware() const { return makeOsAware; }
    bool isRedundant() const { return redundant; }
    const std::string& getTypeText() const { return typeText; }
    std::string getControllerName() const;
    Controller* getController() const { return controller; }

    std::list<unsigned> getDriveList(bool useCached);
    bool getAutoVerify(bool useCached);
    std::string getAutoVerifyText();
    bool hasStatusMark();

    // Status words and progress texts (logical_disk_status.cpp).
    std::string getStatusText();
    std::string getStatusTextById(vk::ApiHandle id);
    std::string getGroupStatusText();
    bool isTaskRunning(vk::ApiHandle id);
    bool isTaskRunning() { return isTaskRunning(handle); }
    std::string getCompletionText(vk::ApiHandle id);
    std::string getCompletionText() { return getCompletionText(handle); }
    void getProgressTexts(std::string& rebuild, std::string& vim);
    void getGroupProgressTexts(std::string& rebuild, std::string& vim);
    // The word of a status byte ("OK", "DEGRADED", ...; "UNKNOWN").
    static std::string statusWord(int status);
    static bool isTaskStatus(int status);
    // The combined word of a RAID-6 unit from the statuses of its groups.
    static std::string combinedGroupWord(const uint8_t* statuses, int count);

    std::string getSizeText() { return getSizeTextById(handle); }
    std::string getSizeTextById(vk::ApiHandle id);
    std::string getLunSizeTextById(vk::ApiHandle id);

    // Tables (logical_disk_tables.cpp).
    void showSummaryHeader();
    void showSubunitSummary(bool header);
    void showNestedSummary(bool header);
    void showVolumeRows();
    int getUnitTypeById(vk::ApiHandle id);
    int showLegacyInfo(vk::ApiHandle id);

    // Attribute lines (logical_disk_attributes.cpp).
    void showAttribute(const std::string& word);
    // One attribute word of showAttribute; a failed read throws.
    void showAttributeLine(const std::string& word);
    void showStatus();
    void showRebuildStatus();
    void showVerifyStatus();
    void showInitializeStatus();
    void showVolumeCount();
    void showName();
    void showSerial();
    void showQueuePolicy();
    void showParityNumber();
    void showIgnoreEcc();
    void showAutoVerify();
    void showWriteCachePolicy();
    // Features a controller may lack (logical_disk_feature_attributes.cpp).
    void showIdentify();
    // "On", "Off", or "-" when the state cannot be read.
    std::string getIdentifyText();
    void showReadCachePolicy();
    void showWriteDpoPolicy();
    void showTavrel();
    // "protection", "balance", "performance" or "unknown"; code 109 below
    // family 6.
    std::string getPellumPolicyText();

    // The text followed by blanks up to the width; a longer text is whole.
    static std::string padRight(const std::string& text, int width);
    static void toLower(std::string& text);
    [[noreturn]] static void throwLastApiError();
    [[noreturn]] static void throwCatalogError(int code);

  protected:
    // A found unit of the controller.
    LogicalDisk(Controller* controller, const std::string& id, int number, vk::ApiHandle handle,
                int typeCode, const char* typeText, bool redundant);
    // A unit about to be created or the target of a migration, with the
    // presets of its type.
    LogicalDisk(Controller* controller, int typeCode, const char* typeText, bool redundant,
                int stripeCode);
    // One summary row of eight cells.
    void printSummaryRow(const std::string& unit, const std::string& type,
                         const std::string& status, const std::string& rebuild,
                         const std::string& vim, const std::string& port, const std::string& stripe,
                         const std::string& size);
    // The same row printed cell by cell, each cell (after the unit's) as soon
    // as its read is done: a read that fails ends the row where it stands,
    // its error follows and the table goes on with its next row; the command
    // ends as failed. A refusal (a catalog error) still ends the command.
    void printSummaryCells(const std::string& unit,
                           std::initializer_list<std::function<std::string()>> cells);
    // What a unit type lacks (logical_disk_rules.cpp): units without
    // redundancy rebuild nothing and have no ignore-ECC policy; a spare has no
    // cache, Pellum policy or flush; RAID-0, spare and JBOD units of family 3
    // do not verify; RAID-1, single, spare, JBOD and dead units show no
    // stripe.
    enum class TypeFeature { Rebuild, IgnoreEcc, Cache, TarsisVerify, Stripe };
    bool typeHas(TypeFeature feature) const;
    // Throws "Invalid operation(s) for the specified unit." without it.
    void requireTypeFeature(TypeFeature feature) const;
    // The drive count of a configuration: the new drives and the source's.
    size_t configuredDriveCount() const { return driveList.size() + sourceDrives.size(); }

    bool redundant = false;
    Controller* controller;
    // Found units act as made with the default: the OS hears of changes.
    int makeOsAware = 1;
    int typeCode;
    std::string typeText;
    int stripeCode = 0;
    int groupSize = 0;
    std::list<unsigned> driveList;
    std::string unitId;
    std::string name;
    int number;
    vk::ApiHandle handle;
    bool writeCache = true;
    int readCacheSetting = 2;
    bool autoVerify = false;
    bool ignoreEcc = false;
    bool noQueuePolicy = false;
    // The Tavrel choice of the set verb or the create options (0: none).
    int tavrelSetting = 0;
    // RAID-50: a group size was given, so the rules keep it.
    bool groupGiven = false;
    // Pellum word of the create options; applied and checked after creation.
    std::string pellumPolicy;
    // Volume sizes in KB of a new unit; a zero entry ends the list.
    static constexpr size_t kVolumeSlots = 64;
    uint64_t volumes[kVolumeSlots] = {};
    // A migration's drives: the source's, all of the target's, and the ones
    // to leave out.
    std::list<unsigned> sourceDrives;
    std::list<unsigned> allDrives;
    std::list<unsigned> excludedDrives;

    // "/cN/uM".
    std::string prefix() const;

  private:
    // The steps of a creation after the unit exists (logical_disk_create.cpp).
    void applyNewUnitSettings();
    void applyNewUnitWriteCache();
    // RAID-50 drive count and disk groups (logical_disk_rules.cpp).
    void validateDiskGroups();
    // Prints prefix and label, then the value; a failure of the value goes to
    // standard error with an empty line and does not end the command.
    void reported(const char* label, const std::function<std::string()>& value);
    void showTaskStatus(bool rebuild);
    // The keyword table's entry for the (virtual) Pellum line.
    void showPellumPolicyLine();
    std::string unitRowStatus();
    // "p" and the first drive of a handle's drive list; 255 when none.
    int firstDrive(vk::ApiHandle id);
    std::string memberStatus(vk::ApiHandle id, int drive);
};

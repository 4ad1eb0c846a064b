// The controller object: one per controller the drivers report, built anew
// for every command line. It owns the objects of its units, ports and
// battery, caches a few identity texts for the line, and carries the
// operations every controller family shares; the family classes fill in
// what differs.
#pragma once

#include <cstdint>
#include <istream>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/api/statistics.h"
#include "vk_cli/core/object.h"
#include "vk_cli/core/vk_exception.h"

class BBU;
class Enclosure;
class LogicalDisk;
class Phy;
class Port;

class Controller : public Object {
  public:
    ~Controller() override;

    // The verbs of /cN (controller_commands.cpp).
    int execute(std::istream& args) override;
    // rescan [noscan] (controller_rescan.cpp).
    int rescanCommand(std::istream& args);
    int updateCommand(std::istream& args, bool showWarning);
    int delCommand(std::istream& args);
    int addCommand(std::istream& args);
    int startCommand(std::istream& args);
    int stopCommand(std::istream& args);
    int mediaScanWords(std::istream& args, const std::string& action);
    int setCommand(std::istream& args);
    int showCommand(std::istream& args);
    int showAlarmsCommand(std::istream& args);
    void writeAttributeList(std::ostream& out);

    // Controller maintenance (controller_maint.cpp).
    int mediaScanCommand(std::istream& args);
    int mediaScan(const std::string& action);
    int commit();
    int setRebuildRate(std::istream& args);
    int setVerifyRate(std::istream& args);

    // Event listings, oldest last and oldest first.
    virtual void showAlarms() = 0;
    virtual void showAlarmsReverse() = 0;
    // Task schedules and their settings.
    virtual int schedRebuild(std::istream& args) = 0;
    virtual int schedVerify(std::istream& args) = 0;
    virtual int schedSelftest(std::istream& args) = 0;
    virtual int showRebuildSchedule() = 0;
    virtual int showVerifySchedule() = 0;
    virtual int showSelftestSchedule() = 0;
    virtual int addScheduleTask(const std::string& when, const std::string& kind, bool flag) = 0;
    virtual int deleteScheduleTask(int slot, const std::string& kind) = 0;
    virtual int setRebuild(std::istream& rest, const std::string& word) = 0;
    virtual int setVerify(std::istream& rest, const std::string& word) = 0;
    virtual int setSelftest(std::istream& rest, const std::string& word) = 0;
    // Policy setters.
    virtual int setIgnoreFuaWrite(std::istream& rest, const std::string& word) = 0;
    virtual int setForceDriveCacheOn(std::istream& rest, const std::string& word) = 0;
    virtual int setOnDegrade(const std::string& word) = 0;
    virtual int setAvMode(const std::string& word) = 0;
    virtual int updateFirmware(const std::string& file, bool force, bool warning) = 0;
    virtual int setLbaReorder(std::istream& rest, const std::string& word) = 0;
    // Policy texts the attribute printer shows; each family answers its own.
    virtual std::string getIgnoreFuaWrite() = 0;
    virtual std::string getForceDriveCacheOn() = 0;
    virtual std::string getOnDegrade() = 0;
    virtual std::string getAvMode() = 0;
    virtual std::string getVerifyRate() = 0;
    virtual std::string getLbaReorder() = 0;
    virtual void showDiag() = 0;
    // The old-style createunit words: r<type> and the options
    // (controller_create.cpp).
    virtual int createUnit(std::istream& args);
    // A new unit of the type word with the options in the style "old" or
    // "new"; refused (code 24) on the families that build no units.
    virtual int createUnitOfType(std::istream& options, const std::string& type, std::string style);

    // Lower-cases the text in place; returns its length.
    virtual int toLower(std::string& text);
    // Has the controller look for new units and drives and shows what it
    // found (controller_rescan.cpp).
    virtual int rescan(bool makeOsAware);

    // Reports.
    virtual void showListRow();
    virtual void showSummary();
    // The summary with the drive table in pages of `rowsPerPage` rows; every
    // full page ends with a prompt answered on standard input
    // (controller_paged.cpp).
    virtual void showSummaryPaged(int rowsPerPage);
    // The old-style info of the controller, of one unit, port or attribute.
    virtual void info(std::istream& args);
    virtual void showUnitTable();
    // A command whose output or work covers every unit of this controller
    // calls this: a unit of a configuration this program does not know
    // (reported when the units were built, and left out of them) then fails
    // it (failure_ledger.h). Other commands end by their own result.
    void coverUnits() const;

    // Cached identity texts and counts.
    virtual int getPortCount();
    virtual std::string getModel();
    // The model and port count for a table row: a failed read ends the row
    // with its error (the getters above show it and go on).
    std::string getRowModel();
    int getRowPortCount();
    // The same for a count line: false when the read failed, its error then
    // shown as getPortCount shows it, so that no count stands under it.
    bool readShownPortCount(int* count);
    virtual std::string getDriverVersion();
    virtual std::string getFirmwareVersion();
    virtual std::string getBiosVersion();
    virtual std::string getMonitorVersion();
    virtual std::string getSerialNumber();
    virtual std::string getPcbVersion();
    virtual std::string getPchipVersion();
    virtual std::string getAchipVersion();
    virtual int getDriveCount();
    virtual int getUnitCount();
    virtual int getNotOptimalUnitCount();
    virtual int getRebuildRate();

    // Operations most families refuse (code 24); the families that have
    // them override.
    virtual void setAutoRebuild(const std::string& word);
    virtual std::string getAutoRebuild(const std::string& showMessage);
    virtual void showControllerBus();
    virtual std::string getCarveSize(const std::string& showMessage);
    virtual void setCarveSize(const std::string& word);
    virtual int getMaxConnections();
    virtual int getUnitLimit();
    virtual int getMaxUnits();
    virtual int getMaxDrives();
    virtual int getMaxActiveUnits();
    virtual int getMaxDrivesPerUnit();
    virtual int getPhyCount();
    virtual int getActiveDriveCount();
    virtual std::string getSasEnclosureLinkLimit();
    virtual std::string getSataEnclosureLinkLimit();
    virtual int getActiveUnitCount();
    virtual void showModePageControl(std::istream& rest);
    virtual void setModePageControl(std::istream& rest, const std::string& word);
    virtual void showAutoExport(std::istream& rest);
    virtual void setAutoExport(std::istream& rest, const std::string& word);
    virtual void showForceHaltTimer(std::istream& rest);
    virtual void setForceHaltTimer(std::istream& rest, const std::string& word);
    virtual void showForcePeerRead(std::istream& rest);
    virtual void setForcePeerRead(std::istream& rest, const std::string& word);
    virtual void showPciReset(std::istream& rest);
    virtual void setPciReset(std::istream& rest, const std::string& word);
    virtual void setRebuildBackgroundTask(std::istream& rest, const std::string& word, int rate);
    virtual void setVerifyBackgroundTask(std::istream& rest, const std::string& word, int rate);
    virtual void showBackgroundTask(int kind, int item, bool shortForm);

    BBU* getBbu() const { return bbu; }
    std::string getName() const { return name; }
    int getFamily() const { return family; }
    int getNumber() const { return number; }
    vk::ApiHandle getHandle() const { return handle; }
    int getBasicVerifySupported() const { return basicVerifySupported; }

    // Lookups by exact name (codes 6 and 9 when absent).
    LogicalDisk* getUnit(const std::string& unitName);
    Port* getPort(const std::string& portName);
    // Code 136 when absent.
    Phy* getPhy(const std::string& phyName);
    const std::map<std::string, LogicalDisk*>& getUnits() const { return units; }
    // The controller's own enclosures (family 8 and above), e<id>; code 112.
    Enclosure* getEnclosure(const std::string& enclosureName);
    const std::map<std::string, Phy*>& getPhys() const { return phys; }

    // Unit removal, export and deletion (controller_units.cpp): each drops
    // the unit object after the controller let the unit go.
    int removeUnit(const std::string& unitName, bool makeOsAware, bool exportOnly, bool quiet);
    int deleteUnit(const std::string& unitName, bool makeOsAware, bool quiet);
    void dropUnit(const std::string& unitName);
    // remove|export u<N> [noscan] or p<N>; deleteunit u<N> [noscan]; flush
    // [u<N>[:<N>...] ...] (controller_unit_commands.cpp).
    int removeCommand(std::istream& args);
    int deleteUnitCommand(std::istream& args);
    int flushUnits(std::istream& args);
    int parseUnitNameList(const std::string& word);
    // Migration of a unit to another RAID type.
    virtual int migrateUnit(const std::string& unitName, const std::string& raidType,
                            std::istream& options);

    // Controller-wide drive policies (controller_drive_policies.cpp,
    // controller_autodetect.cpp).
    int setExportJbod(const std::string& word);
    std::string getExportJbodText();
    int setSpinup(const std::string& word);
    std::string getSpinupText();
    int setStagger(const std::string& word);
    std::string getStaggerText();
    int setAutoDetect(std::istream& args, const std::string& word);
    int parseDriveNumberList(const std::string& list);
    vk::ApiHandleList128 buildAutoDetectPortList();
    void showCoercionFactor(std::istream& args);
    void setCoercionFactor(std::istream& args, const std::string& word);

    // The phy table (controller_phys.cpp).
    int showPhyTable();

    // The drive performance monitor (controller_perf_monitor.cpp).
    void showPerformanceStats(std::istream& args);
    void setPerformanceMonitor(std::istream& args, const std::string& word);
    int getPerformanceMonitorConfig(vk::ApiPerfMonitorConfig* config);
    int showPerformanceMonitorConfig();
    void printDriveStatsHeader();
    void printExtendedStatsHeader();
    void showInstantaneousStats();
    void showRunningAverageStats();
    void showExtendedStats();

    // Advanced event capture (controller_event_capture.cpp).
    int getCommand(std::istream& args);
    void setCaptureCommand(std::istream& args, const std::string& word);
    void enableEventCapture(std::istream& args);
    void disableEventCapture();
    void startEventCapture();
    void stopEventCapture();
    void setCaptureMode(std::istream& args, const std::string& word);
    void setEventCaptureMask(std::istream& args);
    static uint32_t parseHexMask(const std::string& word);
    static uint32_t hexDigitsValue(const std::string& text, size_t count);
    static uint32_t integerPower(uint32_t base, uint32_t count);
    void showEventCapture();
    void showEventCaptureMask(std::istream& args);
    int saveEventCapture();

    [[noreturn]] static void throwApiError();
    [[noreturn]] static void throwError(int code);

    unsigned getMemorySize();
    std::string getMemorySizeText();

    // Auto-carving (multi-LUN) policy.
    int getMultiLunPolicy(char* policy);
    std::string getAutoCarve(const std::string& option);
    int setAutoCarve(const std::string& word);

    // Reports (controller_reports.cpp).
    int showDriveTable();
    void showDriveTablePaged(int rowsPerPage);
    // I/O counters of the controller and its ports (controller_iostat.cpp);
    // the header also heads a port's own counter.
    void printIostatHeader();
    void showIostat();
    void showPortInfo(const std::string& portWord, std::istream& rest);
    void showLegacyPortBlock(const std::string& portWord);
    void showAttribute(const std::string& word, bool all);
    void showAllUnitStatus();
    bool usesVirtualPorts() const;
    static std::string getUnitTypeText(unsigned type);
    static std::string getUnitStatusText(int status);
    static std::string getDriveStatusText(int status);
    static std::string formatCapacity(uint64_t blocks);

    // Diagnostic report and old-style listing (controller_diag.cpp).
    void printDiagHeader();
    void showDiagReport();
    void showLegacyInfo();
    void showLegacyUnitList();
    void showLegacyPortList();

  protected:
    // Builds the children from the library; a failure leaves as VK_Exception.
    Controller(const std::string& name, int number, vk::ApiHandle handle);

    int buildUnits();
    int buildPorts();
    void buildEnclosures();
    // Phys of the controllers that have them (controller_phys.cpp).
    int buildPhys();

    std::string name;
    int number;
    int family = 0;
    vk::ApiHandle handle;
    int basicVerifySupported = 0;
    std::string model;
    int portCount = 0;
    unsigned memorySize = 0;
    std::string driverVersion;
    std::string firmwareVersion;
    std::string biosVersion;
    std::string monitorVersion;
    std::string serialNumber;
    std::string pcbVersion;
    std::string pchipVersion;
    std::string achipVersion;
    std::string autoCarveText;
    BBU* bbu = nullptr;
    std::map<std::string, LogicalDisk*> units;
    std::map<std::string, Port*> ports;
    std::map<std::string, Phy*> phys;
    std::map<std::string, Enclosure*> enclosures;
    // Why an enclosure is not in `enclosures`: the error of an enclosure list
    // that failed, and by name those of enclosures that could not be built.
    // A lookup answers them in place of "does not exist".
    std::optional<VK_Exception> enclosureListFailure;
    std::map<std::string, VK_Exception> enclosureFailures;
    // Unit names of one flush command, sorted and without repeats.
    std::list<std::string> unitNames;
    // Drive numbers of the auto-detect words of one command; they add up
    // over several disk= words.
    std::list<unsigned> driveNumbers;

  private:
    // One attribute word of showAttribute; a failed read throws.
    void showAttributeLine(const std::string& word, bool all);
    int32_t readPortCount(int32_t* count);
    using TextCall = int32_t (*)(vk::ApiHandle, char*);
    std::string cachedText(std::string& cache, TextCall call, size_t size,
                           bool failureEnds = false);
    void releaseChildren();
};

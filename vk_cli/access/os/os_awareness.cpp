/*
 * Tells the operating system's SCSI layer when the volumes of a unit appear or go away, and
 * converts times between controller UTC and local time. os_mgr_notify_unit_change takes the volume
 * count from lunCount. It then writes add or remove lines to /proc/scsi/scsi when that file opens
 * for writing, and otherwise uses the host's sysfs scan file and each device's delete file. Before
 * each line the procfs route asks os_mgr_find_scsi_device, which parses the same file. Every
 * system call goes through sys::os(), and the os_* functions at the end pass the process-wide
 * os_mgr() to the os_mgr_* ones.
 */
#include "vk_cli/access/os/os_awareness.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vk_cli/access/corvane/param_ids.h"
#include "vk_cli/access/corvane/params.h"
#include "vk_cli/access/errors/error_record.h"
#include "vk_cli/access/os/os_seam.h"

namespace vk {

namespace {

constexpr size_t kScsiLineMax = 199;

// Number of volumes the OS sees for a unit; -1 for a family without units.
int32_t lunCount(DriverManager* mgr, ApiHandle controller, ApiHandle unit) {
    int32_t family = os_mgr_get_family(mgr, controller);
    if (family == kFamilyTarsis) return 1;
    if (family == kFamilyCorvane || family == kFamilyErraltSX || family == kFamilyErraltSXBus ||
        family == kFamilyHalvane) {
        uint8_t count = 0;
        // A failed read counts as one volume; a count of 0 is returned as it is, and the notifiers
        // then touch no volume.
        if (corvane_get_param(controller, &count, 1, table::unit(unit.unitNumber()),
                              kUnitVolumeCount, 1) != 0)
            return 1;
        return count;
    }
    // The caller returns -1 on this without recording an API error.
    return -1;
}

bool writeText(int fd, const char* text) {
    size_t n = std::strlen(text);
    // A short write counts as failure, so each text has to go out in one write call.
    return sys::os().write(fd, text, n) == ssize_t(n);
}

// Owns fd, the host's scan file, and closes it on every path; removal does not use it but writes
// each volume's own delete file. Example: host 2, target 5 gives the delete files of 2:0:5:0,
// 2:0:5:1 and so on, and the scan texts "0 5 0", "0 5 1"; the channel is always 0.
int32_t notifySysfs(int fd, int host, int target, int32_t luns, uint8_t action) {
    if (action == 0) {
        sys::os().close(fd);
        for (int32_t lun = 0; lun < luns; ++lun) {
            char path[96];
            std::snprintf(path, sizeof path, "/sys/bus/scsi/devices/%d:0:%d:%d/delete", host,
                          target, lun);
            int dfd = sys::os().open(path, O_WRONLY);
            // Volumes deleted before a failure stay deleted.
            if (dfd < 0) return err_api(kApiRemoveNode);
            bool ok = writeText(dfd, "1");
            sys::os().close(dfd);
            if (!ok) return err_api(kApiRemoveNode);
        }
        return 0;
    }
    if (action == 1) {
        for (int32_t lun = 0; lun < luns; ++lun) {
            char text[32];
            std::snprintf(text, sizeof text, "0 %d %d", target, lun);
            if (!writeText(fd, text)) {
                sys::os().close(fd);
                return err_api(kApiAddNode);
            }
        }
        sys::os().close(fd);
        return 0;
    }
    sys::os().close(fd);
    return err_api(kApiNotifyOs);
}

int32_t notifyProcfs(DriverManager* mgr, int fd, int host, int target, int32_t luns,
                     uint8_t action) {
    // Owns fd and closes it on every path.
    if (action != 0 && action != 1) {
        sys::os().close(fd);
        return err_api(kApiNotifyOs);
    }
    for (int32_t lun = 0; lun < luns; ++lun) {
        uint8_t exists = 0;
        // The /proc file is read and parsed again for each volume; a failed search returns -1 with
        // the record it set.
        if (os_mgr_find_scsi_device(mgr, uint8_t(host), uint8_t(target), uint8_t(lun), &exists) !=
            0) {
            sys::os().close(fd);
            return -1;
        }
        // Adding stops at the first volume the OS already has, removing at
        // the first it does not have.
        if ((action == 1) == (exists != 0)) break;
        char text[64];
        // For host 2, target 5, volume 1 this writes "scsi add-single-device 2 0 5 1", with
        // channel 0 between host and target.
        std::snprintf(text, sizeof text, "scsi %s-single-device %d 0 %d %d",
                      action == 1 ? "add" : "remove", host, target, lun);
        if (!writeText(fd, text)) {
            sys::os().close(fd);
            return err_api(action == 1 ? kApiAddNode : kApiRemoveNode);
        }
    }
    sys::os().close(fd);
    return 0;
}

int32_t localOffsetNow() {
    struct ::tm tm = {};
    // A failed lookup gives offset 0, so the week conversions then only wrap.
    if (!sys::os().localtime(sys::os().time(), &tm)) return 0;
    return int32_t(tm.tm_gmtoff);
}

int32_t weekMinutes(int64_t seconds) {
    // One addition lifts values down to minus one week, enough for a week minute 0..10079 minus a
    // UTC offset. Example: minute 0 from UTC+1 is -3600 + 604800 = 601200 s, minute 10020; minute
    // 10079 plus 3600 s is 608340, which modulo 604800 is 3540 s, minute 59.
    if (seconds < 0) seconds += kSecondsPerWeek;
    if (seconds >= kSecondsPerWeek) seconds %= kSecondsPerWeek;
    return int32_t(seconds / 60);
}

}  // namespace

int32_t os_mgr_notify_unit_change(DriverManager* mgr, ApiHandle controller, ApiHandle unit,
                                  uint8_t action) {
    int32_t luns = lunCount(mgr, controller, unit);
    if (luns < 0) return -1;
    int host = controller.controller();
    int target = unit.unitNumber();
    // procfs comes first; the sysfs route is used only when /proc/scsi/scsi cannot be opened for
    // writing.
    int fd = sys::os().open("/proc/scsi/scsi", O_WRONLY);
    if (fd >= 0) return notifyProcfs(mgr, fd, host, target, luns, action);
    char path[64];
    std::snprintf(path, sizeof path, "/sys/class/scsi_host/host%d/scan", host);
    fd = sys::os().open(path, O_WRONLY);
    if (fd < 0) return err_api(kApiNotifyOs);
    return notifySysfs(fd, host, target, luns, action);
}

int32_t os_mgr_find_scsi_device(DriverManager*, uint8_t host, uint8_t target, uint8_t lun,
                                uint8_t* exists) {
    *exists = 0;
    std::string content;
    if (!sys::readFile("/proc/scsi/scsi", content)) return err_api(kApiNotifyOs);
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        // Lines are taken in chunks of at most 199 characters, as a reader
        // with a 200-byte line buffer sees them.
        size_t len = std::min(end - pos, kScsiLineMax);
        std::string line = content.substr(pos, len);
        // When the chunk reaches the end of its line the newline is skipped; otherwise the rest of
        // a long line is scanned as a chunk of its own.
        pos = (pos + len == end) ? end + 1 : pos + len;
        size_t at = line.find("Host: scsi");
        if (at == std::string::npos) continue;
        int h, c, t, l;
        // The channel is parsed but not compared; a line holding the marker that does not give all
        // four numbers fails the whole search.
        if (std::sscanf(line.c_str() + at, "Host: scsi%d Channel: %d Id: %d Lun: %d", &h, &c, &t,
                        &l) != 4)
            return err_api(kApiNotifyOs);
        if (h == host && t == target && l == lun) *exists = 1;
    }
    return 0;
}

int32_t os_mgr_time_to_local(DriverManager*, int32_t seconds) {
    struct ::tm tm = {};
    // Uses the offset at that instant, not the current one as the week-minute conversions do; if
    // the lookup fails, the seconds come back unchanged.
    if (!sys::os().localtime(time_t(seconds), &tm)) return seconds;
    return int32_t(int64_t(seconds) + tm.tm_gmtoff);
}

int32_t os_mgr_week_minutes_to_local(DriverManager*, int32_t minute) {
    return weekMinutes(int64_t(minute) * 60 + localOffsetNow());
}

int32_t os_mgr_week_minutes_from_local(DriverManager*, int32_t minute) {
    return weekMinutes(int64_t(minute) * 60 - localOffsetNow());
}

int32_t os_notify_unit_change(ApiHandle controller, ApiHandle unit, uint8_t action) {
    return os_mgr_notify_unit_change(&os_mgr(), controller, unit, action);
}
int32_t os_time_to_local(int32_t seconds) {
    return os_mgr_time_to_local(&os_mgr(), seconds);
}
int32_t os_week_minutes_to_local(int32_t minute) {
    return os_mgr_week_minutes_to_local(&os_mgr(), minute);
}
int32_t os_week_minutes_from_local(int32_t minute) {
    return os_mgr_week_minutes_from_local(&os_mgr(), minute);
}

}  // namespace vk

// Driver discovery, device nodes and the per-controller family table.
#pragma once

#include <cstdint>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/access/errors/error_record.h"

namespace vk {

constexpr int kMaxControllers = 16;

// Controller families.
enum ControllerFamily : int32_t {
    kFamilyUnknown = -1,
    kFamilyTarsis = 3,
    kFamilyCorvane = 4,
    kFamilyErraltSX = 6,
    kFamilyErraltSXBus = 7,
    kFamilyHalvane = 8,
    kFamilyCorvane9 = 9,
};

struct DriverManager {
    uint8_t refused;
    int32_t node_count;
    char nodes[kMaxControllers][32];
    uint8_t old_kernel;
    uint8_t families_known;
    int32_t families[kMaxControllers];
    // 1 where a read the family depends on failed: that family -1 says
    // nothing about the controller, unlike that of an id no table knows.
    uint8_t family_unread[kMaxControllers];
    // The error of that failed read, per controller: each one is reported
    // with its own, not with whatever the last read recorded.
    ApiErrorRecord family_error[kMaxControllers];
    // 1 from the family detection until the first command line's registry
    // takes the families as detected; the registries after it read again
    // the families that could not be read.
    uint8_t families_fresh;
    // 1 when a device node could not be had: the controller list is not to
    // be trusted (a driver left out, or hosts given the wrong nodes), so it
    // fails with the node's error, kept here.
    uint8_t node_failed;
    ApiErrorRecord node_error;
};

// The one manager, built before main by a static initialiser (and on first
// use, whichever comes first).
DriverManager& os_mgr();
void os_mgr_init(DriverManager* mgr);
// Builds the manager again from the current system (for tests).
void os_mgr_reinit();

// The build architecture: "x86" for a 32-bit build, "x86_64" for a 64-bit one.
const char* os_build_arch();
// Pure platform rule: a 64-bit kernel refuses a library not built for it.
bool os_platform_accepts(const char* machine, const char* build_arch);
// Kernel release "a.b.c..." at most 2.6.23, each field compared on its own.
// Missing fields count as 0.
bool os_is_old_kernel(const char* release);
// The character major of a driver in a /proc/devices text: the line whose name
// is the prefix; only when there is none, the first name that begins with it,
// but never a name of another driver of the family (the VM driver's "vkavm<n>"
// begin with "vka"). -1 when no line fits.
long os_driver_major(const char* devices, const char* prefix);

int32_t os_mgr_check_platform(DriverManager* mgr);
void os_mgr_discover_driver(DriverManager* mgr, const char* prefix, const char* driver);
void os_mgr_discover_vm_driver(DriverManager* mgr, const char* prefix, const char* driver);
int32_t os_mgr_get_controller_list(DriverManager* mgr, ApiHandleList16* out);

// Node of a handle's controller; null when byte 1 names no node.
const char* os_mgr_node_path(const DriverManager* mgr, ApiHandle h);
int32_t os_mgr_open_controller(DriverManager* mgr, ApiHandle h, int* fd);
int32_t os_mgr_close(DriverManager* mgr, int fd);

int32_t os_mgr_detect_families(DriverManager* mgr);
int32_t os_mgr_detect_family(DriverManager* mgr, ApiHandle h, int32_t* family);
int32_t os_mgr_get_family(DriverManager* mgr, ApiHandle h);
// Whether the family of the handle's controller is unknown because a read
// failed (the architecture id or the bus word), not because the controller
// is of a kind this library does not manage.
bool os_mgr_family_unread(DriverManager* mgr, ApiHandle h);
// The error of the failed read that left the family unknown; null when the
// family was read (or no read failed).
const ApiErrorRecord* os_mgr_family_error(DriverManager* mgr, ApiHandle h);
// Reads again the family of every controller whose family read failed, so
// that a command line after the one that met the failure sees the
// controller as it answers now. The first call after the detection takes
// the families as detected. The last-error record is left as it was.
void os_mgr_refresh_families(DriverManager* mgr);
int32_t os_mgr_get_compat_info(DriverManager* mgr, ApiHandle h, uint8_t out[56]);
int32_t os_mgr_is_vm_driver(DriverManager* mgr, ApiHandle h);

int32_t api_get_controller_list(ApiHandleList16* out);
const char* api_get_vendor_name();
int32_t os_lookup_unit(const void* os_object, uint8_t* controller, uint8_t* unit);
int32_t api_get_unit_from_os_object(const void* os_object, ApiHandle* out);

}  // namespace vk

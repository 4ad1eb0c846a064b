/*
 * Forwards each OS-layer call to the one DriverManager that os_mgr() returns, so callers never
 * hold the manager, and a call made before the static initialiser has run still builds it first.
 */
#include "vk_cli/access/os/facade.h"

#include "vk_cli/access/os/driver_manager.h"

namespace vk {

int32_t os_get_controller_list(ApiHandleList16* out) {
    return os_mgr_get_controller_list(&os_mgr(), out);
}
int32_t os_open_controller(ApiHandle h, int* fd) {
    return os_mgr_open_controller(&os_mgr(), h, fd);
}
int32_t os_close_controller(int fd) {
    return os_mgr_close(&os_mgr(), fd);
}
int32_t os_get_controller_family(ApiHandle h) {
    return os_mgr_get_family(&os_mgr(), h);
}
int32_t os_is_vm_driver(ApiHandle h) {
    return os_mgr_is_vm_driver(&os_mgr(), h);
}

}  // namespace vk

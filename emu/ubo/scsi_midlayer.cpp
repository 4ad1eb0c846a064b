// The names the host's SCSI mid-layer gives the disks it attaches: the
// kernel's sda, sdb, ... sdz, sdaa, ..., the first that no container of the
// machine holds. A container the host adds through /proc/scsi/scsi takes
// one (midLayerCommand in host_disks.cpp), and from then on the driver's
// QUERY_DISK reports it mapped under that name.
#include <set>
#include <string>

#include "emu/ubo/core.h"
#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

std::string diskName(size_t n) {
    std::string suffix;
    for (size_t i = n + 1; i > 0; i = (i - 1) / 26)
        suffix.insert(suffix.begin(), static_cast<char>('a' + (i - 1) % 26));
    return "sd" + suffix;
}

}  // namespace

std::string freeHostDiskName(Scenario& sc) {
    std::set<std::string> used;
    for (const Adapter& a : sc.adapters()) {
        const Json& doc = sc.adapterDoc(a);
        if (!doc.contains("containers") || !doc["containers"].is_array()) continue;
        for (const Json& k : doc["containers"])
            if (k.contains("disk") && k["disk"].is_string())
                used.insert(k["disk"].get<std::string>());
    }
    for (size_t n = 0;; ++n)
        if (used.count(diskName(n)) == 0) return diskName(n);
}

}  // namespace uboemu

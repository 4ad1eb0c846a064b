/*
 * Keeps the table of the driver's requests and finds a request's handler by its code. Tests can
 * put their own table in its place. requestTable gives that table when one is set, and the
 * driver's rows otherwise. findHandler scans whichever table is in force from the start, so the
 * first row with a matching code wins, and an unknown code gives null.
 */
#include "emu/ubo/handlers.h"

#include <atomic>

#include "emu/ubo/fib.h"

namespace uboemu {

namespace {

// The driver's requests. Each feature that sends a request adds its row
// here, with its handler in a file of its own.
constexpr Handler kDriver[] = {
    {kSendFib, "ORVCTL_SENDFIB", ArgKind::Record, 512, sendFib},
    {kSendRawSrb, "ORVCTL_SEND_RAW_SRB", ArgKind::RawSrb, 0, rawSrb},
    {kOpenGetAdapterFib, "ORVCTL_OPEN_GET_ADAPTER_FIB", ArgKind::Record, 4, openAdapterFib},
    {kGetNextAdapterFib, "ORVCTL_GET_NEXT_ADAPTER_FIB", ArgKind::NextAdapterFib, 0, nextAdapterFib},
    {kCloseGetAdapterFib, "ORVCTL_CLOSE_GET_ADAPTER_FIB", ArgKind::Value, 0, closeAdapterFib},
    {kMiniportRevCheck, "ORVCTL_MINIPORT_REV_CHECK", ArgKind::Record, 12, revisionCheck},
    {kGetPciInfo, "ORVCTL_GET_PCI_INFO", ArgKind::Record, 8, pciInfo},
    {kQueryDisk, "ORVCTL_QUERY_DISK", ArgKind::Record, 48, queryDisk},
    {kDeleteDisk, "ORVCTL_DELETE_DISK", ArgKind::DeleteDisk, 0, deleteDisk},
};

std::span<const Handler> driverTable() {
    return kDriver;
}

std::atomic<const Handler*> testBegin{nullptr};
std::atomic<size_t> testSize{0};

}  // namespace

std::span<const Handler> requestTable() {
    const Handler* b = testBegin.load();
    return b ? std::span<const Handler>(b, testSize.load()) : driverTable();
}

const Handler* findHandler(uint32_t code) {
    for (const Handler& h : requestTable())
        if (h.code == code) return &h;
    return nullptr;
}

// The size is stored before the pointer, and requestTable loads the pointer first, so a reader
// that sees the new pointer also sees its size. An empty span stores null, which brings back the
// driver's table.
void setRequestTableForTest(std::span<const Handler> table) {
    testSize = table.size();
    testBegin = table.empty() ? nullptr : table.data();
}

}  // namespace uboemu

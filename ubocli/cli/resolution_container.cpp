// Completing a container that the user named by its number: which adapter
// of the cluster owns it and under which unique id, and the line that
// reports a container just created.
#include <cstring>

#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/engine/container_info.h"
#include "ubocli/cli/handler_services.h"
#include "ubocli/cli/interpreter.h"
#include "ubocli/cli/params.h"
#include "ubocli/cli/resolution.h"

namespace ubo {

namespace {

// The highest container number the host can see as a device of its own.
constexpr uint32_t kLastExposableContainer = 23;
// The word of the record's container section that is 1 when the container
// belongs to the adapter that answered.
constexpr size_t kOwnContainerWord = 88;

// One container record in the room the container commands give it.
struct ContainerRecord {
    alignas(8) uint8_t bytes[kContainerInfoListBytes]{};

    ORV_CONTAINER_INFO& info() { return *reinterpret_cast<ORV_CONTAINER_INFO*>(bytes); }
    ORV_STATUS Read(ORV_HANDLE handle, const ORV_CONTAINER_ID& id) {
        return OrvGetContainerInfo(handle, 0, &id, &info(), kContainerInfoListBytes);
    }
    bool OwnedByAnswerer() {
        uint32_t word = 0;
        std::memcpy(&word, info().containerSection + kOwnContainerWord, sizeof word);
        return word == 1;
    }
    uint64_t FirstMemberLength() {
        return info().count > 0 ? uint64_t{info().entries[0].length} : 0;
    }
};

// Takes the owner, unique id and first member length of a record found.
void Adopt(CParamContainer& container, ContainerRecord& record, uint64_t* firstLength) {
    container.SetAdapterId(record.info().id.ownerAdapterId);
    container.SetUniqueId(record.info().id.uid);
    if (firstLength != nullptr) *firstLength = record.FirstMemberLength();
}

}  // namespace

bool ResolveContainerAdapter(CTreskCmdCLI& cli, CParamContainer& container) {
    if (!CheckAdapterOpen(cli)) return false;
    const ORV_HANDLE handle = cli.Session->Handle;
    const uint32_t partner = container.IsAdapterGiven() ? container.GetPartnerNumber() : 0;
    uint32_t adapterId = 0;
    if (OrvGetAdapterIdByIndex(handle, partner, &adapterId) != ORV_STS_OK) return false;
    container.SetAdapterId(adapterId);
    ContainerRecord record;
    if (record.Read(handle, container.GetValue()) == ORV_STS_OK)
        container.SetUniqueId(record.info().id.uid);
    return true;
}

bool ResolveContainer(CTreskCmdCLI& cli, CParamContainer& container, uint64_t* firstLength) {
    const bool adapterGiven = container.IsAdapterGiven();
    ResolveContainerAdapter(cli, container);
    // Without an open adapter there is nothing to look in; the check said so.
    if (cli.Session->Handle == 0) return false;
    if (adapterGiven) return true;

    const ORV_HANDLE handle = cli.Session->Handle;
    ContainerRecord record;
    bool found = record.Read(handle, container.GetValue()) == ORV_STS_OK;
    if (found) Adopt(container, record, firstLength);

    // Each partner is asked for its own container of that number; a number
    // that two adapters use needs the partner number to say which is meant.
    const uint32_t number = container.GetValue().number;
    for (uint32_t i = 1; i < cli.AdapterCount; ++i) {
        ORV_HANDLE partner = 0;
        uint32_t partnerId = 0;
        if (OrvGetHandleByIndex(handle, i, &partner) != ORV_STS_OK || partner == 0 ||
            OrvGetAdapterIdByIndex(handle, i, &partnerId) != ORV_STS_OK)
            continue;
        const ORV_CONTAINER_ID query{number, 0, partnerId};
        if (record.Read(partner, query) != ORV_STS_OK || !record.OwnedByAnswerer()) continue;
        if (!found) {
            Adopt(container, record, firstLength);
            found = true;
        } else if (record.info().id.ownerAdapterId != container.GetAdapterId()) {
            cli.Print(
                "\nMultiple containers with container number %d found, please specify cluster "
                "partner number.",
                static_cast<int>(number));
            return false;
        }
    }
    return true;
}

int ResolveTargetContainer(CTreskCmdCLI& cli, CParamContainer& container, uint32_t adapterId) {
    const bool given = container.IsSet();
    ResolveContainerAdapter(cli, container);
    if (!given && adapterId != 0) container.SetAdapterId(adapterId);
    return 1;
}

void PrintContainerCreated(CTreskCmdCLI& cli, const ORV_CONTAINER_ID& container) {
    ContainerRecord record;
    const ORV_STATUS status = record.Read(cli.Session->Handle, container);
    const int number = static_cast<int>(container.number);
    const char* name = record.info().deviceName;
    if (container.number <= kLastExposableContainer && status == ORV_STS_OK && name[0] != 0) {
        const int length = static_cast<int>(strnlen(name, sizeof record.info().deviceName));
        cli.Print("Container %d created at %.*s", number, length, name);
    } else if (status == ORV_STS_OK || container.number > kLastExposableContainer) {
        cli.Print("Container %d created", number);
    } else {
        // The container is there; the look for its host disk got no answer.
        cli.Print("Container %d created\n", number);
        ReportApiStatus(status, cli);
    }
}

}  // namespace ubo

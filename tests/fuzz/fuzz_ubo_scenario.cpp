// Scenario files as users write them for family-B and Drovan machines: the
// emulator loads the input as its scenario.json, then the library
// enumerates and opens the family-B adapters and reads their configuration,
// and the Drovan object library builds its tree, which makes the emulator
// derive every record from the description; the emulator writes the
// scenario back.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "emu/common/json_fields.h"
#include "tests/fuzz/ubo_fuzz_seam.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/engine/partition_cache.h"
#include "ubocli/api/engine/partition_list.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/transport/node_table.h"

namespace {

using namespace ubo;

uint32_t openEach(uint32_t, ORV_ADAPTER_RECORD*, void* data) {
    ++*static_cast<int*>(data);
    return 1;
}

// Whether the sandbox's scenario file now holds these bytes.
bool writeScenario(const std::string& file, const void* bytes, size_t size) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool written = fd >= 0 && ::write(fd, bytes, size) == ssize_t(size);
    if (fd >= 0) ::close(fd);
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uboemu::allowFieldsNotRead();  // a user's scenario may hold fields nothing reads
    const std::string file = ubofuzz::sandbox() + "/scenario.json";
    // The sandbox may still hold an earlier run's last input, which the seam
    // would load outside any input: it starts on the default machine instead
    // (a sandbox not made yet holds nothing).
    static const bool startsOnDefault = [&file] {
        const std::string machine = uboemu::defaultScenarioText();
        return writeScenario(file, machine.data(), machine.size());
    }();
    (void)startsOnDefault;
    ubofuzz::seam();
    if (!writeScenario(file, data, size)) __builtin_trap();
    try {
        uboemu::resetForTest(ubofuzz::sandbox());
    } catch (const emucommon::ScenarioError&) {
        return 0;  // refused with its reason: what a user should get
    }
    FreeHandleTable();
    ResetOpenSwitchesForTest();
    OrvDisableEventThreads();
    int adapters = 0;
    OrvEnumAdaptersW(nullptr, nullptr, &adapters, openEach);
    for (const wchar_t* name : {L"ubo0", L"ubo1"}) {
        ORV_HANDLE h = 0;
        if (OrvOpenAdapterW(name, nullptr, 7420, ORV_ACC_READ_ONLY, &h, nullptr) != ORV_STS_OK)
            continue;
        if (ORVAPI_CONTEXT* c = HandleToContext(h)) {
            try {
                CT_LoadPartitionCache(*c);
            } catch (ORV_STATUS) {
            }
        }
        OrvCloseAdapter(h);
    }
    FreeHandleTable();
    {
        ubo::drovan::QuonAdapter::clearLogicalDriveIDs();
        ubo::drovan::LinuxQuonConfigBuilder::forgetAnswered();
        auto lib = std::make_unique<ubo::drovan::QuonLib>();
        char* xml = new char[1]();
        lib->getSystemConfig(&xml);
        delete[] xml;
    }
    ubo::drovan::QuonNodes::replace({});
    uboemu::scenarioText();
    return 0;
}

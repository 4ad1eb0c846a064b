// An adapter opened for changes, with the identity the container operations
// read from the open (its container numbers, buses and limits), and the
// helpers to read back what the emulated adapter now holds.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fork_alone.h"
#include "tests/ubocli/api/core/config_fixture.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/device_services.h"
#include "ubocli/os/os_seam.h"
#include "ubocli/os/wire/orv_ids.h"

namespace ubotest {

using Json = nlohmann::json;

// The status `f` throws; 1 when it returns.
inline ubo::ORV_STATUS thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (ubo::ORV_STATUS st) {
        return st;
    }
    return ubo::ORV_STS_OK;
}

// The in-data (`bytes` of it) of every container command `code` sent since
// request `from`.
inline std::vector<std::vector<uint8_t>> containerDataSent(uint64_t from, uint32_t code,
                                                           size_t bytes) {
    std::vector<std::vector<uint8_t>> out;
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
        if (r.code == uboemu::kSendFib && AdapterTest::word(r.record, 32) == 2 &&
            AdapterTest::word(r.record, 36) == code)
            out.emplace_back(r.record.begin() + 64, r.record.begin() + 64 + bytes);
    return out;
}

// What the emulated /proc/scsi/scsi reads now.
inline std::string procScsi() {
    int fd = ubo::sys::os().open("/proc/scsi/scsi", O_RDONLY);
    std::string text;
    char buf[512];
    ssize_t n;
    while (fd >= 0 && (n = ubo::sys::os().read(fd, buf, sizeof buf)) > 0) text.append(buf, n);
    if (fd >= 0) ubo::sys::os().close(fd);
    return text;
}

// What `run` reports when a forked second process runs it, and whether
// that process wrote all of it and ended normally. The second process opens
// adapters without an event thread: its waits would move the emulated clock
// on as fast as the machine schedules it, so only `run`'s own polls move the
// adapter's jobs. An adapter this process opened with an event thread is
// closed first: the fork waits until every other thread has ended.
inline std::string inSecondProcess(const std::function<std::string()>& run, bool& ok) {
    ok = false;
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = forkAlone();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(fds[0]);
        ubo::OrvDisableEventThreads();
        const std::string report = run();
        const bool written =
            write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 2);
    }
    close(fds[1]);
    std::string report;
    char buf[256];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) report.append(buf, got);
    close(fds[0]);
    int status = 0;
    ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return report;
}

// `n` disks of one disk set on bus 0, each of 100,128 blocks.
inline std::string disksOfOneSet(int n) {
    return R"("disk_sets": [{"label": "set"}], )" + disks(n, 100128, R"(, "disk_set": 0)");
}

class LifecycleTest : public ConfigTest {
  protected:
    ubo::ORVAPI_CONTEXT& openRw(const std::string& adapter, const std::string& top = "") {
        ubo::ORVAPI_CONTEXT& c = openWith(adapter, ubo::ORV_ACC_READ_WRITE, top);
        ubo::ORV_GENERAL_INFO& g = c.generalInformation;
        g.highestContainer = 63;
        g.containerCountWord = 24;
        g.busCount = 2;
        g.osType = 5;
        c.busKinds[0] = c.busKinds[1] = 1;
        return c;
    }
    // The adapter's description as the emulator keeps it.
    static Json adapterDoc() { return Json::parse(uboemu::scenarioText())["ubo"]["adapters"][0]; }
    // The configuration the adapter holds: its description without the
    // jobs' clock bookkeeping.
    static std::string configuration() {
        Json a = adapterDoc();
        if (a.contains("tasks"))
            for (Json& t : a["tasks"]) t.erase("last_ms");
        return a.dump(1);
    }
    // The id the adapter knows container `number` by.
    static ORV_CONTAINER_ID idOf(ubo::ORVAPI_CONTEXT& c, uint32_t number) {
        ORV_CONTAINER_ID id{};
        ubo::FillContainerId(c, number, id);
        id.number = number;
        return id;
    }
    // The container of that number in the description, or null.
    static Json containerDoc(uint32_t number) {
        for (const Json& k : adapterDoc().value("containers", Json::array()))
            if (k.contains("type") && k.value("number", -1) == static_cast<int>(number)) return k;
        return nullptr;
    }
};

}  // namespace ubotest

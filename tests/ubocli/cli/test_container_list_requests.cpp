// What `container list` asks the adapter: each container's record, its
// members' and partitions' records, the disks' sets, the host's disks and the
// jobs are asked for once per command, however many rows need them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/os/access_type.h"

namespace {

using ubotest::RecordingCli;

constexpr uint32_t kSendFib = 0x42008;
constexpr uint32_t kContainerCount = 8;

class ContainerListRequests : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        // A labelled volume, a RAID-5 with a running job, a mirror with a
        // missing drive and a stripe of two mirrors, on disks they share.
        load(R"({"ubo": {"adapters": [{
            "info": {"container_count": 8, "host_visible_containers": 6},
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280},
                      {"bus": 0, "target": 1, "capacity": 2097280},
                      {"bus": 0, "target": 2, "capacity": 2097280}],
            "missing_disks": [{"bus": 0, "target": 9}],
            "containers": [
              {"number": 0, "type": "volume", "label": "Data",
               "members": [{"disk": 0, "size": 204800}]},
              {"number": 1, "type": "raid5",
               "members": [{"disk": 0, "size": 204800}, {"disk": 1, "size": 204800},
                           {"disk": 2, "size": 204800}]},
              {"number": 2, "type": "mirror",
               "members": [{"disk": 1, "size": 204800}, {"missing_disk": 0, "size": 204800}]},
              {"number": 3, "type": "raid10"},
              {"number": 6, "type": "mirror", "parent": 3,
               "members": [{"disk": 0, "size": 102400}, {"disk": 1, "size": 102400}]},
              {"number": 7, "type": "mirror", "parent": 3,
               "members": [{"disk": 2, "size": 102400}, {"disk": 1, "size": 102400}]}],
            "tasks": [{"id": 5, "job": "raid5_scrub", "container": 1, "done": 40}]}]}})");
        ubo::ORV_HANDLE h = 0;
        ASSERT_EQ(ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &h, nullptr),
                  1);
        ASSERT_EQ(cli.AttachAdapter(h, 0), 1);
        cli.AddRootList(&ubo::kMainRootList);
    }
    void TearDown() override {
        if (cli.Session->Handle != 0) ubo::OrvCloseAdapter(cli.Session->Handle);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    // The requests the command sent from this thread (not the event thread's polls).
    std::vector<uboemu::RecordedRequest> Run(const char* line) {
        cli.paged.clear();
        const uint64_t mark = uboemu::requestCount();
        cli.ExecuteLine(line);
        // All of them are still in the emulator's log.
        EXPECT_LT(uboemu::requestCount() - mark, 1000u) << line;
        return uboemu::ownRequestsSince(mark);
    }
    static uint32_t word(const uboemu::RecordedRequest& r, size_t at) {
        uint32_t v = 0;
        if (at + 4 <= r.record.size()) std::memcpy(&v, r.record.data() + at, 4);
        return v;
    }
    RecordingCli cli;
};

TEST_F(ContainerListRequests, NoRequestIsSentTwice) {
    for (const char* line : {"container list", "container list /full"}) {
        const std::vector<uboemu::RecordedRequest> sent = Run(line);
        ASSERT_NE(cli.paged.find("Stripe"), std::string::npos) << line << cli.paged;
        if (std::string(line).ends_with("/full")) {
            EXPECT_NE(cli.paged.find("%"), std::string::npos) << cli.paged;  // the job's progress
        }
        std::map<std::pair<uint32_t, std::vector<uint8_t>>, int> seen;
        std::map<uint32_t, int> records;  // container records asked, by number
        for (const uboemu::RecordedRequest& r : sent) {
            const std::pair<uint32_t, std::vector<uint8_t>> key{r.code, r.record};
            std::string what = "request " + std::to_string(r.code);
            if (r.code == kSendFib)
                what += " (FIB " + std::to_string(word(r, 4) & 0xFFFF) + ", words " +
                        std::to_string(word(r, 32)) + "/" + std::to_string(word(r, 36)) + "/" +
                        std::to_string(word(r, 40)) + ")";
            EXPECT_EQ(++seen[key], 1) << line << ": " << what << " sent again";
            if (r.code == kSendFib && (word(r, 4) & 0xFFFF) == 500 && word(r, 36) == 178)
                ++records[word(r, 40)];
        }
        // The walk asks each container number once, the members included.
        EXPECT_EQ(records.size(), kContainerCount) << line;
    }
}

}  // namespace

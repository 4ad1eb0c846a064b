#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "emu/ubo/handlers.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "tests/ubocli/cli/cli_test_support.h"
#include "ubocli/api/core/adapter_open.h"
#include "ubocli/api/core/handle_table.h"
#include "ubocli/api/core/orv_context.h"
#include "ubocli/cli/command_tables.h"
#include "ubocli/cli/param_list.h"
#include "ubocli/os/access_type.h"

namespace {

using Json = nlohmann::json;
using ubotest::RecordingCli;

// The controller commands on a session whose adapter has a cluster partner:
// two emulated adapters, the second entered in the first one's adapter
// list as its partner.
class MaintenanceCommandTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ubo::FreeHandleTable();
        ubo::ResetOpenSwitchesForTest();
        load(R"({"ubo": {"adapters": [{"host": 0, "disks": [{"bus": 0, "target": 0}]},
                                      {"host": 1, "disks": [{"bus": 0, "target": 0}]}]}})");
        ASSERT_EQ(
            ubo::OrvOpenAdapterA("ubo0", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &own, nullptr), 1);
        ASSERT_EQ(
            ubo::OrvOpenAdapterA("ubo1", nullptr, 7420, ubo::ORV_ACC_READ_WRITE, &partner, nullptr),
            1);
        ASSERT_EQ(cli.AttachAdapter(own, 1), 1);
        ubo::ORVAPI_CONTEXT& c = *ubo::HandleToContext(own);
        c.adapterList[1] = c.adapterList[0];
        c.adapterList[1].handle = partner;
        c.adapterListCount = 2;
        cli.AdapterCount = 2;
        cli.paged.clear();
    }
    void TearDown() override {
        ubo::HandleToContext(own)->adapterListCount = 1;
        ubo::OrvCloseAdapter(partner);
        ubo::OrvCloseAdapter(own);
        cli.Session->Handle = 0;
        ubo::FreeHandleTable();
    }
    static Json adapterDoc(int i) {
        return Json::parse(uboemu::scenarioText())["ubo"]["adapters"][i];
    }
    static Json setting(int i, const char* name) {
        Json a = adapterDoc(i);
        return a.contains("settings") && a["settings"].contains(name) ? a["settings"][name]
                                                                      : Json();
    }
    // The adapters (by host) that received container command `code` since
    // request `from`.
    static std::vector<int> hostsOfContainerCommand(uint64_t from, uint32_t code) {
        std::vector<int> hosts;
        for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from))
            if (r.code == uboemu::kSendFib && word(r.record, 4) % 0x10000 == 500 &&
                word(r.record, 32) == 2 && word(r.record, 36) == code)
                hosts.push_back(r.host);
        return hosts;
    }
    static uint32_t word(const std::vector<uint8_t>& b, size_t off) {
        uint32_t v = 0;
        if (off + 4 <= b.size()) std::memcpy(&v, b.data() + off, 4);
        return v;
    }
    static constexpr uint32_t kPanicOnBreak = 126;
    static ubo::CParamValue number(int64_t v) { return ubo::CParamValue{ubo::CParamInt(v)}; }
    static ubo::CParamValue flag(bool v) {
        ubo::CParamBool b;
        b.SetValue(v ? 1 : 0);
        return ubo::CParamValue{b};
    }

    RecordingCli cli;
    ubo::ORV_HANDLE own = 0, partner = 0;
};

TEST_F(MaintenanceCommandTest, PauseIsRefusedOnAClusterWithoutARequest) {
    ubo::CParamList params;
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(ubo::CmdControllerPauseIo(cli, params), 0);
    EXPECT_EQ(cli.paged,
              "Command Error: <This command is not available in a clustered environment.>\n");
    EXPECT_TRUE(uboemu::ownRequestsSince(mark).empty());
}

// (code, first parameter) of the container commands the open adapter
// received since request `from`.
std::vector<std::pair<uint32_t, uint32_t>> sentSince(uint64_t from) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const uboemu::RecordedRequest& r : uboemu::requestsSince(from)) {
        uint32_t w[11] = {};
        if (r.code != uboemu::kSendFib || r.host != 0 || r.record.size() < sizeof w) continue;
        std::memcpy(w, r.record.data(), sizeof w);
        if (w[1] % 0x10000 == 500 && w[8] == 2) out.emplace_back(w[9], w[10]);
    }
    return out;
}

constexpr uint32_t kPauseIo = 65, kReleaseIo = 66;

TEST_F(MaintenanceCommandTest, PauseWithoutANumberLastsOneHundredFiftySeconds) {
    cli.AdapterCount = 1;
    ubo::CParamList params;
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(ubo::CmdControllerPauseIo(cli, params), 1) << cli.paged;
    const auto sent = sentSince(mark);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(kPauseIo, 150u));
}

// Pausing for 0 seconds resumes: an adapter that is not paused is paused
// briefly, then released.
TEST_F(MaintenanceCommandTest, PauseForZeroSecondsResumes) {
    cli.AdapterCount = 1;
    ubo::CParamList params;
    params.AddParam(number(0));
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(ubo::CmdControllerPauseIo(cli, params), 1) << cli.paged;
    const auto sent = sentSince(mark);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, kPauseIo);
    EXPECT_EQ(sent[1].first, kReleaseIo);
}

// The bus reset and the panic-on-break option act on the adapter that
// /cluster_partner names, not on the open one.
TEST_F(MaintenanceCommandTest, ThePartnerSwitchSelectsTheAdapterActedOn) {
    ubo::CParamList reset;
    reset.AddParam(number(0));
    reset.AddSwitch(number(1), "/cluster_partner");
    EXPECT_EQ(ubo::CmdControllerResetScsiBus(cli, reset), 1) << cli.paged;
    EXPECT_EQ(setting(1, "bus_resets"), Json::parse("[0]"));
    EXPECT_TRUE(setting(0, "bus_resets").is_null());

    ubo::CParamList panic;
    panic.AddParam(flag(true));
    panic.AddSwitch(number(1), "/cluster_partner");
    const uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(ubo::CmdConfigDiagnosticPanicOnBreak(cli, panic), 1) << cli.paged;
    EXPECT_EQ(hostsOfContainerCommand(mark, kPanicOnBreak), std::vector<int>{1});
}

// The disk command has no /cluster_partner: on a cluster it works on the
// open adapter's disk instead of asking for a partner number.
TEST_F(MaintenanceCommandTest, DeadPartitionsAreRemovedWithoutAPartnerNumber) {
    ubo::CParamList params;
    params.AddParam(ubo::CParamValue{ubo::CParamScsiDevice(0, 0, 0)});
    ubo::CmdDiskRemoveDeadPartitions(cli, params);
    EXPECT_EQ(cli.paged.find("Clustered adapter"), std::string::npos) << cli.paged;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Without /cluster_partner the text dump has a pass per adapter, and the
// structure dump takes the first adapter without asking for a number.
TEST_F(MaintenanceCommandTest, DumpsOnAClusterWithoutThePartnerSwitch) {
    ubo::CParamList text;
    EXPECT_EQ(ubo::CmdDiagnosticDumpText(cli, text), 1) << cli.paged;
    EXPECT_EQ(occurrences(cli.paged, "HISTORY BUFFER FROM CONTROLLER"), 2u);
    EXPECT_EQ(occurrences(cli.paged, "Dump Complete."), 1u);

    cli.paged.clear();
    ubo::CParamList structures;
    ubo::CParamString file;
    file.SetValue("/tmp/structs");  // in the sandbox
    structures.AddParam(ubo::CParamValue{file});
    EXPECT_EQ(ubo::CmdDiagnosticDumpStructures(cli, structures), 1) << cli.paged;
    EXPECT_EQ(cli.paged,
              "Important internal container structure were dumped to file \"/tmp/structs\"");
}

// Automatic failover is on by default on an OEM-code-3 board, off on others.
TEST_F(MaintenanceCommandTest, AutomaticFailoverDefaultsByOemCode) {
    struct Case {
        uint32_t oem;
        int given;  // -1 absent, else the switch's value
        uint32_t option;
    };
    const Case cases[] = {{3, -1, 4}, {3, 0, 0}, {3, 1, 4}, {4, -1, 0}, {1, 1, 4}, {1, 0, 0}};
    for (const Case& k : cases) {
        cli.ContextInfo->oemCode = k.oem;
        ubo::CParamList params;
        params.AddSwitch(number(0), "/cluster_partner");
        if (k.given >= 0) params.AddSwitch(flag(k.given != 0), "/failover_enabled");
        EXPECT_EQ(ubo::CmdControllerSetAutomaticFailover(cli, params), 1) << cli.paged;
        EXPECT_EQ(setting(0, "failover_option"), Json(k.option)) << k.oem << " " << k.given;
    }
}

}  // namespace

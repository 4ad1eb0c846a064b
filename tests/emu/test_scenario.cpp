// Scenarios: the default machine, the JSON format and its write-back, state
// shared between processes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "emu/common/default_machines.h"
#include "emu_test_util.h"

using namespace emutest;
using nlohmann::json;

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Scenarios : public EmuTest {};

// This used to abort the process from the write-back in a destructor. Now a
// change that cannot be written (a node name that is no UTF-8 text) is
// reported, and the file keeps the last good machine.
TEST_F(Scenarios, WriteBackThatCannotBeWrittenLeavesTheLastGoodFile) {
    std::string path = root.path() + "/scenario.json";
    std::string before = fileText(path);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vkemu::emuMknod("/dev/vk\xff", S_IFCHR | 0600, makedev(254, 9)), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fileText(path), before);
    EXPECT_NE(err.find("cannot write " + path), std::string::npos) << err;
}

TEST_F(Scenarios, FreshSandboxIsSeededWithTheDefaultMachine) {
    json seeded = json::parse(fileText(root.path() + "/scenario.json"));
    // This family's default machine, host and all, and family B's beside it
    // for ubocli-emu in the same sandbox.
    const json own = json::parse(vkemu::defaultScenarioText());
    for (auto part = own.begin(); part != own.end(); ++part)
        EXPECT_EQ(seeded[part.key()], *part) << part.key();
    EXPECT_EQ(seeded["ubo"], json::parse(emucommon::uboDefaultMachine())["ubo"]);
    EXPECT_EQ(seeded["drovan"], json::parse(emucommon::uboDefaultMachine())["drovan"]);
    vkemu::Scenario sc = vkemu::Scenario::compile(seeded);
    EXPECT_EQ(sc.host.machine, "i686");
    ASSERT_EQ(sc.controllers.size(), 3u);
    const vkemu::Controller& f4 = sc.controllers[0];
    EXPECT_EQ(f4.family, 4);
    EXPECT_EQ(f4.drives.size(), 8u);
    ASSERT_EQ(f4.units.size(), 2u);
    EXPECT_EQ(seeded["controllers"][0]["units"][0]["type"], "raid5");
    EXPECT_EQ(seeded["controllers"][0]["units"][1]["type"], "raid1");
    EXPECT_TRUE(seeded["controllers"][0]["battery"]["present"]);
    EXPECT_EQ(sc.controllers[1].family, 7);
    EXPECT_EQ(sc.controllers[1].drives.size(), 4u);
    EXPECT_EQ(sc.controllers[2].family, 3);
    EXPECT_EQ(sc.controllers[2].drives.size(), 4u);
    // Sandbox skeleton for the programs' own files.
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/var/log"));
    EXPECT_TRUE(std::filesystem::is_directory(root.path() + "/var/lock"));
}

TEST_F(Scenarios, WriteBackKeepsEveryFieldAndForm) {
    const char* text = R"({
      "host": {"machine": "x86_64", "time": 1262304000, "utc_offset": -18000},
      "controllers": [{
        "host": 0, "family": 8, "bus": "0x2200",
        "params": {"0x403": {"10": 1, "0x1A": 512}, "0x8006": {"3": "BBU-SERIAL", "64": [1, 2]},
                   "9": {"5": {"hex": "00ff"}}},
        "expanders": [{"phys": 8, "later": {"kept": true}}],
        "drives": [{"port": 0, "smart": "later issues"}]
      }]})";
    load(text);
    json want = json::parse(text);
    EXPECT_EQ(scenario(), want) << "a write-back changes nothing it does not own";
    vkemu::resetForTest(root.path());  // as the next process would
    EXPECT_EQ(scenario(), want);

    // Values the firmware writes keep their form (byte 1 is 5 on this x86_64 host).
    auto setText = corvaneParam(0x53, 0x8006, 3, 20, 5);
    std::memcpy(setText.data() + 8, "NEW", 3);
    ASSERT_EQ(setText.send(0), 0);
    auto setNumber = corvaneParam(0x53, 0x403, 26, 4, 5);  // written as 0x1A by the author
    put32(setNumber.data() + 8, 0x300);
    ASSERT_EQ(setNumber.send(0), 0);
    auto setBinary = corvaneParam(0x53, 0x8006, 7, 32, 5);
    setBinary.data()[8] = 0xAB;
    setBinary.data()[39] = 0xCD;
    ASSERT_EQ(setBinary.send(0), 0);
    ASSERT_EQ(setText.firmwareStatus() | setNumber.firmwareStatus() | setBinary.firmwareStatus(),
              0);
    json doc = scenario()["controllers"][0]["params"];
    EXPECT_EQ(doc["0x8006"]["3"], "NEW");
    EXPECT_EQ(doc["0x403"]["0x1A"], 0x300);
    EXPECT_FALSE(doc["0x403"].contains("26"));
    EXPECT_EQ(doc["0x8006"]["7"]["hex"], "ab" + std::string(60, '0') + "cd");
    vkemu::resetForTest(root.path());
    auto get = corvaneParam(0x52, 0x8006, 7, 32, 5);
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(get.data()[8], 0xAB);
    EXPECT_EQ(get.data()[39], 0xCD);
}

TEST_F(Scenarios, UnusableScenariosNameTheirField) {
    struct Case {
        const char* doc;
        const char* mentions;
    } cases[] = {
        {R"([1, 2])", "expected a JSON object"},
        {R"({"host": {"style": "devfs"}})", "host.style"},
        {R"({"host": {"uid": -1}})", "host.uid"},
        {R"({"controllers": [{"family": 7}]})", "controllers[0].host"},
        {R"({"controllers": [{"host": 0}]})", "controllers[0]"},
        {R"({"controllers": [{"host": 0, "family": 5}]})", "controllers[0].family"},
        {R"({"controllers": [{"host": 0, "family": 7, "architecture": 9}]})", "family 9, not 7"},
        {R"({"controllers": [{"host": 0, "family": 4, "prefix": "vke"}]})",
         "controllers[0].family"},
        {R"({"controllers": [{"host": 0, "family": 7}, {"host": 0, "family": 4}]})", "used twice"},
        {R"({"controllers": [{"host": 0, "family": 7, "prefix": "vkz"}]})", "prefix"},
        {R"({"controllers": [{"host": 0, "family": 7, "minor": 1}, {"host": 1, "family": 7, "minor": 1}]})",
         "already belongs"},
        {R"({"controllers": [{"host": 0, "family": 3, "drives": [{"port": 16}]}]})",
         "drives[0].port"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 1}],
                              "units": [{"unit": 0, "ports": [2]}]}]})",
         "units[0].ports[0]"},
        {R"({"controllers": [{"host": 0, "family": 7, "params": {"0x402": {"3": {"hex": "abc"}}}}]})",
         "params.0x402.3"},
        {R"({"controllers": [{"host": 0, "family": 7, "params": {"table": {"3": 1}}}]})",
         "params.table"},
        {R"({"devices": {"/etc/passwd": {"type": "char"}}})", "devices./etc/passwd"},
        {R"({"devices": {"/dev/x": {"type": "symlink"}}})", "devices./dev/x"},
        {R"({"drivers": [{"prefix": "vka"}, {"prefix": "vka"}]})", "drivers[1]"},
        // null is no value: the host name is not left to its default, nor a
        // unit's ports to none, which would show a unit of no drives.
        {R"({"host": {"hostname": null}})", "host.hostname: expected a text"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}],
                              "units": [{"unit": 0, "ports": null}]}]})",
         "controllers[0].units[0].ports: expected an array"},
        {R"({"controllers": [{"host": 0, "family": 7, "enclosures": [
              {"protocol": "ses", "position": 0, "enclosure": null}]}]})",
         "controllers[0].enclosures[0].enclosure: expected an object, or false for none"},
        {R"({"controllers": [{"host": 0, "family": 7, "enclosures": [
              {"protocol": "ses", "position": 0, "enclosure": true}]}]})",
         "controllers[0].enclosures[0].enclosure: expected an object, or false for none"},
        // What a request alone reads, held to its kind: a task rate given as
        // a text ran the tasks at the default rate, a Tarsis event word of
        // code 0 reads as the queue's end, and a foreign configuration that
        // is no object was never imported.
        {R"({"controllers": [{"host": 0, "family": 7, "task_rate": "xyz"}]})",
         "controllers[0].task_rate: expected an integer"},
        {R"({"controllers": [{"host": 0, "family": 7, "task_rate": 101}]})",
         "controllers[0].task_rate: value 101 outside 0..100"},
        {R"({"controllers": [{"host": 0, "family": 3, "aens": {"0": 773}}]})",
         "controllers[0].aens: expected an array"},
        {R"({"controllers": [{"host": 0, "family": 3, "aens": [773, 70000]}]})",
         "controllers[0].aens[1]: value 70000 outside 0..65535"},
        {R"({"controllers": [{"host": 0, "family": 3, "aens": [773, "0x0300"]}]})",
         "controllers[0].aens[1]: code 0 is no event: the queue would read empty there"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0, "foreign": "raid1"}]}]})",
         "controllers[0].drives[0].foreign: expected an object"},
        // A foreign configuration is the description of the unit an import
        // makes of it, held to a unit's rules: each of these loaded, and the
        // import then failed with an error no controller gives, or found no
        // drive on the port and said nothing.
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "xyz", "ports": [1, 2]}}, {"port": 2}]}]})",
         "controllers[0].drives[1].foreign.type: expected raid0, raid1"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": "x"}}]}]})",
         "controllers[0].drives[1].foreign.ports: expected an array"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": [1, 2], "status": "bogus"}},
             {"port": 2}]}]})",
         "controllers[0].drives[1].foreign.status: unknown status"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid5", "ports": [1, 2, 3], "stripe": "big"}},
             {"port": 2}, {"port": 3}]}]})",
         "controllers[0].drives[1].foreign.stripe: expected an integer"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": [1, 2], "name": 5}}, {"port": 2}]}]})",
         "controllers[0].drives[1].foreign.name: expected a text"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": [1, 99]}}]}]})",
         "controllers[0].drives[1].foreign.ports[1]: no port 99 on the controller"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid10"}}]}]})",
         "controllers[0].drives[1].foreign.ports: expected at least two groups of 2 drives"},
        // Its own shape, whatever the controller holds: a port named twice,
        // a unit of no drives, and an unknown type with no ports to read by;
        // a unit of no ports has a type one has all the same.
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": [1, 1]}}]}]})",
         "controllers[0].drives[1].foreign.ports[1]: port named twice"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid1", "ports": []}}]}]})",
         "controllers[0].drives[1].foreign.ports: a unit needs at least one drive"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "xyz", "ports": []}}]}]})",
         "controllers[0].drives[1].foreign.type: expected raid0, raid1"},
        {R"({"controllers": [{"host": 0, "family": 7, "units": [{"unit": 0, "type": "xyz"}]}]})",
         "controllers[0].units[0].type: expected raid0, raid1"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
             {"port": 1, "foreign": {"type": "raid5", "ports": [0, 1, 2],
                                     "source": {"type": "raid1", "ports": [0, 9]}}}]}]})",
         "controllers[0].drives[1].foreign.source.ports[1]: no port 9 on the controller"},
        // The id after the last one a controller has is no id.
        {R"({"controllers": [{"host": 0, "family": 7, "events": [
             {"sequence": 4294967295, "code": 1}, {"code": 2}]}]})",
         "controllers[0].events[1]: no sequence id is left after 4294967295"},
        // The host by the rule ubocli-emu reads it by: the clock it alone
        // uses, and each uname text named by its own path.
        {R"({"host": {"clock": "stopped"}})", "host.clock: expected running or held"},
        {R"({"host": {"hostname": "01234567890123456789012345678901234567890123456789012345678901234"}})",
         "host.hostname: at most 64 characters"},
        // A key given twice would lose one value at the next write-back.
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 1, "port": 2}]}]})",
         "controllers[0].drives[0].port: given twice"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 18446744073709551615}]}]})",
         "drives[0].port: value 18446744073709551615 outside"},
        // A task's clock, which a status read multiplies out.
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
             "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "status": "verifying",
                        "rate": 9223372036854775807, "since": 0}]}]})",
         "units[0].rate: value 9223372036854775807 outside 0..100"},
        {R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1}],
             "units": [{"unit": 0, "type": "raid1", "ports": [0, 1], "status": "verifying",
                        "rate": 1, "since": -9223372036854775808}]}]})",
         "units[0].since: value -9223372036854775808 outside 0..9223372036854775807"},
    };
    std::string before = vkemu::scenarioText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        try {
            load(c.doc);
            ADD_FAILURE() << "accepted";
        } catch (const vkemu::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(vkemu::scenarioText(), before) << "a refused scenario leaves the machine as it was";
    EXPECT_THROW(load("{not json"), vkemu::ScenarioError);
}

// A foreign configuration is read by its own shape, never by what the
// controller holds: whether the drives it names, its source's too, are there
// and free is for the import to find. The first two were refused; the third
// loaded only because the unit holding the drive was unit 0.
TEST_F(Scenarios, ForeignConfigurationsLoadWhateverTheControllerHolds) {
    const char* const docs[] = {
        // A source drive that is not there, as a member that is not there.
        R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0},
            {"port": 1, "foreign": {"type": "raid5", "ports": [1, 2, 3],
                                    "source": {"type": "raid1", "ports": [1, 3]}}}]}]})",
        // A source drive in a unit, of number 0 or not.
        R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1},
            {"port": 2, "foreign": {"type": "raid5", "ports": [1, 2, 3],
                                    "source": {"type": "raid1", "ports": [1, 2]}}}],
            "units": [{"unit": 1, "type": "raid1", "ports": [0, 1]}]}]})",
        R"({"controllers": [{"host": 0, "family": 7, "drives": [{"port": 0}, {"port": 1},
            {"port": 2, "foreign": {"type": "raid5", "ports": [1, 2, 3],
                                    "source": {"type": "raid1", "ports": [1, 2]}}}],
            "units": [{"unit": 0, "type": "raid1", "ports": [0, 1]}]}]})",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        EXPECT_NO_THROW(load(doc));
    }
}

// A field of the author's, n arrays deep around one number.
std::string nested(int n) {
    return std::string(size_t(n), '[') + "1" + std::string(size_t(n), ']');
}

// A deeply nested field the author wrote used to come back about 2 x depth^2
// bytes long from each write-back (a 20 KB scenario became 200 MB).
TEST_F(Scenarios, WriteBackGrowsLinearlyWithNesting) {
    std::string path = root.path() + "/scenario.json";
    auto written = [&](int depth) {
        std::string field = "[";
        for (int i = 0; i < 50; ++i) field += (i ? "," : "") + nested(depth);
        load(R"({"controllers": [{"host": 0, "family": 7, "notes": )" + field + "]}]}");
        return fileText(path).size();
    };
    size_t shallow = written(8), deep = written(28);
    // 50 x 20 more levels add 50 x 40 bytes to the compact text; a write-back
    // may spend a little on layout, but not a line per level.
    EXPECT_LE(deep - shallow, 2u * 50 * 40) << shallow << " -> " << deep;
    EXPECT_EQ(json::parse(fileText(path))["controllers"][0]["notes"][49], json::parse(nested(28)));
}

TEST_F(Scenarios, ScenarioNestedTooDeepIsRefusedWithItsField) {
    // The document, controllers, the controller and "notes" are four levels;
    // 32 are allowed.
    load(R"({"controllers": [{"host": 0, "family": 7, "notes": )" + nested(29) + "}]}");
    try {
        load(R"({"controllers": [{"host": 0, "family": 7, "notes": )" + nested(30) + "}]}");
        ADD_FAILURE() << "accepted";
    } catch (const vkemu::ScenarioError& e) {
        std::string what = e.what();
        EXPECT_EQ(what.rfind("controllers[0].notes[0][0]", 0), 0u) << what;
        EXPECT_NE(what.find("nested deeper than 32 levels"), std::string::npos) << what;
    }
}

TEST_F(Scenarios, BrokenFileIsReportedAndNeverOverwritten) {
    std::string path = root.path() + "/scenario.json";
    std::string broken = R"({"controllers": [{"host": "zero"}]})";
    std::ofstream(path) << broken;
    EXPECT_THROW(vkemu::resetForTest(root.path()), vkemu::ScenarioError);
    // Requests still get answers (no controllers), and the author's file stays.
    auto req = corvaneParam(0x52, 0x402, 3, 16);
    EXPECT_EQ(req.send(0), -1);
    EXPECT_EQ(vkemu::emuMknod("/dev/vka0", S_IFCHR | 0600, makedev(254, 0)), 0);
    EXPECT_EQ(fileText(path), broken);
}

TEST_F(Scenarios, StateCarriesOverToTheNextProcess) {
    auto set = corvaneParam(0x53, 0x403, 10, 1);
    set.data()[8] = 7;
    ASSERT_EQ(set.send(1), 0);
    vkemu::resetForTest(root.path());
    auto get = corvaneParam(0x52, 0x403, 10, 1);
    ASSERT_EQ(get.send(1), 0);
    EXPECT_EQ(get.data()[8], 7);
}

TEST_F(Scenarios, ChangesByOtherWritersAreSeenAtTheNextRequest) {
    // Another process (or the author) replaces the file while this one runs.
    json doc = json::parse(vkemu::defaultScenarioText());
    doc["controllers"][0]["serial"] = "EDITED";
    std::ofstream(root.path() + "/scenario.json") << doc.dump();
    auto get = corvaneParam(0x52, 0x402, 9, 20);
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(text(get.data() + 8, 20), "EDITED");
}

TEST_F(Scenarios, WriteBackCounterRevealsChangesTimestampsMiss) {
    // Another emulator rewrote the file; size and time stamp came out the same
    // (coarse clocks, reused inodes), but it counted its write-back.
    std::string path = root.path() + "/scenario.json";
    struct ::stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string textNow = fileText(path);
    size_t at = textNow.find("L3200A06180117");
    ASSERT_NE(at, std::string::npos);
    textNow.replace(at, 14, "L3200A06189999");
    {
        std::fstream f(path, std::ios::in | std::ios::out);
        f << textNow;
    }
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    int lock = ::open((root.path() + "/.scenario.lock").c_str(), O_RDWR);
    ASSERT_GE(lock, 0);
    uint8_t counter[8] = {};
    ASSERT_EQ(::pread(lock, counter, 8, 0), 8);
    ++counter[0];
    ASSERT_EQ(::pwrite(lock, counter, 8, 0), 8);
    ::close(lock);

    auto get = corvaneParam(0x52, 0x402, 9, 20);
    ASSERT_EQ(get.send(0), 0);
    EXPECT_EQ(text(get.data() + 8, 20), "L3200A06189999");
}

TEST_F(Scenarios, TwoProcessesWritingAtOnceLoseNoUpdate) {
    constexpr int kRounds = 60;
    // The emulator starts no thread: the child takes over no lock another
    // thread holds.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child sets 0x403/10 on host 0; it exits without running gtest's teardown.
        int bad = 0;
        for (int i = 1; i <= kRounds; ++i) {
            auto set = corvaneParam(0x53, 0x403, 17, 1);
            set.data()[8] = static_cast<uint8_t>(i);
            if (set.send(0) != 0 || set.firmwareStatus() != 0) ++bad;
        }
        _exit(bad);
    }
    for (int i = 1; i <= kRounds; ++i) {
        auto set = corvaneParam(0x53, 0x403, 18, 1);
        set.data()[8] = static_cast<uint8_t>(100 + i);
        ASSERT_EQ(set.send(0), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    vkemu::resetForTest(root.path());
    auto a = corvaneParam(0x52, 0x403, 17, 1);
    auto b = corvaneParam(0x52, 0x403, 18, 1);
    ASSERT_EQ(a.send(0), 0);
    ASSERT_EQ(b.send(0), 0);
    EXPECT_EQ(a.data()[8], kRounds);
    EXPECT_EQ(b.data()[8], 100 + kRounds);
}

}  // namespace

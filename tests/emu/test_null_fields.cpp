// null in a field of the family-A machine: refused at the load, naming the
// field, except where null has a meaning of its own (a member slot of a
// unit's `ports` whose drive is gone, a SCSI host's `stats` with no stats
// file). Walked over the default machine and every machine the transcripts
// write, each field once, so that a field the load learns to read is walked
// without a row of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emu/common/default_machines.h"
#include "emu/common/scenario_json.h"
#include "emu/vk/scenario.h"

namespace {

using VkJson = vkemu::Json;

// What the load says of a machine: its refusal, or nothing when it loads.
std::string loadError(const VkJson& doc) {
    try {
        vkemu::Scenario::compile(doc);
        return {};
    } catch (const vkemu::ScenarioError& e) {
        return e.what();
    }
}

VkJson parsed(const std::string& text) {
    return emucommon::parseScenario<VkJson>(text, emucommon::Family::Vk);
}

// The machines the transcripts write: each JSON text of a here-document
// that is a machine the load takes.
std::vector<std::pair<std::string, VkJson>> suiteMachines() {
    std::vector<std::pair<std::string, VkJson>> out;
    const std::filesystem::path dir =
        std::filesystem::path(TEST_FIXTURES) / ".." / "e2e" / "vk_cli";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".t") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        std::string line, text;
        bool inside = false;
        for (int n = 1; std::getline(in, line); ++n) {
            if (inside && line == "  > JSON") {
                inside = false;
                try {
                    VkJson doc = parsed(text);
                    if (doc.is_object() && loadError(doc).empty())
                        out.emplace_back(file.filename().string() + ":" + std::to_string(n),
                                         std::move(doc));
                } catch (const std::exception&) {  // a here-document that is no machine
                }
            } else if (inside) {
                text += line.size() > 4 ? line.substr(4) : "";
                text += "\n";
            } else if (line.rfind("  $ ", 0) == 0 && line.size() > 8 &&
                       line.compare(line.size() - 8, 8, "<<'JSON'") == 0) {
                inside = true;
                text.clear();
            }
        }
    }
    return out;
}

// Every key of every object of `j`, by its JSON pointer and its path as the
// load names it ("controllers[0].units[1].ports").
void givenFields(const VkJson& j, const VkJson::json_pointer& at, const std::string& path,
                 std::vector<std::pair<VkJson::json_pointer, std::string>>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string p = path.empty() ? it.key() : path + "." + it.key();
            out.emplace_back(at / it.key(), p);
            givenFields(*it, at / it.key(), p, out);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            givenFields(j[i], at / i, path + "[" + std::to_string(i) + "]", out);
    }
}

// A path with its entries' numbers left out: "controllers[].units[].ports".
std::string folded(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        out += path[i];
        if (path[i] == '[')
            while (i + 1 < path.size() && path[i + 1] != ']') ++i;
    }
    return out;
}

// Refused naming the field itself or a field within it; a section as the
// load names it ("scenario.host").
bool namesField(const std::string& error, const std::string& path) {
    if (path.find_first_of(".[") == std::string::npos && error.rfind("scenario.", 0) == 0)
        return namesField(error.substr(9), path);
    return error.size() > path.size() && error.compare(0, path.size(), path) == 0 &&
           (error[path.size()] == ':' || error[path.size()] == '.' || error[path.size()] == '[');
}

TEST(NullFields, NullIsRefusedWhereItMeansNothing) {
    std::vector<std::pair<std::string, VkJson>> machines = {
        {"the default machine", parsed(emucommon::vkDefaultMachine())}};
    for (auto& m : suiteMachines()) machines.push_back(std::move(m));
    // The transcripts write dozens of machines the load takes.
    EXPECT_GT(machines.size(), 40u);
    // Where null says something: no stats file for the SCSI host.
    const std::set<std::string> meaningful = {"host.scsi_hosts[].stats"};
    static const std::set<std::string> kSections = {"host", "drivers", "controllers", "devices"};
    std::set<std::string> walked;
    size_t rows = 0;
    for (const auto& [name, base] : machines) {
        ASSERT_EQ(loadError(base), "") << name;
        std::vector<std::pair<VkJson::json_pointer, std::string>> fields;
        givenFields(base, VkJson::json_pointer(), "", fields);
        for (const auto& [at, path] : fields) {
            if (!kSections.count(path.substr(0, path.find_first_of(".["))))
                continue;  // another family's section
            if (meaningful.count(folded(path)) || !walked.insert(folded(path)).second) continue;
            VkJson doc = base;
            doc[at] = nullptr;
            const std::string error = loadError(doc);
            ++rows;
            EXPECT_TRUE(namesField(error, path))
                << name << ": " << path << ": " << (error.empty() ? "loads" : error);
        }
    }
    EXPECT_GT(rows, 200u);
    // Where null has its meaning it loads: a member slot whose drive is gone.
    EXPECT_EQ(loadError(parsed(R"({"controllers": [{"host": 0, "family": 7,
        "drives": [{"port": 0}], "units": [{"unit": 0, "type": "raid1", "ports": [0, null],
        "status": "degraded"}]}]})")),
              "");
}

}  // namespace

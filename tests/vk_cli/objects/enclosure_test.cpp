#include <gtest/gtest.h>

#include <sstream>

#include "object_world.h"

using namespace objtest;

namespace {

// A family-8 controller with an SES shelf at position 1, a family-7
// controller with an SES shelf, and a family-6 controller with a SAF-TE one.
const char* kMachine = R"json({
  "controllers": [
    { "host": 0, "family": 8, "srl": 36, "ports": 4, "battery": {},
      "drives": [ { "port": 0 }, { "port": 1 } ],
      "enclosures": [
        { "position": 1, "vendor": "ACME", "product": "Shelf 4", "revision": "0100",
          "help": "Shelf 4: three slots.",
          "slots": [ { "port": 0 }, { "port": 1, "ident": true }, {} ],
          "supplies": [ {}, { "faults": 2 }, { "on": false } ],
          "fans": [ { "rpm": 5280, "speed_code": 2 }, { "fail": true, "rpm": 900 } ],
          "sensors": [ { "celsius": 40 }, { "celsius": -5, "limits": 12 },
                       { "state": "not-installed" } ],
          "alarms": [ {} ] } ] },
    { "host": 1, "family": 7, "srl": 36, "ports": 4, "battery": {},
      "drives": [ { "port": 2 } ],
      "enclosures": [
        { "position": 0, "slots": [ {}, { "port": 2 } ], "fans": [ {} ],
          "sensors": [ { "celsius": 30 } ], "alarms": [ { "tone": 2 } ] } ] },
    { "host": 2, "family": 6, "srl": 36, "ports": 4, "battery": {},
      "enclosures": [
        { "position": 0, "protocol": "saf-te", "fans": [ {} ], "supplies": [ {} ],
          "slots": [ { "port": 0 } ], "sensors": [ { "celsius": 27 } ], "alarms": [ {} ] } ] }
  ]
})json";

class Enclosures : public ObjectWorld {
  protected:
    void SetUp() override { load(kMachine); }
    // Standard output of one command line on a registry of its own; the
    // error it ends with, if any, after "ERROR ".
    std::string run(const std::string& line) {
        auto mgr = registry();
        std::stringstream words(line);
        std::string path;
        words >> path;
        std::string error;
        std::string out = stdoutOf(
            [&] { error = errorOf([&] { shell->resolvePath(*mgr, path)->execute(words); }); });
        return error.empty() ? out : out + "ERROR " + error;
    }
};

}  // namespace

TEST_F(Enclosures, Dump) {
    for (const char* line :
         {"/c0/e1 show", "/c0/e1 show all", "/e0 show", "/e1 show all",
          "/e1 show protocol controllers", "/c0/e1 show diag", "/c0/e1/slot1 show identify",
          "/c0/e1/alm0 set alarm=mute", "/c0/e1/fan0 set speed=99999999999"}) {
        std::cout << "== " << line << "\n" << run(line);
    }
    auto mgr = registry();
    mgr->showEnclosureSummary();
}

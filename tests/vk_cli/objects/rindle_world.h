// The newer controller families as the program builds them (the registry's
// own family classes) on a loaded machine, and one command line on one of
// them.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "object_world.h"

namespace objtest {

class RindleWorld : public ObjectWorld {
  protected:
    void reload(const std::string& scenario) {
        load(scenario);
        mgr = std::make_unique<ControllerMgr>();
    }
    Controller& ctl(const std::string& name) { return *mgr->getController(name); }
    // Runs "/cN <words>"; returns standard output and the error text.
    std::pair<std::string, std::string> run(const std::string& name, const std::string& words) {
        std::stringstream args(words);
        std::string error;
        std::string out = stdoutOf([&] { error = errorOf([&] { ctl(name).execute(args); }); });
        return {out, error};
    }
    std::unique_ptr<ControllerMgr> mgr;
};

}  // namespace objtest

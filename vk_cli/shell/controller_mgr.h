// The registry of controller objects, built anew from the drivers for every
// command line and deleted when the line is done.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vk_cli/access/api/handles.h"

class Controller;

class ControllerMgr {
  public:
    // The class a controller family is built as.
    struct ControllerClass {
        int family;
        Controller* (*make)(const std::string& name, int number, vk::ApiHandle handle);
    };
    // The family classes of this program.
    static const std::vector<ControllerClass>& familyClasses();

    // Lists the controllers and builds one object per controller of a known
    // family; a controller that cannot be built is reported on standard
    // error and left out. An unreadable controller list throws.
    ControllerMgr();
    // The same with another family table (for tests).
    explicit ControllerMgr(const std::vector<ControllerClass>& classes);
    virtual ~ControllerMgr();

    ControllerMgr(const ControllerMgr&) = delete;
    ControllerMgr& operator=(const ControllerMgr&) = delete;

    // Exact, case-sensitive lookup; code 3 when absent.
    Controller* getController(const std::string& name);
    int getControllerCount() const { return static_cast<int>(controllers.size()); }
    // In byte-wise name order: c0, c1, c10, c11, ..., c2.
    const std::map<std::string, Controller*>& getControllers() const { return controllers; }

  private:
    void build(const std::vector<ControllerClass>& classes);

    std::map<std::string, Controller*> controllers;
};

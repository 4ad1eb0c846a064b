/*
 * Keeps one module-wide record per command line and a stack of object scopes. Constructors push
 * onto the stack and destructors pop, so scopes must nest, and note walks the stack to decide
 * which objects a failure concerns.
 */
#include "vk_cli/core/failure_ledger.h"

#include <utility>

namespace failures {

namespace {

struct Scope {
    std::string object;
    ObjectScope::Reach reach;
};

Record g_record;
std::vector<Scope> g_scopes;

}  // namespace

ObjectScope::ObjectScope(std::string object, Reach reach) {
    g_scopes.push_back({std::move(object), reach});
}

ObjectScope::~ObjectScope() {
    g_scopes.pop_back();
}

void note() {
    if (g_scopes.empty()) g_record.ownWork = true;
    // Works innermost first and stops after an Own scope. With "/c0" (Part) around "/e0" (Own),
    // only "/e0" is noted.
    for (auto it = g_scopes.rbegin(); it != g_scopes.rend(); ++it) {
        g_record.objects.push_back(it->object);
        if (it->reach == ObjectScope::Reach::Own) break;
    }
}

void note(const std::string& object) {
    g_record.objects.push_back(object);
}

void cover(const std::string& path) {
    g_record.covered.push_back(path);
}

void coverNamed(const std::string& path) {
    if (path.find('*') == std::string::npos) cover(path);
}

Record take() {
    // The reset matters because a move leaves ownWork unchanged.
    Record taken = std::move(g_record);
    g_record = Record();
    return taken;
}

bool ownWorkFailed() {
    return g_record.ownWork;
}

}  // namespace failures

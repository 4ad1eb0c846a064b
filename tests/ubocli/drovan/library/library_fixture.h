// A sandbox holding the emulator's machine, and a Drovan object library
// over it: helpers that build the tree and find its nodes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "emu/ubo/emulator.h"
#include "tests/emu_ubo/ubo_emu_test_util.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_channels.h"
#include "ubocli/drovan/library/quon_devices.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_hard_drive.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/library/quon_logical_drive.h"
#include "ubocli/drovan/model/filter_collection.h"
#include "ubocli/drovan/transport/node_table.h"

namespace drovanlib {

using namespace ubo::drovan;
using Bytes = std::vector<uint8_t>;

// One adapter (driver moskev, host 3) with the given channels and arrays,
// and further adapter fields.
inline std::string adapterScenario(const std::string& channels, const std::string& arrays = "[]",
                                   const std::string& extra = "") {
    return R"({"drovan": {"adapters": [{"driver": "moskev", "host": 3, "major": 240)" + extra +
           R"(, "channels": )" + channels + R"(, "arrays": )" + arrays + "}]}}";
}

// One SATA channel with free disks 0 to n - 1 of 100,000 blocks; a further
// device may follow (JSON text).
inline std::string sataDisks(int n, const std::string& more = "") {
    std::string s = R"([{"type": "sata", "devices": [)";
    for (int i = 0; i < n; ++i)
        s += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) +
             R"(, "capacity": 100000})";
    if (!more.empty()) s += ", " + more;
    return s + "]}]";
}

// Equal counts and used bytes (the bytes past the count may differ).
inline bool sameBytes(const DevicePath& a, const DevicePath& b) {
    return a.count == b.count && std::equal(a.path, a.path + a.used(), b.path);
}

class LibraryTest : public ubotest::SandboxTest {
  protected:
    void SetUp() override {
        ubotest::SandboxTest::SetUp();
        QuonAdapter::clearLogicalDriveIDs();
        LinuxQuonConfigBuilder::forgetAnswered();
        QuonSafteManager::identifyTimers().clear();
        QuonSafteManager::slotHash().clear();
        QuonAdapter::lastRecoveryTime().clear();
        lib_ = std::make_unique<QuonLib>();
    }
    void TearDown() override {
        lib_.reset();
        QuonNodes::replace({});
    }

    // Rebuilds the tree; the XML it wrote.
    std::string rebuild() {
        char* xml = new char[1]();
        const ReturnStructure r = lib_->getSystemConfig(&xml);
        EXPECT_EQ(r.GetReturnCode(), 0);
        std::string text = xml;
        delete[] xml;
        return text;
    }
    QuonAdapter* adapter(int index = 0) {
        System* root = lib_->getSystem();
        if (index >= root->getChildCount()) return nullptr;
        return dynamic_cast<QuonAdapter*>(root->getChild(index));
    }
    // Every node of the class below the root, in breadth-first order.
    template <class T>
    std::vector<T*> all(const char* className) {
        std::vector<T*> out;
        FilterCollection* f = (new FilterCollection(lib_->getSystem()))->apply(className, false);
        for (int i = 0; i < f->size(); ++i) out.push_back(dynamic_cast<T*>(f->elementAt(i)));
        delete f;
        return out;
    }
    QuonHardDrive* drive(int channel, int id) {
        RaidObject* n = lib_->getSystem()->getObject(0, kUnset, kUnset, channel, id);
        return dynamic_cast<QuonHardDrive*>(n);
    }
    // The Drovan requests since the last reset of the record.
    static std::vector<Bytes> sent() {
        std::vector<Bytes> out;
        for (const uboemu::RecordedRequest& r : uboemu::recentRequests())
            if (r.code == 0xAAAA) out.push_back(r.record);
        return out;
    }
    static uint8_t opcode(const Bytes& b) { return b[60]; }
    // The requests sent since the mark (a count of requests).
    static uint64_t mark() { return uboemu::requestCount(); }
    static std::vector<Bytes> sentSince(uint64_t since) {
        EXPECT_LE(uboemu::requestCount() - since, 64u) << "more requests than the record keeps";
        std::vector<Bytes> out;
        for (const uboemu::RecordedRequest& r : uboemu::requestsSince(since))
            if (r.code == 0xAAAA) out.push_back(r.record);
        return out;
    }
    static std::vector<int> opcodesSince(uint64_t since) {
        std::vector<int> out;
        for (const Bytes& b : sentSince(since)) out.push_back(opcode(b));
        return out;
    }
    static DevicePath target(const Bytes& b) { return DevicePath::fromBytes(b.data() + 4); }
    // The data area of a request.
    static const uint8_t* dataOf(const Bytes& b) { return b.data() + 656; }
    QuonBasicLogicalDrive* logicalDrive(int index = 0) {
        auto lds = all<QuonBasicLogicalDrive>("QuonBasicLogicalDrive");
        return index < static_cast<int>(lds.size()) ? lds[static_cast<size_t>(index)] : nullptr;
    }

    std::unique_ptr<QuonLib> lib_;
};

}  // namespace drovanlib

// What Drovan adapters and the files beside them hand the object library:
// configuration pages, the arrays' on-disk metadata and event records (the
// controller's answers, spoiled by the input, see ubo_fuzz_seam.h), the
// event store that processes share under /var/lock, and a configuration
// block given to the import. The input is
//   u8 plan: each half names a step of the walk below (7-15: none; an
//   empty input reads as 0), run in the walk's order, so that each input
//   runs a short sequence;
//   u16 length, the event store's bytes;
//   u16 offset, u8 length, bytes laid over the exported block that is
//   imported back;
//   the rest spoils the controller's answers.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/ubo_fuzz_seam.h"
#include "ubocli/drovan/library/quon_adapter.h"
#include "ubocli/drovan/library/quon_enclosure.h"
#include "ubocli/drovan/library/quon_lib.h"
#include "ubocli/drovan/model/byte_buffer.h"
#include "ubocli/drovan/transport/node_table.h"

namespace {

using namespace ubo::drovan;

void writeStore(const std::vector<uint8_t>& bytes) {
    const std::string dir = ubofuzz::sandbox() + "/var/lock";
    ::mkdir((ubofuzz::sandbox() + "/var").c_str(), 0755);
    ::mkdir(dir.c_str(), 0755);
    std::ofstream out(dir + "/StorShMem-512-0-evt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void freeText(char*& text) {
    delete[] text;
    text = new char[1]();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ubofuzz::SpoilingSeam& seam = ubofuzz::seam();
    seam.use(nullptr);
    static const std::string machine = uboemu::defaultScenarioText();
    ubofuzz::startFrom(machine.c_str());
    QuonAdapter::clearLogicalDriveIDs();
    LinuxQuonConfigBuilder::forgetAnswered();
    QuonSafteManager::identifyTimers().clear();
    QuonSafteManager::slotHash().clear();
    QuonAdapter::lastRecoveryTime().clear();

    uint8_t plan = 0;
    if (size > 0) {
        plan = data[0];
        ++data;
        --size;
    }
    const unsigned first = plan & 15u, second = plan >> 4;
    auto planned = [first, second](unsigned step) { return step == first || step == second; };
    FuzzedDataProvider in(data, size);
    writeStore(in.ConsumeBytes<uint8_t>(in.ConsumeIntegral<uint16_t>()));
    const uint16_t overlayAt = in.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> overlay = in.ConsumeBytes<uint8_t>(in.ConsumeIntegral<uint8_t>());

    seam.use(&in);
    {
        auto lib = std::make_unique<QuonLib>();
        char* text = new char[1]();
        if (planned(0)) {
            lib->getSystemConfig(&text);
            freeText(text);
        }
        if (planned(1)) {
            lib->getEvents(Addr(0), 0, &text);
            freeText(text);
        }
        if (planned(2)) {
            lib->getTasks(Addr(0, 0, 0, kUnset, kUnset), &text);
            freeText(text);
        }
        if (planned(3))
            if (auto* a = dynamic_cast<QuonAdapter*>(lib->getSystem()->getChildCount() > 0
                                                         ? lib->getSystem()->getChild(0)
                                                         : nullptr)) {
                std::vector<ByteBuffer> records;
                a->getEventRecords(0, records);
            }
        ByteBuffer block(1608);
        if (planned(4) && lib->exportConfiguration(Addr(0), &block).GetReturnCode() == 0 &&
            block.getLength() > 0) {
            const size_t length = static_cast<size_t>(block.getLength());
            const size_t at = overlayAt % length;
            if (!overlay.empty())
                std::memcpy(block.getData() + at, overlay.data(),
                            std::min(overlay.size(), length - at));
            lib->importConfiguration(Addr(0), 2, &block);
        }
        if (planned(5)) lib->checkSpares(Addr(0));
        if (planned(6)) lib->getSystemConfig(&text);
        delete[] text;
    }
    QuonNodes::replace({});
    ubofuzz::finish();
    return 0;
}

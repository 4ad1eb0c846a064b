/*
 * Checks the adapter query routines against an emulated adapter: the general-information record,
 * partner lookup, the pause and OEM queries, the two senders that wrap a request in a record, and
 * the disk-set date stamp. Each fixture test loads a JSON scenario, opens an adapter context and
 * calls the routine. It then reads back what reached the emulated driver through requestCount()
 * and since(), with word() reading a field at a byte offset of a sent record. An unchanged request
 * count after a call shows that a size check refused it before anything was sent.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/core/adapter_queries.h"
#include "ubocli/api/core/vm_ioctl.h"
#include "ubocli/api/core/wide_string.h"
#include "ubocli/api/disksets/ds_transport.h"

namespace {

using namespace ubo;
using AdapterQueryTest = ubotest::AdapterTest;

TEST_F(AdapterQueryTest, TheLocalRecordOfANullHandle) {
    ORV_GENERAL_INFO r;
    // Filling the record with 0xAB makes any field the call leaves alone show up in the
    // byte-for-byte comparison below.
    std::memset(&r, 0xAB, sizeof r);
    OrvGetGeneralInformation(0, &r);
    EXPECT_EQ(r.apiVersion.major, 4);
    EXPECT_EQ(r.apiVersion.minor, 1);
    EXPECT_EQ(r.apiVersion.type, 4);
    EXPECT_EQ(r.apiVersion.buildNumber, 7420u);
    char model[32];
    NarrowFromWide(model, r.modelName, sizeof model);
    EXPECT_STREQ(model, "No Information");
    EXPECT_EQ(r.oemCode, 3u);
    EXPECT_EQ(r.osType, 5u);
    // Nothing else is set.
    ORV_GENERAL_INFO expect;
    // The expected image is all zero except the four fields checked above, so the memcmp over the
    // whole record, padding included, proves every other byte was cleared.
    std::memset(&expect, 0, sizeof expect);
    expect.apiVersion = r.apiVersion;
    std::memcpy(expect.modelName, r.modelName, sizeof r.modelName);
    expect.oemCode = 3;
    expect.osType = 5;
    EXPECT_EQ(std::memcmp(&r, &expect, sizeof r), 0);
    // An unknown handle gets the same fixed record; `unknown` starts uninitialised, so the match
    // shows the call writes every byte of it.
    ORV_GENERAL_INFO unknown;
    OrvGetGeneralInformation(0x4242, &unknown);
    EXPECT_EQ(std::memcmp(&unknown, &expect, sizeof r), 0);
}

TEST_F(AdapterQueryTest, AnOpenAdapterHandsOutItsRecordAndAnswersItsQueries) {
    // Adapter 0 is paused with OEM id 9; adapter 1 keeps its defaults and is opened by name
    // further down.
    load(
        R"({"ubo": {"adapters": [{"host": 0, "info": {"paused": true, "oem_id": 9}}, {"host": 1}]}})");
    ORVAPI_CONTEXT& c = open();
    // The serial is set only in the context's cached record, so seeing it come back shows the
    // query answers from that record.
    c.generalInformation.serialNumber = 0x1234;
    ORV_GENERAL_INFO r{};
    OrvGetGeneralInformation(c.handle, &r);
    EXPECT_EQ(r.serialNumber, 0x1234u);
    // Partner index 0 gives the same record; this scenario has no partner at index 1.
    EXPECT_EQ(OrvGetPartnerGeneralInformation(c.handle, 0, &r), ORV_STS_OK);
    EXPECT_EQ(r.serialNumber, 0x1234u);
    EXPECT_EQ(OrvGetPartnerGeneralInformation(c.handle, 1, &r), ORV_STS_NOT_FOUND);
    // paused starts at 7, so a returned 1 proves the call wrote it.
    uint32_t paused = 7, oem = 0;
    EXPECT_EQ(OrvIsAdapterPaused(c.handle, &paused), ORV_STS_OK);
    EXPECT_EQ(paused, 1u);
    EXPECT_EQ(OrvIsClusterPaused(c.handle, &paused), ORV_STS_OK);
    EXPECT_EQ(paused, 1u);
    EXPECT_EQ(OrvGetAdapterOemId(c.handle, &oem), ORV_STS_OK);
    EXPECT_EQ(oem, 9u);
    // The second adapter has no pause set, so its query writes 0.
    ORVAPI_CONTEXT& other = open(L"ubo1");
    EXPECT_EQ(OrvIsAdapterPaused(other.handle, &paused), ORV_STS_OK);
    EXPECT_EQ(paused, 0u);
}

TEST_F(AdapterQueryTest, TheVmIoctlSenderTakesAtMost456Bytes) {
    ORVAPI_CONTEXT& c = open();
    // The context's SCSI method id is copied into the record, at offset 40 below.
    c.scsiMethodId = 5;
    uint8_t payload[457];
    for (size_t i = 0; i < sizeof payload; ++i) payload[i] = static_cast<uint8_t>(i);
    uint64_t before = uboemu::requestCount();
    // 457 bytes is one over the limit: refused with a status, and the unchanged count shows no
    // request was sent.
    EXPECT_EQ(SCSI_sendfib(c, 0x102, 88, payload, 457, false), ORV_STS_SCSI_PACKET_TOO_LARGE);
    EXPECT_EQ(uboemu::requestCount(), before);
    // With its last argument true the same refusal is thrown as an ORV_STATUS instead of returned.
    EXPECT_THROW(SCSI_sendfib(c, 0x102, 88, payload, 457, true), ORV_STATUS);
    // The emulated adapter serves no sub-command yet: a bad status, and the
    // buffer holds its reply.
    EXPECT_EQ(SCSI_sendfib(c, 0x102, 88, payload, 456, false), ORV_STS_SCSI_PACKET_BAD_STATUS);
    auto sent = since(before);
    ASSERT_EQ(sent.size(), 1u);
    const auto& b = sent[0].record;
    // 476 is the size field the sender writes for a 456-byte payload.
    EXPECT_EQ(word(b, 8) & 0xFFFF, 476u);  // Size
    EXPECT_EQ(word(b, 20), 0u);            // the object's SenderData, cleared by the transport
    EXPECT_EQ(word(b, 32), 3u);            // VM_Ioctl
    EXPECT_EQ(word(b, 36), 9u);
    EXPECT_EQ(word(b, 40), 5u);  // SCSI method
    // The two call arguments, 0x102 and 88, pass into the record unchanged.
    EXPECT_EQ(word(b, 44), 0x102u);
    EXPECT_EQ(word(b, 48), 88u);
    // The payload starts at offset 52; its last byte, index 455, holds 455 % 256 = 199, so it was
    // copied through to its end.
    EXPECT_EQ(b[52 + 455], 455 % 256);
}

TEST_F(AdapterQueryTest, TheDiskSetSenderAndItsFirmwareStatuses) {
    uint8_t request[473] = {};
    ORVAPI_CONTEXT& c0 = open();
    uint64_t before = uboemu::requestCount();
    // A request or a reply of 473 bytes is refused with a communication status before anything is
    // sent; 472 is accepted below.
    EXPECT_EQ(DS_SendReceiveFIB(c0, DSC_LIST, request, 473, nullptr, 0), ORV_STS_DS_COMMUNICATION);
    EXPECT_EQ(DS_SendReceiveFIB(c0, DSC_LIST, nullptr, 0, request, 473), ORV_STS_DS_COMMUNICATION);
    EXPECT_EQ(uboemu::requestCount(), before);
    request[471] = 0x5A;
    // A sub-command this firmware does not serve.
    EXPECT_EQ(DS_SendReceiveFIB(c0, DSC_ARBITRATION, request, 472, nullptr, 0), 12);
    auto sent = since(before);
    ASSERT_EQ(sent.size(), 1u);
    // A size of 480 goes with the 472-byte request, and the request is copied from offset 40, so
    // byte 471 lands at 511.
    EXPECT_EQ(word(sent[0].record, 4) & 0xFFFF, 550u);
    EXPECT_EQ(word(sent[0].record, 8) & 0xFFFF, 480u);
    EXPECT_EQ(word(sent[0].record, 32), 768u);
    EXPECT_EQ(sent[0].record[40 + 471], 0x5A);
    faos_CloseChannelToAdapter(c0);

    // Each case injects a cluster fault on code 14 that answers with `firmware`, and expects the
    // API status the sender maps it to; firmware 18 and 0 both give 427.
    struct Case {
        uint32_t firmware;
        ORV_STATUS status;
    } cases[] = {{1, 1},    {7, 12},   {12, 426}, {19, 536}, {21, 537}, {22, 538},
                 {23, 539}, {24, 550}, {9, 582},  {17, 459}, {18, 427}, {0, 427}};
    for (const Case& k : cases) {
        load(
            R"({"ubo": {"adapters": [{"host": 0, "faults": [{"type": "cluster", "code": 14, "status": )" +
            std::to_string(k.firmware) + "}]}]}}");
        // A fresh scenario and context per case, closed at its end, so each fault meets only its
        // own open.
        ORVAPI_CONTEXT& c = open();
        uint8_t reply[8];
        std::memset(reply, 0xEE, sizeof reply);
        EXPECT_EQ(DS_SendReceiveFIB(c, DSC_LIST, nullptr, 0, reply, 0), k.status) << k.firmware;
        EXPECT_EQ(reply[0], 0xEE);  // reply length 0: nothing copied
        faos_CloseChannelToAdapter(c);
    }
    ORVAPI_CONTEXT& c = open();
    // The synchronous sender answers NOT_IMPLEMENTED even for an empty request.
    EXPECT_EQ(DS_SendReceiveSynchFIB(c, DSC_LIST, nullptr, 0, nullptr, 0), ORV_STS_NOT_IMPLEMENTED);
}

TEST_F(AdapterQueryTest, NodeInformationOfAnAdapterWithoutCluster) {
    load(
        R"({"host": {"hostname": "nodeA"}, "ubo": {"adapters": [{"host": 0, "info": {"serial": 4660},
             "disks": [{"bus": 1, "target": 0}]}]}})");
    ORVAPI_CONTEXT& c = open();
    uint8_t node[272] = {};
    // The 272-byte node record: hostname from offset 0, the serial at 128, a fixed word at 132,
    // the bus count at 136 and the shared-bus count at 140.
    EXPECT_EQ(DS_SendReceiveFIB(c, DSC_NODE_INFO, nullptr, 0, node, sizeof node), ORV_STS_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(node), "nodeA");
    std::vector<uint8_t> v(node, node + sizeof node);
    EXPECT_EQ(word(v, 128), 4660u);
    EXPECT_EQ(word(v, 132), 0xFAFAF001u);
    EXPECT_EQ(word(v, 136), 2u);  // buses 0 and 1
    EXPECT_EQ(word(v, 140), 0u);  // none shared
}

TEST(DiskSetStamps, MakeAndDecode) {
    ubotest::TempDir root;
    // A plain TEST has no fixture, so it points the emulator at its own temp root.
    uboemu::resetForTest(root.path());
    // 2005-03-04 05:06:07 local time.
    uboemu::loadScenarioText(R"({"host": {"time": 1109912767, "utc_offset": 0}})");
    uint64_t a = DS_MakeStamp();
    uint64_t b = DS_MakeStamp();  // each sleeps a second of the emulated clock
    uint8_t bytes[8];
    // The stamp is read as bytes in memory order; byte 3 is 105 here, the year 2005 counted from
    // 1900.
    std::memcpy(bytes, &a, 8);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xAF);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 105);
    uint32_t first, second;
    // DS_DecodeStamp takes the stamp as two 32-bit words, the first four bytes first.
    std::memcpy(&first, bytes, 4);
    std::memcpy(&second, bytes + 4, 4);
    DsDate d = DS_DecodeStamp(first, second);
    EXPECT_EQ(d.year, 2005);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 4);
    EXPECT_EQ(d.hour, 5);
    EXPECT_EQ(d.minute, 6);
    EXPECT_EQ(d.second, 7);
    // a's first word with b's second word decodes to second 8, one later than a.
    std::memcpy(&second, reinterpret_cast<uint8_t*>(&b) + 4, 4);
    EXPECT_EQ(DS_DecodeStamp(first, second).second, 8);
    // The year sits in the top byte of the first word: 97 reads as 1997 but 96 and 5 as 2096 and
    // 2005, putting the century switch between 96 and 97.
    EXPECT_EQ(DS_DecodeStamp(97u << 24, 0).year, 1997);
    EXPECT_EQ(DS_DecodeStamp(96u << 24, 0).year, 2096);
    EXPECT_EQ(DS_DecodeStamp(5u << 24, 0).year, 2005);
}

}  // namespace

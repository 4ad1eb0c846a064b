/*
 * Tests the command classes against the emulated controller of the DrovanEmulated fixture: each
 * test builds commands, checks their return codes and decoded results, and inspects the raw
 * request bytes of the last send through sent(), cdb(), u16() and u32() at fixed offsets. Some
 * tests first load a scenario with faults or queued events through load(drovanScenario(...)). The
 * emulated controller keeps its state within a test, so later steps depend on earlier ones: a
 * deleted array lowers the configuration count, and events a fetch returns are gone for the next
 * fetch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "tests/ubocli/drovan/emulated/drovan_fixture.h"
#include "ubocli/drovan/transport/event_records.h"
#include "ubocli/drovan/transport/jov_array_commands.h"
#include "ubocli/drovan/transport/jov_config_commands.h"
#include "ubocli/drovan/transport/jov_device_commands.h"

using namespace ubo::drovan;

namespace drovantest {
namespace {

// Paths used throughout: the root, the controller below it, the logical device kLd0 under the 0x20
// branch, and disk(id) for a physical device under the 0x10 branch.
const DevicePath kRoot{0x00};
const DevicePath kP{0x00, 0x01};
const DevicePath kLd0{0x00, 0x01, 0x20};
DevicePath disk(uint8_t id) {
    return DevicePath{0x00, 0x01, 0x10, id};
}

TEST_F(DrovanEmulated, ConfigurationListAndItsPages) {
    JovControllerConfig root(0, kRoot);
    ASSERT_TRUE(root.succeeded());
    ASSERT_EQ(root.getCount(), 2);
    // getPage(1) gives the adapter entry; entry1 owns it through unique_ptr, as every page
    // returned here is owned by its caller.
    std::unique_ptr<JovConfigPage> entry1(root.getPage(1));
    // The adapter's path, and behind it the numbers of the channels (the
    // byte right after channel c's path of c + 1 bytes).
    const DevicePath p = entry1->getPath();
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(p.path[1], 1);
    EXPECT_EQ(p.path[3], 0);
    EXPECT_EQ(p.path[4], 1);
    // An index equal to the count yields nullptr rather than a page.
    EXPECT_EQ(root.getPage(2), nullptr);

    JovControllerConfig config(0, kP);
    ASSERT_EQ(config.getCount(), 4);  // controller, two channels, the mirror
    std::unique_ptr<JovConfigPage> first(config.getPage(0));
    EXPECT_EQ(JovControllerConfigPage(first->getEntry()).getUniqueId(), 4660u);
    std::unique_ptr<JovConfigPage> sata(config.getPage(1));
    EXPECT_TRUE(JovAdapterConfigPage(sata->getEntry()).isSata());
    std::unique_ptr<JovConfigPage> mirror(config.getPage(3));
    JovDeviceConfigPage ld(mirror->getEntry());
    EXPECT_EQ(ld.getKind(), JovDeviceConfigPage::kRaid1);
    // A page's path is relative to the controller, so joining it to kP must give back kLd0.
    EXPECT_TRUE(samePath(appendPath(kP, ld.getPath()), kLd0));
    EXPECT_EQ(config.getPage(config.getCount()), nullptr);

    // The physical device listing is asked for at the SATA channel's full path, its relative path
    // appended to kP.
    JovAdapterPhysDevicePage devices(0, appendPath(kP, sata->getPath()));
    ASSERT_EQ(devices.getCount(), 4);
    std::unique_ptr<JovSCSIDeviceDef> def(devices.getDeviceDef(3));
    EXPECT_EQ(def->getTarget(), 3);
    EXPECT_EQ(devices.getDeviceDef(4), nullptr);
}

TEST_F(DrovanEmulated, MetadataReadWriteAndDefinitions) {
    JovMetaData m;
    ASSERT_EQ(JovReadMetaData(0, kLd0).readFromArray(m).GetReturnCode(), 0);
    EXPECT_EQ(m.getArrayId(), 77u);
    EXPECT_EQ(m.getNumMembers(), 2);

    JovMetaData mine;
    mine.setArrayId(99);
    mine.setNumMembers(1);
    JovWriteMetaData w(0, disk(1));
    ASSERT_EQ(w.writeToDevice(mine).GetReturnCode(), 0);
    // Bytes 7 and 8 of the CDB form a big-endian 16-bit value: 513 is 0x0201, so byte 7 holds 2
    // and byte 8 holds 1.
    const Bytes wb = sent().back();
    EXPECT_EQ(cdb(wb)[0], 0x99);
    EXPECT_EQ(cdb(wb)[7] << 8 | cdb(wb)[8], 513);
    EXPECT_EQ(u32(wb, 92), 512u);
    EXPECT_EQ(wb[56], 1);
    JovMetaData back;
    // Reading back from disk(1) proves the emulator stored the array id 99 written just before.
    ASSERT_EQ(JovReadMetaData(0, disk(1)).readFromDevice(back).GetReturnCode(), 0);
    EXPECT_EQ(back.getArrayId(), 99u);

    JovMetaData stripe;
    stripe.setNumMembers(2);
    stripe.setArrayId(0x55);
    for (int i = 0; i < 2; ++i) {
        JovBasicStoredMember* mem = stripe.getMember(i);
        mem->setBusIndex(0);
        mem->setDevice(static_cast<uint16_t>(2 + i));
        mem->setEnd(999);
    }
    JovDefineLogicalDevice define(0, disk(2));
    // A define sends its data to the controller, so the direction byte at offset 56 is expected to
    // be 2.
    ASSERT_EQ(define.send(stripe).GetReturnCode(), 0);
    EXPECT_EQ(sent().back()[56], 2);
    const DevicePath ld = appendPath(kP, define.getNewPath());
    ArrayDefinition def;
    def.memberCount = 2;
    for (int i = 0; i < 2; ++i) def.members[i] = {disk(static_cast<uint8_t>(2 + i)), 0, 999};
    ASSERT_EQ(JovDefineArray(0, ld).send(def).GetReturnCode(), 0);
    JovControllerConfig config(0, kP);
    // The new array adds one entry to the four seen at the start of the test.
    EXPECT_EQ(config.getCount(), 5);
    EXPECT_EQ(JovGetTrueID(0, kP, disk(3)).getResultByte(), 3);
}

TEST_F(DrovanEmulated, PriorityCodesAndSenseLength) {
    struct Case {
        int level;
        int code;
    } cases[] = {{0, 64}, {1, 16}, {2, 8}, {5, 8}};
    for (const Case& c : cases) {
        JovSetPriority p(0, kLd0, c.level);
        ASSERT_EQ(p.send().GetReturnCode(), 0);
        const Bytes b = sent().back();
        EXPECT_EQ(cdb(b)[1], 0x19);
        EXPECT_EQ(cdb(b)[7] << 8 | cdb(b)[8], c.code) << c.level;
        EXPECT_EQ(u16(b, 76), 8);
    }
}

TEST_F(DrovanEmulated, TestUnitReadyStopsOnlyForFinalAnswers) {
    struct Case {
        uint8_t id;
        bool ready;
        int attempts;
    } cases[] = {{0, true, 1}, {2, false, 1}, {3, false, 5}};
    for (const Case& c : cases) {
        const size_t before = sent().size();
        JovTestUnitReady tur(0, disk(c.id));
        EXPECT_EQ(tur.isReady(), c.ready) << int(c.id);
        EXPECT_EQ(sent().size() - before, static_cast<size_t>(c.attempts)) << int(c.id);
        EXPECT_EQ(tur.attempts(), c.attempts);
    }
}

TEST_F(DrovanEmulated, SafteIdentifyAfterAFailedReadSendsNothing) {
    // The fault fails one command of opcode 60 with status 2 and sense key 5; with a count of 1
    // only the first such command meets it, which is why the second SAFTE command below succeeds.
    load(drovanScenario(R"(, "faults": [{"type": "status", "status": 2, "key": 5, "asc": 36,
                                         "opcode": 60, "count": 1}])"));
    // The enclosure's slots hold the devices 0, 1, 2 and 3.
    const DevicePath encl{0x00, 0x01, 0x11, 0x11, 0x06};
    JovSafteCommand safte(0, encl, 256, true);
    EXPECT_FALSE(safte.succeeded());
    const size_t before = sent().size();
    // identify on a command whose read failed returns the stored result (-5) and sends nothing.
    const ReturnStructure r = safte.identify(true, 0);
    EXPECT_EQ(r, safte.getResult());
    EXPECT_EQ(r.GetReturnCode(), -5);
    EXPECT_EQ(sent().size(), before);

    JovSafteCommand good(0, encl, 256, true);
    ASSERT_TRUE(good.succeeded());
    EXPECT_EQ(good.getConfig()->fanCount, 2);
    EXPECT_EQ(good.identify(true, 2).GetReturnCode(), 0);
    const Bytes id = sent().back();
    EXPECT_EQ(cdb(id)[0], 0x3B);
    EXPECT_EQ(id[656], 0x12);
    EXPECT_EQ(id[657], 1);  // device 2 sits in slot 1
    EXPECT_EQ(id[658], 4);
    const size_t sends = sent().size();
    EXPECT_EQ(good.identify(true, 9).GetReturnCode(), -2);  // no slot holds device 9
    // An unknown device fails with -2 before any request is sent.
    EXPECT_EQ(sent().size(), sends);
}

TEST_F(DrovanEmulated, PassthroughCopiesSenseEvenOnFailure) {
    // Opcode 26 (0x1A, MODE SENSE) fails with sense key 5 and additional sense code 32; the test
    // checks that the sense is copied even though send fails.
    load(drovanScenario(R"(, "faults": [{"type": "status", "status": 2, "key": 5, "asc": 32,
                                         "opcode": 26}])"));
    const uint8_t modeSense[] = {0x1A, 0, 0x3F, 0, 64, 0};
    ScsiRequest req(ByteBuffer(sizeof modeSense, modeSense), ScsiRequest::kDataInSense);
    req.setDataIn(ByteBuffer(64));
    JovSCSIPassthrough pt(0, disk(0), &req);
    EXPECT_EQ(pt.send().GetReturnCode(), -5);
    ASSERT_EQ(req.getSense().getLength(), 32);
    // Byte 2 of the sense carries the key and byte 12 the additional code, as in fixed-format SCSI
    // sense data.
    EXPECT_EQ(req.getSense().byteAt(2), 5);
    EXPECT_EQ(req.getSense().byteAt(12), 32);
    const Bytes b = sent().back();
    EXPECT_EQ(u16(b, 74), 5);
    // The header's CDB length at offset 72 is 6 for the six-byte MODE SENSE.
    EXPECT_EQ(u16(b, 72), 6);
    EXPECT_EQ(b[56], 0);

    const uint8_t inquiry[] = {0x12, 0, 0, 0, 36, 0};
    ScsiRequest in(ByteBuffer(sizeof inquiry, inquiry), ScsiRequest::kDataIn);
    in.setDataIn(ByteBuffer(36));
    ASSERT_EQ(JovSCSIPassthrough(0, disk(0), &in).send().GetReturnCode(), 0);
    // Bytes 8 to 11 of the standard INQUIRY data are the start of the vendor field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.getDataIn().at(8)), 4), "ACME");
    EXPECT_EQ(in.getSense().getLength(), 0);

    // A 16-byte block does not fit the request header: refused, nothing sent.
    const size_t before = sent().size();
    const uint8_t read16[16] = {0x88};
    ScsiRequest big(ByteBuffer(sizeof read16, read16), ScsiRequest::kDataIn);
    big.setDataIn(ByteBuffer(512));
    EXPECT_EQ(JovSCSIPassthrough(0, disk(0), &big).send().GetReturnCode(), -2);
    EXPECT_EQ(sent().size(), before);
}

TEST_F(DrovanEmulated, EventsFetchedAtTheQueuePath) {
    // Two events at path 32; the second claims a path length of 60, which the fetch must mark
    // invalid.
    load(drovanScenario(R"(, "events": [{"path": [32], "qualifier": 7, "key": 6, "code": 20},
                                        {"path": [32], "path_length": 60, "code": 1}])"));
    JovGetEvents ev(0, kP);
    ASSERT_TRUE(ev.succeeded());
    const Bytes b = sent().back();
    EXPECT_EQ(u16(b, 4), 3);
    EXPECT_EQ(b[10], 0);
    ASSERT_EQ(ev.getCount(), 2);
    EXPECT_TRUE(ev.isValid(0));
    EXPECT_FALSE(ev.isValid(1));
    // An index past the count also reports invalid.
    EXPECT_FALSE(ev.isValid(2));
    uint8_t entry[104];
    ev.getEvent(0, entry);
    std::string xml;
    appendEventXml(xml, entry);
    EXPECT_EQ(xml,
              "<Event Sequence=\"0\" Qual=\"7\" LDPath=\"20\" Status=\"80\" SenseKey=\"6\" "
              "AdditionalSenseCode=\"14\" "
              "Description=\"SetInformationEvent,ScsiStatGenerated,ArrayEvent,VerifyCompleted\">"
              "</Event>");
    JovGetEvents none(0, kP);
    // A second fetch finds nothing: the first one consumed the queue.
    EXPECT_EQ(none.getCount(), 0);
}

TEST_F(DrovanEmulated, TasksAndStateChanges) {
    ASSERT_EQ(JovServiceVerifyDevice(0, kLd0, true, false).send().GetReturnCode(), 0);
    EXPECT_EQ(cdb(sent().back())[2], 2);
    JovDeviceFuncPage page(0, kLd0);
    ASSERT_TRUE(page.succeeded());
    // Task kind 1 is the verify started above, and becomes 0 once aborted.
    EXPECT_EQ(page.page().getTaskKind(), 1);
    EXPECT_EQ(page.page().getTotalBlocks(), 500000u);
    ASSERT_EQ(JovAbortTask(0, kLd0).send().GetReturnCode(), 0);
    EXPECT_EQ(JovDeviceFuncPage(0, kLd0).page().getTaskKind(), 0);
    JovGetEvents ev(0, kP);
    ASSERT_EQ(ev.getCount(), 2);  // started, then aborted
    uint8_t entry[104];
    ev.getEvent(1, entry);
    EXPECT_EQ(eventDescription(entry),
              "SetInformationEvent,ScsiStatGenerated,MgtUpdate,VerifyAborted");

    // Failing member 1 of the mirror sets the array's status to 2; reactivating and then deleting
    // it lowers the count from 4 to 3.
    ASSERT_EQ(JovFailDrive(0, DevicePath{0x00, 0x01, 0x20, 0x01}).send().GetReturnCode(), 0);
    JovControllerConfig config(0, kP);
    std::unique_ptr<JovConfigPage> ld(config.getPage(3));
    EXPECT_EQ(JovDeviceConfigPage(ld->getEntry()).getStatus(), 2);
    ASSERT_EQ(JovReactivateArray(0, kLd0).send().GetReturnCode(), 0);
    ASSERT_EQ(JovServiceArrayDelete(0, kLd0).send().GetReturnCode(), 0);
    EXPECT_EQ(JovControllerConfig(0, kP).getCount(), 3);
}

}  // namespace
}  // namespace drovantest

namespace drovantest {
namespace {

// Every command's request header as the driver must read it, and the
// emulated controller accepting it.
TEST_F(DrovanEmulated, RequestHeaderOfEachCommand) {
    const DevicePath member1{0x00, 0x01, 0x20, 0x01};
    JovMetaData spareMeta;
    spareMeta.setArrayId(0xFFFFFFFF);
    // Only the first byte is 0xA5; the rest are zero, which is why the scenario's sector0 text is
    // checked only for its leading "a5".
    uint8_t block[512] = {0xA5};
    // Expected opcode, CDB bytes 1 and 2, CDB length, direction (1 sending data, 0 reading),
    // segment count (0 with no data) and data length.
    struct Case {
        const char* name;
        std::function<ReturnStructure()> run;
        uint8_t op, b1, b2;
        int cdbLength, direction, segments, dataLength;
    } cases[] = {
        {"abort", [] { return JovAbortTask(0, kLd0).send(); }, 0x17, 0, 0, 10, 1, 1, 2048},
        {"block", [] { return JovBlockUnblockIO(0, kLd0).block(); }, 0xA0, 0, 0, 10, 1, 0, 0},
        {"configure", [] { return JovConfigureSingleDrive(0, disk(2)).send(true); }, 0x4A, 0, 0, 10,
         1, 1, 2048},
        {"unconfigure", [] { return JovConfigureSingleDrive(0, disk(2)).send(false); }, 0x4A, 0, 1,
         10, 1, 1, 2048},
        {"cache on", [] { return JovDriveCacheSettings(0, disk(2), 2).send(); }, 0x4C, 0, 1, 12, 1,
         1, 2048},
        {"cache off", [] { return JovDriveCacheSettings(0, disk(2), 1).send(); }, 0x4C, 0, 0, 12, 1,
         1, 2048},
        {"init", [] { return JovInitializeArray(0, kLd0, 2).send(); }, 0xBF, 0, 1, 12, 1, 1, 2048},
        {"recreate", [&] { return JovRecreateDevice(0, member1).send(); }, 0xBB, 4, 0, 10, 1, 1,
         2048},
        {"verify", [] { return JovServiceVerifyDevice(0, kLd0, false, true).send(); }, 0xBB, 5, 1,
         10, 1, 1, 2048},
        {"reactivate", [] { return JovReactivateArray(0, kLd0).send(); }, 0xA3, 0, 0, 10, 1, 1,
         2048},
        {"create spare", [&] { return JovCreateSpare(0, disk(3)).send(spareMeta); }, 0xBD, 1, 0, 12,
         1, 1, 228},
        {"delete spare", [] { return JovDeleteSpare(0, disk(3)).send(); }, 0xBD, 2, 0, 12, 1, 0, 0},
        {"change drive",
         [&] {
             // The replacement extent runs from block 0 to 499999 on disk 3; the mirror below is
             // expected to list id 3 as member 1.
             return JovChangeDrive(0, member1).send(MemberExtent{disk(3), 0, 499999});
         },
         0xBD, 0, 0, 12, 1, 1, 60},
        {"write block", [&] { return JovWriteDevice(0, disk(2)).write(block, 0); }, 0x2A, 0, 0, 10,
         1, 1, 512},
        {"read block", [] { return JovReadDevice(0, disk(2), 0).getResult(); }, 0x28, 0, 0, 10, 0,
         1, 512},
        {"disk info", [] { return JovGetDiskInfo(0, kLd0).getResult(); }, 0xEE, 0, 0, 12, 0, 1, 32},
        {"inquiry", [] { return JovInquiry(0, disk(0), 36, 1).getResult(); }, 0x12, 1 << 5, 0, 6, 0,
         1, 36},
        {"fail", [&] { return JovFailDrive(0, member1).send(); }, 0xA1, 0, 0, 10, 1, 0, 0},
    };
    // Cases run in order on one emulated controller, so configure and unconfigure, create and
    // delete spare, and a final fail act on state the earlier cases left.
    for (const Case& c : cases) {
        const size_t before = sent().size();
        EXPECT_EQ(c.run().GetReturnCode(), 0) << c.name;
        // Each command must send exactly one request; ASSERT stops the test before reading a stale
        // last request.
        ASSERT_EQ(sent().size(), before + 1) << c.name;
        const Bytes b = sent().back();
        EXPECT_EQ(cdb(b)[0], c.op) << c.name;
        EXPECT_EQ(cdb(b)[1], c.b1) << c.name;
        EXPECT_EQ(cdb(b)[2], c.b2) << c.name;
        EXPECT_EQ(u16(b, 72), c.cdbLength) << c.name;
        EXPECT_EQ(b[56], c.direction) << c.name;
        EXPECT_EQ(u16(b, 80), c.segments) << c.name;
        EXPECT_EQ(u32(b, 92), static_cast<uint32_t>(c.dataLength)) << c.name;
    }
    // What the controller made of them.
    const std::string doc = uboemu::scenarioText();
    for (const char* expected :
         {"\"blocked\": true", "\"cache_off\": true", "\"sector0\": \"a5", "\"state\": \"failed\""})
        EXPECT_NE(doc.find(expected), std::string::npos) << expected;
    const auto mirror = nlohmann::json::parse(doc)["drovan"]["adapters"][0]["arrays"][0];
    EXPECT_EQ(mirror["members"][1]["id"], 3);  // the drive that replaced member 1
    // Configured and unconfigured, created and deleted: nothing stays.
    EXPECT_EQ(doc.find("\"single\""), std::string::npos);
    EXPECT_EQ(doc.find("\"spare\""), std::string::npos);
    // The inquiry case above passed 1 as the last argument and saw 0x20 in CDB byte 1; this one
    // passes 0 and reads the 36-byte standard reply.
    JovInquiry inq(0, disk(0), 36, 0);
    ASSERT_NE(inq.getVendor(), nullptr);
    // The vendor field is eight bytes, padded with spaces.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(inq.getVendor()), 8), "ACME    ");
    EXPECT_EQ(inq.getByte114(), nullptr);  // beyond a 36-byte reply
}

}  // namespace
}  // namespace drovantest

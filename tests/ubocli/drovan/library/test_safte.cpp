/*
 * Tests how the library handles SAF-TE enclosures: how they appear in the tree, how slot status is
 * built from drive states and written back, the identify indicator and its timer, and noticing
 * slot changes. Most tests use enclosureScenario, where an enclosure at id 6 on channel 0 maps
 * slots 0 to 5 to disks 0 to 5, and a second channel has one disk and no enclosure.
 * writtenSlotStatus reads back from the emulator's scenario text what the enclosure was last sent,
 * so each check compares hex strings. The identify timers live in a map reached through
 * QuonSafteManager::identifyTimers() and keyed by makeDeviceKey. Tests backdate its values instead
 * of waiting.
 */
#include <nlohmann/json.hpp>

#include "tests/ubocli/drovan/library/library_fixture.h"
#include "ubocli/os/os_seam.h"

namespace drovanlib {
namespace {

// Six disks and a SAF-TE enclosure (id 6) whose slots hold them: 0 free,
// 1 a failed mirror member, 2 online, 3 a global spare reporting a PFA
// error, 4 online and 5 rebuilding.
std::string enclosureScenario(const std::string& slotStatus = "[0, 0, 0, 0, 0, 0]") {
    // slotStatus is spliced into the JSON without quotes, so callers pass a JSON array of six
    // numbers. SlotChangesAreNoticedOnce reloads the scenario with a different array.
    return adapterScenario(
        R"([{"type": "sata", "devices": [
              {"id": 0, "capacity": 1000}, {"id": 1, "capacity": 1000},
              {"id": 2, "capacity": 1000}, {"id": 3, "capacity": 1000, "pfa": true},
              {"id": 4, "capacity": 1000}, {"id": 5, "capacity": 1000},
              {"id": 6, "type": "enclosure", "safte": {"slots": 6,
                "slot_ids": [0, 1, 2, 3, 4, 5], "slot_status": )" +
            slotStatus + R"(}}]},
            {"type": "sata", "devices": [{"id": 0, "capacity": 1000}]}])",
        R"([{"raid": "raid1", "status": 2, "members": [{"channel": 0, "id": 2},
                {"channel": 0, "id": 1, "state": "failed"}]},
            {"raid": "raid1", "members": [{"channel": 0, "id": 4},
                {"channel": 0, "id": 5, "state": "rebuilding"}]},
            {"raid": "spare", "members": [{"channel": 0, "id": 3}]}])");
}

// Parses the emulator's current scenario and returns written_slot_status from the first enclosure
// on adapter 0, channel 0. It returns an empty string when there is no enclosure or the field is
// absent.
std::string writtenSlotStatus() {
    const nlohmann::json doc = nlohmann::json::parse(uboemu::scenarioText());
    for (const auto& d : doc["drovan"]["adapters"][0]["channels"][0]["devices"])
        if (d.value("type", "") == "enclosure") return d["safte"].value("written_slot_status", "");
    return "";
}

// Whole seconds from the OS seam. The identify tests subtract from this value to backdate timer
// entries.
int64_t now() {
    ubo::sys::SystemTime t;
    ubo::sys::os().systemTime(t);
    return t.seconds;
}

// The SAF-TE enclosure gets two children, config then status, and takes slotCount 4 from the
// scenario. The enclosure with safte set to false gets no children and a null config.
TEST_F(LibraryTest, EnclosuresWithAndWithoutSafte) {
    load(adapterScenario(R"([{"type": "scsi", "devices": [
        {"id": 6, "type": "enclosure", "vendor": "ENCL", "safte": {"slots": 4}},
        {"id": 7, "type": "enclosure", "safte": false}]}])"));
    rebuild();
    auto encl = all<QuonEnclosure>("QuonEnclosure");
    ASSERT_EQ(encl.size(), 2u);
    EXPECT_TRUE(encl[0]->getSafteDataValid());
    ASSERT_EQ(encl[0]->getChildCount(), 2);
    EXPECT_STREQ(encl[0]->getChild(0)->getClassName(), "SafteConfig");
    EXPECT_STREQ(encl[0]->getChild(1)->getClassName(), "SafteStatus");
    EXPECT_EQ(encl[0]->getSafteConfig()->slotCount, 4);
    EXPECT_STREQ(encl[0]->getSerialNumber(), "none");
    EXPECT_STREQ(encl[0]->getFruNumber(), "");
    EXPECT_EQ(encl[0]->getState(), 3);
    EXPECT_FALSE(encl[1]->getSafteDataValid());
    EXPECT_EQ(encl[1]->getChildCount(), 0);
    EXPECT_EQ(encl[1]->getSafteConfig(), nullptr);
}

// After a full update the written text is a two-character prefix followed by one six-character
// group per slot, slots 0 to 5 in order. Each group follows the state that enclosureScenario gives
// the drive in that slot.
TEST_F(LibraryTest, SlotStatusFromDriveStates) {
    load(enclosureScenario());
    rebuild();
    QuonAdapter* a = adapter();
    EXPECT_EQ(QuonSafteManager::updateSlotStatus(a, nullptr).GetReturnCode(), 0);
    EXPECT_EQ(writtenSlotStatus(),
              "10"
              "810000"
              "020000"
              "010000"
              "400100"
              "010000"
              "050000");
    // With a drive given, only its slot is written.
    EXPECT_EQ(QuonSafteManager::updateSlotStatus(a, drive(0, 3)).GetReturnCode(), 0);
    // Only slot 3's group, which belongs to drive 0:3, keeps its value. The other five groups are
    // written as zeros.
    EXPECT_EQ(writtenSlotStatus(),
              "10"
              "000000"
              "000000"
              "000000"
              "400100"
              "000000"
              "000000");
    // clearSlotStatus writes the same group to every slot, whatever state each drive is in.
    EXPECT_EQ(QuonSafteManager::clearSlotStatus(a, nullptr).GetReturnCode(), 0);
    EXPECT_EQ(writtenSlotStatus(),
              "10"
              "010000"
              "010000"
              "010000"
              "010000"
              "010000"
              "010000");
}

TEST_F(LibraryTest, IdentifyAndItsTimer) {
    load(enclosureScenario());
    rebuild();
    QuonAdapter* a = adapter();
    QuonHardDrive* d = drive(0, 2);
    // identify adds its entry under this key, which is how the test reaches the entry to backdate
    // it.
    const std::string key = QuonSafteManager::makeDeviceKey(d);
    EXPECT_EQ(key, "Adapter0,01102");
    EXPECT_EQ(d->identify(true).GetReturnCode(), 0);
    ASSERT_EQ(QuonSafteManager::identifyTimers().count(key), 1u);
    const Bytes op = sent().back();
    // identify's slot command is the last one sent. Byte 657 holds 2, the same number as the
    // drive's slot.
    EXPECT_EQ(opcode(op), 0x3B);
    EXPECT_EQ(op[656], 0x12);
    EXPECT_EQ(op[657], 2);
    EXPECT_EQ(op[658], 4);
    // While lit, the slot's bytes stay zero; at 900 s still; at 901 s the
    // indicator goes off and the slot's status is written.
    QuonSafteManager::identifyTimers()[key] = now() - 900;
    QuonSafteManager::updateSlotStatus(a, nullptr);
    // Offset 2 + 6 * 2 = 14 is where slot 2's group starts, and drive 0:2 sits in slot 2. At 900
    // seconds old the entry is kept and the group stays zero.
    EXPECT_EQ(writtenSlotStatus().substr(2 + 6 * 2, 6), "000000");
    EXPECT_EQ(QuonSafteManager::identifyTimers().count(key), 1u);
    // Another drive asked for alone: the expired indicator still goes off,
    // though only the asked drive's slot is written.
    QuonSafteManager::identifyTimers()[key] = now() - 901;
    // Asking for drive 0:3 still expires drive 0:2's entry. Slot 2's group is still zeros because
    // only slot 3 is written.
    QuonSafteManager::updateSlotStatus(a, drive(0, 3));
    EXPECT_EQ(QuonSafteManager::identifyTimers().count(key), 0u);
    EXPECT_EQ(writtenSlotStatus().substr(2 + 6 * 2, 6), "000000");
    // After backdating again with no drive given, the entry is dropped and slot 2 gets its drive's
    // group.
    QuonSafteManager::identifyTimers()[key] = now() - 901;
    QuonSafteManager::updateSlotStatus(a, nullptr);
    EXPECT_EQ(QuonSafteManager::identifyTimers().count(key), 0u);
    EXPECT_EQ(writtenSlotStatus().substr(2 + 6 * 2, 6), "010000");

    // A drive on a channel without enclosures cannot blink.
    QuonHardDrive* other = drive(1, 0);
    ASSERT_NE(other, nullptr);
    // Channel 1 has no enclosure, so identify returns -2 and adds no timer entry.
    EXPECT_EQ(other->identify(true).GetReturnCode(), -2);
    EXPECT_EQ(QuonSafteManager::identifyTimers().count(QuonSafteManager::makeDeviceKey(other)), 0u);
}

// Both enclosures share channel 0, but only id 6 maps a slot to device 0. Counting the commands in
// the whole log that have opcode 0x3B and byte 656 equal to 0x12 shows that a single enclosure was
// told.
TEST_F(LibraryTest, IdentifyWithTwoEnclosuresOnTheChannel) {
    load(adapterScenario(R"([{"type": "scsi", "devices": [{"id": 0, "capacity": 1000},
        {"id": 6, "type": "enclosure", "safte": {"slot_ids": [0]}},
        {"id": 7, "type": "enclosure", "safte": {"slot_ids": [9]}}]}])"));
    rebuild();
    EXPECT_EQ(drive(0, 0)->identify(true).GetReturnCode(), 0);
    EXPECT_EQ(QuonSafteManager::identifyTimers().size(), 1u);
    int slotOperations = 0;
    for (const Bytes& b : sent())
        if (opcode(b) == 0x3B && b[656] == 0x12) ++slotOperations;
    EXPECT_EQ(slotOperations, 1);  // only the enclosure holding the drive is told

    // When no enclosure's reads succeed, nothing is lit.
    load(adapterScenario(R"([{"type": "scsi", "devices": [{"id": 0, "capacity": 1000},
        {"id": 6, "type": "enclosure", "safte": {"slot_ids": [0]}}]}])",
                         "[]",
                         R"(, "faults": [{"type": "status", "status": 2, "key": 4, "opcode": 60,
                                          "skip": 2}])"));
    // The faults entry passed as the third argument makes the enclosure's reads fail, and identify
    // then returns -9.
    rebuild();
    // The map still holds the entry from the first part, because reloading the scenario does not
    // clear it, so the test clears it before checking for emptiness.
    QuonSafteManager::identifyTimers().clear();
    EXPECT_EQ(drive(0, 0)->identify(true).GetReturnCode(), -9);
    EXPECT_TRUE(QuonSafteManager::identifyTimers().empty());
}

// slotsChanged treats the first status it sees as the baseline. It reports true once after the
// status changes, then false until the status changes again.
TEST_F(LibraryTest, SlotChangesAreNoticedOnce) {
    load(enclosureScenario());
    rebuild();
    QuonAdapter* a = adapter();
    EXPECT_FALSE(QuonSafteManager::slotsChanged(a));
    EXPECT_FALSE(QuonSafteManager::slotsChanged(a));
    // No rebuild follows, so the same adapter a sees the new value for slot 5.
    load(enclosureScenario("[0, 0, 0, 0, 0, 1]"));
    EXPECT_TRUE(QuonSafteManager::slotsChanged(a));
    EXPECT_FALSE(QuonSafteManager::slotsChanged(a));
}

}  // namespace
}  // namespace drovanlib

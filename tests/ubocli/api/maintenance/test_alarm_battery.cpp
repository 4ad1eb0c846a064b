/*
 * Checks the alarm, battery, online diagnostic and PPI clear calls against the emulated adapter,
 * loading a one-adapter scenario per handle. sent counts recorded requests by FIB code and command
 * words, so a test can show what went out or that nothing did. scenarioHas searches the emulator's
 * scenario text, with blanks removed, for state the library wrote. Alarm and battery adapters are
 * built by printf-style substitution into kAlarmAdapter and kBattery. The battery tests also
 * switch the context's kind by hand and compare the SCSI method before and after, to see that the
 * library puts back what it changes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/ubocli/api/core/open_fixture.h"
#include "ubocli/api/core/adapter_list.h"
#include "ubocli/api/engine/adapter_commands.h"
#include "ubocli/api/maintenance/alarm_battery.h"
#include "ubocli/os/raw_scsi.h"

namespace {

using namespace ubo;

class AlarmBatteryTest : public ubotest::OpenTest {
  protected:
    // Opens read-write unless told otherwise. The refusal test passes read-only to check the
    // access checks.
    ORV_HANDLE openWith(const std::string& adapter, uint32_t access = ORV_ACC_READ_WRITE) {
        load(R"({"ubo": {"adapters": [)" + adapter + "]}}");
        ORV_HANDLE h = 0;
        EXPECT_EQ(open(L"ubo0", access, &h), ORV_STS_OK);
        return h;
    }
    // Container commands (FIB 500, word 0 = 2) or VM_Ioctl sub-commands
    // (word 0 = 3) with this code since `from`; FIB `fib` when nonzero.
    static size_t sent(uint64_t from, uint32_t kind, uint32_t code) {
        size_t n = 0;
        for (const auto& r : uboemu::requestsSince(from)) {
            // Word 4 occupies bytes 48 to 51, so records under 52 bytes cannot hold every word
            // read below and are skipped.
            if (r.record.size() < 52) continue;
            uint16_t fib = 0;
            uint32_t w0 = 0, w1 = 0, w4 = 0;
            std::memcpy(&fib, r.record.data() + 4, 2);
            std::memcpy(&w0, r.record.data() + 32, 4);
            std::memcpy(&w1, r.record.data() + 36, 4);
            std::memcpy(&w4, r.record.data() + 48, 4);
            // Any kind other than 0, 2 or 3 counts nothing.
            if (kind == 0) n += fib == code;
            if (kind == 2) n += fib == 500 && w0 == 2 && w1 == code;
            if (kind == 3) n += fib == 500 && w0 == 3 && w4 == code;
        }
        return n;
    }
    // Whether the scenario, without its blanks, holds the text.
    static bool scenarioHas(const std::string& text) {
        // Spaces and line feeds are dropped, so a match does not depend on how the emulator lays
        // out its JSON. "alarm_tone": 77 thus matches "\"alarm_tone\":77".
        std::string compact;
        for (char c : uboemu::scenarioText())
            if (c != ' ' && c != '\n') compact += c;
        return compact.find(text) != std::string::npos;
    }
};

// %s takes true or false for the alarm's initial state. The refusal test swaps features to 261 and
// gets ALARM_NOT_PRESENT.
constexpr const char* kAlarmAdapter = R"({"info": {"features": 2309, "alarm_on": %s}})";

std::string AlarmAdapter(bool enabled) {
    char text[128];
    // snprintf bounds the result to 128 bytes; the filled template is well under that.
    std::snprintf(text, sizeof text, kAlarmAdapter, enabled ? "true" : "false");
    return text;
}

// Every alarm command, the start-up's read among them, starts its first
// parameter at 1.
TEST_F(AlarmBatteryTest, AlarmCommandsStartTheirParameterAtOne) {
    // The mark is taken before the open, so the command sent during start-up is counted too.
    const uint64_t from = uboemu::requestCount();
    ORV_HANDLE h = openWith(AlarmAdapter(true));
    ORV_ALARM_REQUEST r{};
    EXPECT_EQ(OrvAlarm(h, kAlarmReadSounding, &r), ORV_STS_OK);
    // The fields are state, mode and a value, in the order the refusal test fills them.
    r = {1, 0, 0};
    EXPECT_EQ(OrvAlarm(h, kAlarmEnable, &r), ORV_STS_OK);
    r = {1, kAlarmModeTwo, 0};
    EXPECT_EQ(OrvAlarm(h, kAlarmSound, &r), ORV_STS_OK);
    std::vector<uint32_t> commands, firstParameters;
    for (const auto& q : uboemu::requestsSince(from)) {
        if (q.record.size() < 52) continue;
        uint32_t w[3];
        std::memcpy(w, q.record.data() + 32, sizeof w);
        // Keeps only container commands (word 0 = 2) numbered 190 to 192. Word 1 is the command
        // and word 2 its first parameter.
        if (w[0] != 2 || w[1] < 190 || w[1] > 192) continue;
        commands.push_back(w[1]);
        firstParameters.push_back(w[2]);
    }
    // The open sends 190 once and the sounding read sends it again, then enable sends 191 and
    // sound sends 192.
    EXPECT_EQ(commands, (std::vector<uint32_t>{190, 190, 191, 192}));  // the start-up's first
    EXPECT_EQ(firstParameters, (std::vector<uint32_t>{1, 1, 1, 1}));
}

TEST_F(AlarmBatteryTest, AlarmReadsAndSettings) {
    ORV_HANDLE h = openWith(AlarmAdapter(false));
    ORV_ALARM_REQUEST r{};
    // A disabled alarm: not enabled (operation 0), disabled (operation 3).
    r.state = 9;
    EXPECT_EQ(OrvAlarm(h, kAlarmReadEnabled, &r), ORV_STS_OK);
    EXPECT_EQ(r.state, 0u);
    EXPECT_EQ(OrvAlarm(h, kAlarmReadSounding, &r), ORV_STS_OK);
    EXPECT_EQ(r.state, uint32_t{kAlarmDisabledState});
    // Sounding a disabled alarm is ignored by the controller.
    r = {1, kAlarmModeTwo, 0};
    EXPECT_EQ(OrvAlarm(h, kAlarmSound, &r), ORV_STS_ALARM_DISABLED);
    r = {1, 0, 0};
    EXPECT_EQ(OrvAlarm(h, kAlarmEnable, &r), ORV_STS_OK);
    EXPECT_EQ(OrvAlarm(h, kAlarmReadEnabled, &r), ORV_STS_OK);
    EXPECT_EQ(r.state, 1u);
    EXPECT_EQ(OrvAlarm(h, kAlarmReadSounding, &r), ORV_STS_OK);
    EXPECT_EQ(r.state, uint32_t{kAlarmSilent});
    // Mode 3 sends the caller's tone; the alarm then sounds.
    r = {1, kAlarmModeValue, 77};
    EXPECT_EQ(OrvAlarm(h, kAlarmSound, &r), ORV_STS_OK);
    EXPECT_TRUE(scenarioHas("\"alarm_tone\":77"));
    EXPECT_EQ(OrvAlarm(h, kAlarmReadSounding, &r), ORV_STS_OK);
    EXPECT_EQ(r.state, uint32_t{kAlarmSounding});
}

// Requests the library refuses itself send nothing.
TEST_F(AlarmBatteryTest, AlarmRefusalsSendNothing) {
    ORV_HANDLE h = openWith(AlarmAdapter(true));
    struct Case {
        uint32_t operation, state, mode;
        ORV_STATUS status;
    } cases[] = {
        {kAlarmSound, 1, 5, ORV_STS_BAD_PARAMETER},  // no such tone mode
        {kAlarmSound, 2, 2, ORV_STS_BAD_PARAMETER},
        {kAlarmEnable, 2, 0, ORV_STS_BAD_PARAMETER},
        {7, 0, 0, ORV_STS_BAD_PARAMETER},
    };
    for (const Case& c : cases) {
        const uint64_t mark = uboemu::requestCount();
        ORV_ALARM_REQUEST r{c.state, c.mode, 0};
        EXPECT_EQ(OrvAlarm(h, c.operation, &r), c.status) << c.operation << "/" << c.mode;
        // For every refused case, none of the commands 190, 191 or 192 was recorded since the
        // mark.
        EXPECT_EQ(sent(mark, 2, 191) + sent(mark, 2, 192) + sent(mark, 2, 190), 0u);
    }
    closeNow(h);
    ORV_HANDLE ro = openWith(AlarmAdapter(true), ORV_ACC_READ_ONLY);
    ORV_ALARM_REQUEST r{1, 0, 0};
    // Enabling changes the controller, so a read-only handle is refused.
    EXPECT_EQ(OrvAlarm(ro, kAlarmEnable, &r), ORV_STS_NOT_OPEN_READ_WRITE);
    closeNow(ro);
    // With features 261 instead of 2309, the adapter reports no alarm at all.
    ORV_HANDLE none = openWith(R"({"info": {"features": 261}})");
    EXPECT_EQ(OrvAlarm(none, kAlarmReadSounding, &r), ORV_STS_ALARM_NOT_PRESENT);
}

// %s lets a test append more fields inside the battery object, such as the extended record's
// flags.
constexpr const char* kBattery =
    R"({"battery": {"present": true, "good": true, "reconditioning": false, "voltage": 8100,
    "temperature": 3031, "current": -120, "designed": 1800, "full": 1700, "remaining": 1500,
    "last_recondition": 1000, "next_recondition": 2000, "tab_status": 5, "tab_control": 6%s}})";

std::string BatteryAdapter(const char* more) {
    char text[512];
    std::snprintf(text, sizeof text, kBattery, more);
    return text;
}

TEST_F(AlarmBatteryTest, BatteryFromTheStatusRecord) {
    ORV_HANDLE h = openWith(BatteryAdapter(""));
    // The adapter's SCSI method is saved to compare after the battery reads, which use their own.
    const uint32_t method = OrvGetScsiMethod(h);
    ORV_BATTERY_INFO b{};
    ASSERT_EQ(OrvGetBatteryInfo(h, 2, &b), ORV_STS_OK);
    EXPECT_EQ(b.validity, kBvStatus | kBvReconditioning | kBvReconditionTimes | kBvVoltage |
                              kBvTemperature | kBvCurrent | kBvDesigned | kBvFull | kBvRemaining |
                              kBvTab);
    EXPECT_EQ(b.status, kBsPresent | kBsGood);
    EXPECT_EQ(b.voltage, 8100);
    EXPECT_EQ(b.temperature, 3031);
    EXPECT_EQ(b.current, -120);
    EXPECT_EQ(b.designedCapacity, 1800);
    EXPECT_EQ(b.fullCapacity, 1700);
    EXPECT_EQ(b.remainingCapacity, 1500);
    EXPECT_EQ(b.lastRecondition, 1000u);
    EXPECT_EQ(b.nextRecondition, 2000u);
    EXPECT_EQ(b.tabStatus, 5);
    EXPECT_EQ(b.tabControl, 6);
    // Form 1 never carries the voltage, and nothing past its 40 bytes.
    ORV_BATTERY_INFO one;
    // Filled with 0xEE, so any field the form 1 read does not write keeps that pattern; voltage
    // still reading 0xEEEE shows form 1 left it alone.
    std::memset(&one, 0xEE, sizeof one);
    ASSERT_EQ(OrvGetBatteryInfo(h, 1, &one), ORV_STS_OK);
    EXPECT_EQ(one.validity & kBvVoltage, 0u);
    EXPECT_EQ(one.voltage, 0xEEEE);
    EXPECT_EQ(one.temperature, 3031);
    // Only forms 1 and 2 exist; form 3 is a bad parameter.
    EXPECT_EQ(OrvGetBatteryInfo(h, 3, &one), ORV_STS_BAD_PARAMETER);
    // A remote adapter's battery is not read from here.
    ORVAPI_CONTEXT& c = *HandleToContext(h);
    // Marks the context remote by hand. The call must then answer NOT_IMPLEMENTED, leave the 0xEE
    // record untouched and send no sub-command 0x30000.
    c.kind = kContextRemote;
    const uint64_t mark = uboemu::requestCount();
    std::memset(&one, 0xEE, sizeof one);
    EXPECT_EQ(OrvGetBatteryInfo(h, 2, &one), ORV_STS_NOT_IMPLEMENTED);
    EXPECT_EQ(one.validity, 0xEEEEEEEEu);
    EXPECT_EQ(sent(mark, 3, 0x30000), 0u);
    // Restores the local kind so the rest of the test and the close run as usual.
    c.kind = kContextLocal;
    // The battery's requests went out under their own SCSI method; the
    // adapter's is back.
    EXPECT_EQ(OrvGetScsiMethod(h), method);
}

TEST_F(AlarmBatteryTest, BatteryFromTheExtendedRecord) {
    ORV_HANDLE h = openWith(BatteryAdapter(R"(, "extended": true, "charging": true,
        "max_temperature": 3200, "gas_gauge": 10, "hot": true, "hot_disabled": true)"));
    ORV_BATTERY_INFO b{};
    ASSERT_EQ(OrvGetBatteryInfo(h, 2, &b), ORV_STS_OK);
    EXPECT_EQ(b.status,
              kBsPresent | kBsAvailable | kBsCharging | kBsGood | kBsHot | kBsHotDisabled);
    EXPECT_TRUE(b.validity & kBvTemperatureAlert);
    EXPECT_TRUE(b.validity & kBvTemperatureDisable);
    EXPECT_EQ(b.maxTemperature, 3200);
    EXPECT_EQ(b.coldStarted[1], 0x101);
    EXPECT_EQ(b.gasGaugePowerOn[3], 13);
    EXPECT_EQ(b.voltage, 8100);
    EXPECT_EQ(b.nextRecondition, 2000u);
    ORV_BATTERY_INFO one{};
    ASSERT_EQ(OrvGetBatteryInfo(h, 1, &one), ORV_STS_OK);
    // Even from an extended record, form 1 drops the temperature disable, voltage and gas gauge
    // validity bits and the hot-disabled status bit.
    EXPECT_EQ(one.validity & (kBvTemperatureDisable | kBvVoltage | kBvGasGauge), 0u);
    EXPECT_EQ(one.status & kBsHotDisabled, 0u);
    closeNow(h);
    // An extended record the firmware marks invalid leaves the record empty.
    ORV_HANDLE invalid = openWith(BatteryAdapter(R"(, "extended": true, "extended_valid": false)"));
    // The 0xEE fill followed by a compare against a zeroed record shows the call cleared every
    // byte, not only the fields it sets.
    std::memset(&b, 0xEE, sizeof b);
    EXPECT_EQ(OrvGetBatteryInfo(invalid, 2, &b), ORV_STS_OK);
    ORV_BATTERY_INFO zero{};
    EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
}

TEST_F(AlarmBatteryTest, OnlineDiagnosticAndPpiClear) {
    // With supplement_flags 0 the diagnostic is not supported, and no FIB 800 request is sent.
    ORV_HANDLE plain = openWith(R"({"info": {"model": "M1", "supplement_flags": 0}})");
    uint64_t mark = uboemu::requestCount();
    EXPECT_EQ(OrvOnlineControllerDiagnostic(plain), ORV_STS_NOT_SUPPORTED);
    EXPECT_EQ(sent(mark, 0, 800), 0u);
    closeNow(plain);
    ORV_HANDLE h = openWith(R"({"info": {"model": "M1", "supplement_flags": 1}})");
    EXPECT_EQ(OrvOnlineControllerDiagnostic(h), ORV_STS_OK);
    closeNow(h);
    ORV_HANDLE refused =
        openWith(R"({"info": {"model": "M1", "supplement_flags": 1}, "diagnostic": "refused"})");
    EXPECT_EQ(OrvOnlineControllerDiagnostic(refused), ORV_STS_GENERAL_FAILURE);
    mark = uboemu::requestCount();
    // PPI clear on the same refusing adapter still succeeds and goes out as exactly one container
    // command 202.
    EXPECT_EQ(OrvClearPPI(refused), ORV_STS_OK);
    EXPECT_EQ(sent(mark, 2, 202), 1u);
}

}  // namespace

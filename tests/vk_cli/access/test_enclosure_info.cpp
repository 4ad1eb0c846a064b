/*
 * Checks the enclosure-level queries: identification strings, the logical ID, the serial number,
 * help text, status and the identify light, all answered from rig records that the emulator
 * serves. Each test loads one or more controllers into EnclosureRig, takes an enclosure handle,
 * and compares the output buffers and the codes read back through apiCode. Output buffers are
 * prefilled with a marker so that any overrun or untouched buffer shows. SAF-TE enclosures and
 * records that were forgotten take the failure paths, and the serial-number test also inspects the
 * last command sent.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/api/enclosure_elements.h"

using namespace vk;
using vktest::EnclosureRig;

TEST(EnclosureInfo, IdentificationFromTheRecord) {
    struct Case {
        const char* enclosure;
        const char *vendor, *product, *revision;
    } cases[] = {
        {R"({"position": 1, "vendor": "VENDOR12", "product": "Shelf", "revision": "0203",
             "inquiry_revision": "9999"})",
         "VENDOR12", "Shelf           ", "0203"},
        // Its revision comes from INQUIRY, asked for on the LUNs of mode 1.
        {R"({"position": 1, "vendor": "AMI", "product": "Backplane", "revision": "0203",
             "inquiry_revision": "1.07", "lun_mode": 1})",
         "AMI     ", "Backplane       ", "1.07"},
    };
    for (const Case& c : cases) {
        // The vendor comes back space-padded to 8 characters and the product to 16. The revision
        // comes from the record, except in lun_mode 1, where the INQUIRY revision is used instead.
        EnclosureRig rig({{0, 7, std::string("[") + c.enclosure + "]"}});
        ApiHandle e = EnclosureRig::enclosure(0, 1);
        // Each buffer is one byte larger than the padded text plus its NUL, and the 'x' fill
        // exposes any write past that NUL.
        char vendor[10], product[18], revision[6];
        std::memset(vendor, 'x', sizeof vendor);
        std::memset(product, 'x', sizeof product);
        std::memset(revision, 'x', sizeof revision);
        ASSERT_EQ(0, api_get_enclosure_vendor(e, vendor));
        ASSERT_EQ(0, api_get_enclosure_product_id(e, product));
        ASSERT_EQ(0, api_get_enclosure_product_revision(e, revision));
        EXPECT_STREQ(c.vendor, vendor);
        EXPECT_EQ('x', vendor[9]) << "eight letters and a NUL, nothing more";
        EXPECT_STREQ(c.product, product);
        EXPECT_STREQ(c.revision, revision);
        uint8_t id[8];
        // In both cases the first byte of the ID is 0x50 and the last is 1.
        ASSERT_EQ(0, api_get_enclosure_logical_id(e, id));
        EXPECT_EQ(0x50, id[0]);
        EXPECT_EQ(1, id[7]);
    }
}

TEST(EnclosureInfo, SafteEnclosureHasNoIdentification) {
    EnclosureRig rig({{0, 6, R"([{"position": 4, "protocol": "saf-te", "fans": [{}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 4);
    char text[32] = "untouched";
    // On SAF-TE the vendor query succeeds but writes nothing, while the calls in the table below
    // fail with code 2.
    EXPECT_EQ(0, api_get_enclosure_vendor(e, text));
    EXPECT_STREQ("untouched", text);
    uint8_t id[128];
    int32_t length = 32;
    uint8_t ident;
    uint32_t status = 0;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
    } cases[] = {
        {"logical id", [&] { return api_get_enclosure_logical_id(e, id); }},
        {"serial", [&] { return api_get_enclosure_serial_number(e, id); }},
        {"help", [&] { return api_get_enclosure_help_text(e, text, &length); }},
        {"identify", [&] { return api_set_enclosure_identify(e, 1); }},
        {"identify read", [&] { return api_get_enclosure_identify(e, &ident); }},
    };
    for (const Case& c : cases) {
        // Resets the code before each call so that the 2 checked afterwards comes from this call.
        err_api(45);
        EXPECT_EQ(-1, c.call()) << c.what;
        EXPECT_EQ(2, EnclosureRig::apiCode()) << c.what;
    }
    // Status still works on SAF-TE and reports 1.
    EXPECT_EQ(0, api_get_enclosure_status(e, &status));
    EXPECT_EQ(1u, status);
}

TEST(EnclosureInfo, KindAndRecordChecks) {
    EnclosureRig rig({{0, 7, R"([{"position": 0, "fans": [{}]}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0), fan = e;
    // Giving the enclosure handle a fan kind byte is refused with 92 before the record is
    // consulted. A forgotten record instead gives 130.
    fan.b[0] = kHandleFan;
    char vendor[9];
    EXPECT_EQ(-1, api_get_enclosure_vendor(fan, vendor));
    EXPECT_EQ(92, EnclosureRig::apiCode());
    EnclosureRig::forget();
    EXPECT_EQ(-1, api_get_enclosure_vendor(e, vendor));
    EXPECT_EQ(130, EnclosureRig::apiCode());
}

TEST(EnclosureInfo, SerialNumberIsBoundedTo128Bytes) {
    std::string serial(200, 'S');
    // The marker at byte 127 proves the first 128 bytes were copied. The 0xAA fill at byte 128
    // proves nothing beyond them was.
    serial[127] = 'E';
    EnclosureRig rig({{0, 7, R"([{"position": 0, "serial": ")" + serial + R"("}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    uint8_t out[140];
    std::memset(out, 0xAA, sizeof out);
    ASSERT_EQ(0, api_get_enclosure_serial_number(e, out));
    EXPECT_EQ('E', out[127]);
    EXPECT_EQ(0xAA, out[128]);
    const std::vector<uint8_t> b = vkemu::lastBuffer();
    // The command is an INQUIRY (0x12) with the EVPD bit set, asking for VPD page 0x80 with an
    // allocation length of 0x0200.
    EXPECT_EQ(0x12, b[648]);
    EXPECT_EQ(0x01, b[649]);
    EXPECT_EQ(0x80, b[650]);
    EXPECT_EQ(0x02, b[651]);
    EXPECT_EQ(0x00, b[652]);
}

TEST(EnclosureInfo, HelpText) {
    std::string text(300, 'h');
    EnclosureRig rig({{0, 7, R"([{"position": 0, "help": ")" + text + R"("}])"},
                      {1, 7, R"([{"position": 0}])"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    char out[310];
    int32_t length = 0;
    // A length of 0 is too short for 300 characters, so the call fails with 116 and writes back
    // the length it needs.
    EXPECT_EQ(-1, api_get_enclosure_help_text(e, out, &length));
    EXPECT_EQ(116, EnclosureRig::apiCode());
    EXPECT_EQ(300, length);
    std::memset(out, 0, sizeof out);
    // Retrying with the reported length of 300 copies the text and leaves a NUL after it, as the
    // zeroed buffer shows.
    EXPECT_EQ(0, api_get_enclosure_help_text(e, out, &length));
    EXPECT_EQ(300, length);
    EXPECT_EQ(text, std::string(out));
    length = 500;
    // An enclosure whose record has no help text fails with 2, even when the caller's length is
    // large.
    EXPECT_EQ(-1, api_get_enclosure_help_text(EnclosureRig::enclosure(1, 0), out, &length));
    EXPECT_EQ(2, EnclosureRig::apiCode()) << "no help text page offered";
}

TEST(EnclosureInfo, Status) {
    struct Case {
        const char* element;
        uint32_t status;
    } cases[] = {
        {R"({})", 1},
        {R"({"failure": true})", 2},
        {R"({"state": "not-installed", "failure": true, "warning": true})", 5},
        {R"({"warning": true})", 3},
        {R"({"state": "critical"})", 2},
        {R"({"state": "unrecoverable"})", 4},
        {R"(false)", 6},
    };
    // One row per enclosure-element JSON with its expected status. The not-installed state
    // outranks failure and warning, giving 5, and a bare false element gives 6.
    for (const Case& c : cases) {
        EnclosureRig rig(
            {{0, 8,
              std::string(R"([{"position": 0, "fans": [{}], "enclosure": )") + c.element + "}]"}});
        uint32_t status = 0;
        EXPECT_EQ(0, api_get_enclosure_status(EnclosureRig::enclosure(0, 0), &status)) << c.element;
        EXPECT_EQ(c.status, status) << c.element;
    }
}

TEST(EnclosureInfo, IdentifyAndIdentifySupport) {
    EnclosureRig rig({{0, 7, R"([{"position": 0, "fans": [{}], "slots": [{}]}])"},
                      {1, 7, R"([{"position": 0, "protocol": "saf-te", "fans": [{}]}])"},
                      {2, 4, "[]"}});
    ApiHandle e = EnclosureRig::enclosure(0, 0);
    uint8_t ident = 9;
    ASSERT_EQ(0, api_set_enclosure_identify(e, 1));
    ASSERT_EQ(0, api_get_enclosure_identify(e, &ident));
    EXPECT_EQ(1, ident);
    EXPECT_TRUE(EnclosureRig::scenario()["controllers"][0]["enclosures"][0]["enclosure"]["ident"]);
    // Any value other than 1 turns identify off, and reading it back gives 0.
    ASSERT_EQ(0, api_set_enclosure_identify(e, 2));
    ASSERT_EQ(0, api_get_enclosure_identify(e, &ident));
    EXPECT_EQ(0, ident) << "anything but 1 is off";

    int32_t answer = -1;
    ApiHandle fan, slot;
    api_make_fan_handle(e, 0, &fan);
    api_make_slot_handle(e, 0, &slot);
    // The ioctl count taken here must be unchanged after the fan and slot queries, which answer 0
    // and 1 from the kind alone.
    uint64_t before = vkemu::ioctlCount();
    EXPECT_EQ(0, api_is_identify_supported(fan, &answer));
    EXPECT_EQ(0, answer);
    EXPECT_EQ(0, api_is_identify_supported(slot, &answer));
    EXPECT_EQ(1, answer);
    EXPECT_EQ(before, vkemu::ioctlCount()) << "answered without asking the enclosure";
    // The SES enclosure is probed and left as it was.
    ASSERT_EQ(0, api_set_enclosure_identify(e, 1));
    // The SES enclosure answers 1, and the identify state set just before is still 1 afterwards.
    EXPECT_EQ(0, api_is_identify_supported(e, &answer));
    EXPECT_EQ(1, answer);
    api_get_enclosure_identify(e, &ident);
    EXPECT_EQ(1, ident);
    EXPECT_EQ(0, api_is_identify_supported(EnclosureRig::enclosure(1, 0), &answer));
    EXPECT_EQ(0, answer);
    ApiHandle ctl = EnclosureRig::controller(0);
    // A controller handle is not an enclosure or element, and is refused with 119.
    EXPECT_EQ(-1, api_is_identify_supported(ctl, &answer));
    EXPECT_EQ(119, EnclosureRig::apiCode());
    ApiHandle other = slot;
    // Controller 2 is loaded with family 4 and no enclosures, so the slot handle moved there is
    // refused with 2.
    other.b[1] = 2;
    EXPECT_EQ(-1, api_is_identify_supported(other, &answer));
    EXPECT_EQ(2, EnclosureRig::apiCode());
}

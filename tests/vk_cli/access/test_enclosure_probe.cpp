// The INQUIRY with which a controller's enclosure positions are probed: what
// its failures find there and which of them fail the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/vk_cli/support/enclosure_rig.h"
#include "vk_cli/access/errors/message_tables.h"

using vktest::EnclosureRig;

namespace {

vk::ApiHandleList16 probeList(int32_t* rc) {
    vk::ApiHandleList16 l;
    std::memset(&l, 0xAB, sizeof l);
    *rc = vk::api_get_enclosure_list(EnclosureRig::controller(0), &l);
    return l;
}

std::string hexWord(int32_t word) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%04X", unsigned(word));
    return b;
}

// The words of a command the firmware never ran: it refused the command
// packet or its scatter-gather list, found no memory for it, or found either
// too long.
const std::vector<int32_t> kWordsNeverRun = {
    0x0100, 0x0101, 0x0102, 0x0103, 0x0104, 0x0105, 0x0106, 0x0107, 0x0108, 0x0110,
    0x0111, 0x0112, 0x0113, 0x0114, 0x0115, 0x0116, 0x0160, 0x0161, 0x0162,
};

}  // namespace

// A probe's INQUIRY that the firmware ran and failed finds nothing there,
// whichever word it answers (a controller answers an empty address with a
// word of its own), as does an answer that no device can be there: with
// empty positions and a LUN past an enclosure's last answered so, every
// enclosure is listed. An enclosure whose own INQUIRY is answered so is not
// found, nor its LUNs from that one on. A word of a command the firmware
// never ran, a failure on the way and an answer no target gives tell nothing
// and fail the list. Every position of an SES controller here has a LUN
// mode, so that the empty ones are probed too.
TEST(EnclosureDiscovery, AWordOfACommandThatRanFindsNothingThere) {
    // Position 0 walks its LUNs, every other one answers on one.
    std::string modes = R"(, "params": {"8": {"4": [1)";
    for (int i = 1; i < 16; ++i) modes += ", 2";
    modes += "]}}";
    auto shelf = [](int position, const char* protocol) {
        return std::string(R"({"position": )") + std::to_string(position) + R"(, "protocol": ")" +
               protocol + R"(", "fans": [{}]})";
    };
    const std::string ses7 = ", " + shelf(7, "ses"), safte7 = ", " + shelf(7, "saf-te");
    const std::string twoLuns =
        R"({"position": 0, "subenclosures": [{"fans": [{}]}, {"fans": [{}]}]})";
    struct Probe {
        const char* what;
        std::string enclosures;
        std::string inquiries;        // the INQUIRYs the fault answers ("skip", "count")
        std::vector<uint8_t> listed;  // positions, when nothing is found there
        uint8_t subs;                 // the first one's sub-enclosures
        bool answers;                 // the fault's INQUIRYs reach an enclosure
    } probes[] = {
        {"SES, positions 0-2", shelf(3, "ses") + ses7, R"("count": 3)", {3, 7}, 1, false},
        {"SES, LUN 2 past the last", twoLuns + ses7, R"("skip": 2, "count": 1)", {0, 7}, 2, false},
        {"SAF-TE, positions 0-2", shelf(3, "saf-te") + safte7, R"("count": 3)", {3, 7}, 0, false},
        {"SES, an enclosure's own", shelf(0, "ses") + ses7, R"("count": 1)", {7}, 1, true},
        {"SES, LUN 1 of two", twoLuns + ses7, R"("skip": 1, "count": 1)", {0, 7}, 1, true},
        {"SAF-TE, an enclosure's own", shelf(0, "saf-te") + safte7, R"("count": 1)", {7}, 0, true},
    };
    struct Failure {
        const char* what;
        std::string fault;
        std::string error;  // empty: nothing is there
    } failures[] = {
        {"sense", R"("type": "firmware_error", "error": "0x02C2")", ""},
        {"no enclosure", R"("type": "firmware_error", "error": "0x0411")", ""},
        {"open failure", R"("type": "firmware_error", "error": "0x02BA")", ""},
        {"illegal request", R"("type": "firmware_error", "error": "0x0295")", ""},
        {"past the refused packets", R"("type": "firmware_error", "error": "0x0109")", ""},
        {"no device can be there", R"("type": "reply", "fill": 127)", ""},
        {"scatter-gather list", R"("type": "firmware_error")", " SGL size does not match command"},
        {"no memory",
         R"("type": "firmware_error", "error": "0x0116", "description": "Invalid BIOS buffer id")",
         " Invalid BIOS buffer id"},
        {"too long",
         R"("type": "firmware_error", "error": "0x0162", "description": "SGL has too many entries")",
         " SGL has too many entries"},
        {"errno", R"("type": "errno", "errno": "EIO")", "(0x09:0x0005): Input/output error"},
        {"short reply", R"("type": "reply")", "(0x09:0x004A): Bad message"},
        {"garbled reply", R"("type": "reply", "fill": 255)", "(0x09:0x004A): Bad message"},
        {"an enclosure where none can be", R"("type": "reply", "fill": 109)",
         "(0x09:0x004A): Bad message"},
    };
    for (const Probe& p : probes) {
        for (const Failure& f : failures) {
            // Only an INQUIRY that reached a device has an answer to spoil.
            if (f.fault.find(R"("reply")") != std::string::npos && !p.answers) continue;
            EnclosureRig rig({{0, 7, "[" + p.enclosures + "]", 4,
                               R"(, "faults": [{)" + f.fault + R"(, "opcode": 16, )" + p.inquiries +
                                   "}]" + modes}});
            int32_t rc = 0;
            vk::ApiHandleList16 l = probeList(&rc);
            if (!f.error.empty()) {
                EXPECT_EQ(-1, rc) << p.what << ", " << f.what;
                EXPECT_EQ(f.error, EnclosureRig::lastText()) << p.what << ", " << f.what;
                continue;
            }
            EXPECT_EQ(0, rc) << p.what << ", " << f.what << ": " << EnclosureRig::lastText();
            EXPECT_EQ(int32_t(p.listed.size()), l.count) << p.what << ", " << f.what;
            if (rc != 0 || l.count != int32_t(p.listed.size())) continue;
            for (size_t i = 0; i < p.listed.size(); ++i)
                EXPECT_EQ(p.listed[i] + 64, l.handles[i].b[4]) << p.what << ", " << f.what;
            EXPECT_EQ(p.subs, vk::encl_cache()[p.listed[0]].subCount) << p.what << ", " << f.what;
        }
    }
}

// Every word of the controller's table finds nothing there but those of a
// command never run, which fail the list with their own error; so do the
// words beside those that the table does not name. The controller has no
// enclosure and probes all 16 positions (SAF-TE); its faults are a queue
// of words, one taken by each INQUIRY.
TEST(EnclosureDiscovery, OnlyAWordOfACommandNeverRunTellsNothing) {
    std::vector<int32_t> ran = {0x00FF, 0x0117, 0x015F, 0x0163};
    for (const vk::MessageRow* r = vk::kCorvaneControllerErrors; r->code >= 0; ++r)
        if (std::count(kWordsNeverRun.begin(), kWordsNeverRun.end(), r->code) == 0)
            ran.push_back(r->code);
    auto queue = [](const std::vector<int32_t>& words) {
        std::string s = R"(, "faults": [)";
        for (size_t i = 0; i < words.size(); ++i)
            s += std::string(i ? ", " : "") +
                 R"({"type": "firmware_error", "opcode": 16, "count": 1, "error": ")" +
                 hexWord(words[i]) + R"("})";
        return s + "]";
    };
    {
        EnclosureRig rig({{0, 7, "[]", 4, queue(ran)}});
        for (size_t taken = 0; taken < ran.size(); taken += vk::kEnclosurePositions) {
            int32_t rc = -1;
            vk::ApiHandleList16 l = probeList(&rc);
            EXPECT_EQ(0, rc) << "from " << hexWord(ran[taken]) << ": " << EnclosureRig::lastText();
            EXPECT_EQ(0, l.count) << "from " << hexWord(ran[taken]);
        }
        EXPECT_FALSE(EnclosureRig::scenario()["controllers"][0].contains("faults"))
            << "every word was taken";
    }
    EnclosureRig rig({{0, 7, "[]", 4, queue(kWordsNeverRun)}});
    for (int32_t word : kWordsNeverRun) {
        int32_t rc = 0;
        probeList(&rc);
        EXPECT_EQ(-1, rc) << hexWord(word);
        EXPECT_EQ(word, vk::err_record().controller_code) << hexWord(word);
    }
}

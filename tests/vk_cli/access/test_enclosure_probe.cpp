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

// The words with which a target that is there asks for the command again:
// unit attentions, an aborted command, and the SAS open rejects to retry.
const std::vector<int32_t> kWordsAskingAgain = {0x0296, 0x0297, 0x0298, 0x029A,
                                                0x02B9, 0x02BB, 0x02BC};

// Every position of an SES controller has a LUN mode, so that the empty ones
// are probed too: position 0 walks its LUNs, every other one answers on one.
std::string everyPositionProbed() {
    std::string modes = R"(, "params": {"8": {"4": [1)";
    for (int i = 1; i < 16; ++i) modes += ", 2";
    return modes + "]}}";
}

std::string shelf(int position, const char* protocol) {
    return std::string(R"({"position": )") + std::to_string(position) + R"(, "protocol": ")" +
           protocol + R"(", "fans": [{}]})";
}

// Beside the enclosure a row is about: another at position 7, and an
// enclosure at position 0 in two parts (LUNs 0 and 1).
const std::string kSes7 = ", " + shelf(7, "ses"), kSafte7 = ", " + shelf(7, "saf-te");
const std::string kTwoLuns =
    R"({"position": 0, "subenclosures": [{"fans": [{}]}, {"fans": [{}]}]})";

std::string wordFault(int32_t word, const std::string& where) {
    return R"(, "faults": [{"type": "firmware_error", "opcode": 16, "error": ")" + hexWord(word) +
           R"(", )" + where + "}]";
}

// The INQUIRYs (CDB 0x12) the controllers received since `from`.
size_t inquiriesSince(uint64_t from) {
    auto cdbs = EnclosureRig::cdbsSince(from);
    return size_t(std::count(cdbs.begin(), cdbs.end(), uint8_t(0x12)));
}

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
    const std::string modes = everyPositionProbed();
    struct Probe {
        const char* what;
        std::string enclosures;
        std::string inquiries;        // the INQUIRYs the fault answers ("skip", "count")
        std::vector<uint8_t> listed;  // positions, when nothing is found there
        uint8_t subs;                 // the first one's sub-enclosures
        bool answers;                 // the fault's INQUIRYs reach an enclosure
    } probes[] = {
        {"SES, positions 0-2", shelf(3, "ses") + kSes7, R"("count": 3)", {3, 7}, 1, false},
        {"SES, LUN 2 past the last",
         kTwoLuns + kSes7,
         R"("skip": 2, "count": 1)",
         {0, 7},
         2,
         false},
        {"SAF-TE, positions 0-2", shelf(3, "saf-te") + kSafte7, R"("count": 3)", {3, 7}, 0, false},
        {"SES, an enclosure's own", shelf(0, "ses") + kSes7, R"("count": 1)", {7}, 1, true},
        {"SES, LUN 1 of two", kTwoLuns + kSes7, R"("skip": 1, "count": 1)", {0, 7}, 1, true},
        {"SAF-TE, an enclosure's own", shelf(0, "saf-te") + kSafte7, R"("count": 1)", {7}, 0, true},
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
// of words, one taken by each INQUIRY (a word asking for the command again
// has the next one or two take its place).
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

// A probe's INQUIRY answered with a word asking for it again is sent again,
// three times in all, a short wait apart, before the word counts as nothing
// there. An enclosure whose INQUIRY (at a position or at one of its LUNs)
// gives such a word once or twice is found as without it, in its place and
// with its LUNs; three times running, it is not found, as any other word of
// a command that ran finds nothing. An empty position that gives the word
// every time costs three INQUIRYs and no more, and no other word is tried
// again there.
TEST(EnclosureDiscovery, AWordAskingAgainIsAskedAgain) {
    const std::string modes = everyPositionProbed();
    struct Probe {
        const char* what;
        std::string enclosures;
        int skip;                      // the opcode-16 requests before the INQUIRY
        std::vector<uint8_t> listed;   // positions, as without the word
        uint8_t subs;                  // the first one's sub-enclosures
        std::vector<uint8_t> dropped;  // positions, after three such words
        uint8_t droppedSubs;
    } probes[] = {
        {"SES, LUN 0 of a LUN walk", shelf(0, "ses") + kSes7, 0, {0, 7}, 1, {7}, 1},
        {"SES, LUN 1 of two", kTwoLuns + kSes7, 1, {0, 7}, 2, {0, 7}, 1},
        {"SES, a single LUN", shelf(3, "ses") + kSes7, 3, {3, 7}, 1, {7}, 1},
        {"SAF-TE", shelf(3, "saf-te") + kSafte7, 3, {3, 7}, 0, {7}, 0},
    };
    for (const Probe& p : probes) {
        EnclosureRig rig({{0, 7, "[" + p.enclosures + "]", 4, modes}});
        uint64_t before = vkemu::ioctlCount();
        int32_t rc = -1;
        probeList(&rc);
        ASSERT_EQ(0, rc) << p.what;
        const size_t asked = inquiriesSince(before);
        for (int32_t word : kWordsAskingAgain) {
            for (int times = 1; times <= 3; ++times) {
                const std::string row =
                    std::string(p.what) + ", " + hexWord(word) + " x" + std::to_string(times);
                rig.load({{0, 7, "[" + p.enclosures + "]", 4,
                           wordFault(word, R"("skip": )" + std::to_string(p.skip) +
                                               R"(, "count": )" + std::to_string(times)) +
                               modes}});
                before = vkemu::ioctlCount();
                const uint64_t waits = vkemu::usleepCount();
                const uint64_t waited = vkemu::usleepMicroseconds();
                vk::ApiHandleList16 l = probeList(&rc);
                EXPECT_EQ(0, rc) << row << ": " << EnclosureRig::lastText();
                const auto& listed = times < 3 ? p.listed : p.dropped;
                ASSERT_EQ(int32_t(listed.size()), l.count) << row;
                for (size_t i = 0; i < listed.size(); ++i)
                    EXPECT_EQ(listed[i] + 64, l.handles[i].b[4]) << row;
                EXPECT_EQ(times < 3 ? p.subs : p.droppedSubs, vk::encl_cache()[listed[0]].subCount)
                    << row;
                EXPECT_FALSE(EnclosureRig::scenario()["controllers"][0].contains("faults"))
                    << row << ": each try took a word";
                // The tries beyond the first, each after a short wait.
                const int again = std::min(times, 2);
                if (times < 3) {
                    EXPECT_EQ(asked + size_t(again), inquiriesSince(before)) << row;
                }
                EXPECT_EQ(uint64_t(again), vkemu::usleepCount() - waits) << row;
                EXPECT_GE(50000u * uint64_t(again), vkemu::usleepMicroseconds() - waited) << row;
            }
        }
    }

    // Enclosures at positions 0 and 5; the word comes every time from the
    // ten empty positions after them, and from nothing else.
    struct Empties {
        const char* what;
        std::string enclosures;
        int skip;  // the opcode-16 requests before position 6
    } empties[] = {
        {"SES", shelf(0, "ses") + ", " + shelf(5, "ses"), 9},
        {"SAF-TE", shelf(0, "saf-te") + ", " + shelf(5, "saf-te"), 6},
    };
    std::vector<int32_t> words = kWordsAskingAgain;
    words.insert(words.end(), {0x0295, 0x0299, 0x02B8, 0x02BA, 0x02BD});
    for (const Empties& e : empties) {
        EnclosureRig rig({{0, 7, "[" + e.enclosures + "]", 4, modes}});
        uint64_t before = vkemu::ioctlCount();
        int32_t rc = -1;
        probeList(&rc);
        ASSERT_EQ(0, rc) << e.what;
        const size_t asked = inquiriesSince(before);
        for (int32_t word : words) {
            const bool again = std::count(kWordsAskingAgain.begin(), kWordsAskingAgain.end(), word);
            const int tries = again ? 3 : 1;
            const std::string row = std::string(e.what) + ", " + hexWord(word);
            rig.load({{0, 7, "[" + e.enclosures + "]", 4,
                       wordFault(word, R"("skip": )" + std::to_string(e.skip) + R"(, "count": )" +
                                           std::to_string(10 * tries)) +
                           modes}});
            before = vkemu::ioctlCount();
            vk::ApiHandleList16 l = probeList(&rc);
            EXPECT_EQ(0, rc) << row << ": " << EnclosureRig::lastText();
            ASSERT_EQ(2, l.count) << row;
            EXPECT_EQ(64, l.handles[0].b[4]) << row;
            EXPECT_EQ(69, l.handles[1].b[4]) << row;
            EXPECT_FALSE(EnclosureRig::scenario()["controllers"][0].contains("faults")) << row;
            EXPECT_EQ(asked + size_t(10 * (tries - 1)), inquiriesSince(before)) << row;
        }
    }
}

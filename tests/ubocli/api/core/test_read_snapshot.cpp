// A command's read snapshot: a reading request asked twice reaches the
// adapter once, a changing request in between makes the next read ask again,
// and nothing outside the snapshot (later code, other threads) is answered
// from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "tests/ubocli/api/core/adapter_fixture.h"
#include "ubocli/api/core/read_snapshot.h"
#include "ubocli/api/engine/ct_operations.h"

namespace {

using namespace ubo;

class ReadSnapshotTest : public ubotest::AdapterTest {
  protected:
    void SetUp() override {
        AdapterTest::SetUp();
        load(R"({"ubo": {"adapters": [{
            "disks": [{"bus": 0, "target": 0, "capacity": 2097280}],
            "containers": [{"number": 0, "type": "volume", "label": "before",
                            "members": [{"disk": 0, "size": 204800}]}]}]}})");
    }
    // The container's label as read now, and how many requests reading it sent.
    std::string label(ORVAPI_CONTEXT& c, size_t* sent) {
        char name[17] = {};
        const uint64_t mark = uboemu::requestCount();
        EXPECT_EQ(CT_ReadName(c, 0, name), ORV_STS_OK);
        *sent = uboemu::ownRequestsSince(mark).size();
        return name;
    }
};

TEST_F(ReadSnapshotTest, AReadIsSentOnceUntilAChangeIsSent) {
    ORVAPI_CONTEXT& c = open(L"ubo0", ORV_ACC_READ_WRITE);
    size_t sent = 0;
    {
        ReadSnapshot snapshot;
        EXPECT_EQ(label(c, &sent), "before");
        EXPECT_EQ(sent, 1u);
        {
            ReadSnapshot nested;  // an inner scope neither restarts nor ends it
            EXPECT_EQ(label(c, &sent), "before");
            EXPECT_EQ(sent, 0u);
        }
        EXPECT_EQ(label(c, &sent), "before");
        EXPECT_EQ(sent, 0u);

        char name[16] = "after";
        ASSERT_EQ(CT_WriteName(c, 0, name), ORV_STS_OK);
        EXPECT_EQ(label(c, &sent), "after");
        EXPECT_EQ(sent, 1u);

        // Another thread is never answered from this thread's snapshot.
        std::thread other([&] {
            size_t theirs = 0;
            EXPECT_EQ(label(c, &theirs), "after");
            EXPECT_EQ(theirs, 1u);
        });
        other.join();
    }
    EXPECT_EQ(label(c, &sent), "after");
    EXPECT_EQ(sent, 1u);  // the snapshot ended with its scope
}

// A change made behind the library's back (another process) shows as soon
// as the snapshot is over.
TEST_F(ReadSnapshotTest, NothingKeptOutlivesTheSnapshot) {
    ORVAPI_CONTEXT& c = open();
    size_t sent = 0;
    {
        ReadSnapshot snapshot;
        EXPECT_EQ(label(c, &sent), "before");
    }
    std::string text = uboemu::scenarioText();
    text.replace(text.find("\"before\""), 8, "\"elsewhere\"");
    load(text);
    EXPECT_EQ(label(c, &sent), "elsewhere");
    EXPECT_EQ(sent, 1u);
}

}  // namespace

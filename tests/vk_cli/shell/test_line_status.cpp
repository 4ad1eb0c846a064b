// The status of one command line: a failure about an object fails the line
// only when the line covers that object; one of its own work always does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vk_cli/core/api_error.h"
#include "vk_cli/core/failure_ledger.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/shell/shell.h"

namespace {

struct CoverCase {
    const char* covered;
    const char* object;
    bool covers;
};

TEST(LineStatus, ACoveredPathTakesInOnlyObjectsOfItsOwnDepth) {
    const CoverCase cases[] = {
        {"/c1", "/c1", true},
        {"/c1", "/c10", false},
        {"/c10", "/c1", false},
        {"/c1", "/c1/u0", false},
        {"/c1/u0", "/c1", false},
        {"/c*", "/c1", true},
        {"/c*", "/c12", true},
        {"/c*", "/c1/u0", false},
        {"/c*", "/e0", false},
        // A controller whose number could not be read: only a command over
        // every controller covers it.
        {"/c*", "/c*", true},
        {"/c1", "/c*", false},
        {"/c0/u*", "/c0/u1", true},
        {"/c0/u*", "/c1/u1", false},
        {"/c0/u*", "/c0", false},
        {"/c0/u*", "/c0/p1", false},
        {"/c*/e*", "/c8/e2", true},
        {"/c*/e*", "/e2", false},
        {"/e*", "/e2", true},
        {"/e2", "/e20", false},
    };
    for (const CoverCase& c : cases)
        EXPECT_EQ(pathCovers(c.covered, c.object), c.covers) << c.covered << " " << c.object;
}

TEST(LineStatus, ALineFailsByItsOwnWorkOrByAnObjectItCovers) {
    failures::take();
    EXPECT_FALSE(commandFailed(failures::take()));

    // Noted while an object is built: about that object, and about the
    // objects whose scopes hold its scope.
    {
        failures::ObjectScope building("/c1");
        {
            failures::ObjectScope inner("/c1/e0");
            noteFailedRead();
        }
        noteFailedRead();
    }
    failures::note("/c0/u1");
    EXPECT_FALSE(failedReadNoted());
    failures::cover("/c0");
    failures::cover("/c1/u*");
    failures::Record record = failures::take();
    EXPECT_FALSE(record.ownWork);
    const std::vector<std::string> objects = {"/c1/e0", "/c1", "/c1", "/c0/u1"};
    EXPECT_EQ(record.objects, objects);
    EXPECT_FALSE(commandFailed(record));

    for (const char* covered : {"/c1", "/c*", "/c0/u*", "/c1/e0", "/c*/e*"}) {
        failures::Record covering = record;
        covering.covered.push_back(covered);
        EXPECT_TRUE(commandFailed(covering)) << covered;
    }

    // An object of its own built inside another's scope (an enclosure its
    // controller builds): about that object alone.
    {
        failures::ObjectScope building("/c1");
        {
            failures::ObjectScope own("/c1/e0", failures::ObjectScope::Reach::Own);
            {
                failures::ObjectScope part("/c1/e0/slot2");
                noteFailedRead();
            }
        }
    }
    record = failures::take();
    const std::vector<std::string> enclosureOnly = {"/c1/e0/slot2", "/c1/e0"};
    EXPECT_EQ(record.objects, enclosureOnly);
    record.covered = {"/c1", "/c1/u*", "/c*"};
    EXPECT_FALSE(commandFailed(record));
    record.covered.push_back("/c*/e*");
    EXPECT_TRUE(commandFailed(record));

    // Outside every scope: the command's own work, whatever it covers.
    noteFailedStep();
    EXPECT_TRUE(failedReadNoted());
    EXPECT_TRUE(commandFailed(failures::take()));
    EXPECT_FALSE(failedReadNoted());
}

struct EndingCase {
    const char* what;
    std::vector<std::string> objects;
    std::vector<std::string> covered;
    bool ownWork;
    const char* ending;
    bool failed;
};

// A line that ends in an error: the failure of the object the error is
// about is that error, and is left out; every other failure decides as at
// a normal end.
TEST(LineStatus, TheFailureALineEndsInIsLeftOutAndNoOther) {
    const EndingCase cases[] = {
        {"its only failure", {"/e0", "/e0"}, {"/e0"}, false, "/e0", false},
        {"no error", {"/e0"}, {"/e0"}, false, "", true},
        {"an error of no noted object", {"/e0"}, {"/e0"}, false, "/e1", true},
        {"a controller reported before", {"/c1", "/e0"}, {"/c*", "/e*"}, false, "/e0", true},
        {"another enclosure", {"/e0", "/c2/e0", "/c2/e0"}, {"/c*/e*", "/e*"}, false, "/e0", true},
        {"another, not covered", {"/e0", "/c2/e0"}, {"/e0"}, false, "/e0", false},
        {"a failure of its own work", {"/e0"}, {"/e0"}, true, "/e0", true},
        {"the numbers of every enclosure", {"/c*/e*"}, {"/c*/e*"}, false, "/c*/e*", false},
    };
    for (const EndingCase& c : cases) {
        failures::Record record;
        record.objects = c.objects;
        record.covered = c.covered;
        record.ownWork = c.ownWork;
        EXPECT_EQ(commandFailed(record, c.ending), c.failed) << c.what;
    }
}

TEST(LineStatus, AnObjectThatCouldNotBeBuiltMarksItsError) {
    failures::take();
    VK_Exception error("not built");
    EXPECT_EQ(error.getFailedObject(), "");
    noteFailedObject(error, "/c2/e0");
    EXPECT_EQ(error.getFailedObject(), "/c2/e0");
    // A copy kept for a later lookup carries the mark.
    const VK_Exception kept = error;
    EXPECT_EQ(kept.getFailedObject(), "/c2/e0");
    const failures::Record record = failures::take();
    EXPECT_FALSE(record.ownWork);
    EXPECT_EQ(record.objects, std::vector<std::string>{"/c2/e0"});
}

}  // namespace

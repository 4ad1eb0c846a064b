#include <gtest/gtest.h>

#include "vk_cli/core/message_catalog.h"
#include "vk_cli/core/vk_exception.h"

// Runs in its own process (ctest runs each test case alone), so the singleton
// is not yet built when construction is made to fail.
TEST(MessageCatalogConstruction, OutOfMemoryGivesCode21AndALaterCallRetries) {
    MessageCatalog::failAllocationAfter(50);
    try {
        MessageCatalog::getInstance();
        FAIL() << "construction should have failed";
    } catch (VK_Exception& e) {
        EXPECT_EQ("Error: (CLI:021) Failed to instantiate an object.\n", e.getMessage());
    }
    MessageCatalog* cat = MessageCatalog::getInstance();
    ASSERT_NE(nullptr, cat);
    EXPECT_EQ(168u, cat->size());
}

#include <gtest/gtest.h>

#include <memory>

#include "vk_cli/core/message_catalog.h"
#include "vk_cli/core/vk_exception.h"

// The catalog is built once per process; the tests before this one may have
// built it already, so it is set aside and construction starts afresh.
TEST(MessageCatalogConstruction, OutOfMemoryGivesCode21AndALaterCallRetries) {
    std::unique_ptr<MessageCatalog> earlier(MessageCatalog::releaseInstance());
    MessageCatalog::failAllocationAfter(50);
    try {
        MessageCatalog::getInstance();
        FAIL() << "construction should have failed";
    } catch (VK_Exception& e) {
        EXPECT_EQ("Error: (CLI:021) Failed to instantiate an object.\n", e.getMessage());
    }
    MessageCatalog* cat = MessageCatalog::getInstance();
    ASSERT_NE(nullptr, cat);
    EXPECT_NE(earlier.get(), cat);
    EXPECT_EQ(168u, cat->size());
    EXPECT_EQ(cat, MessageCatalog::getInstance());
}

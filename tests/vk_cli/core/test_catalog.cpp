#include <gtest/gtest.h>

#include <stdexcept>

#include "vk_cli/core/message_catalog.h"
#include "vk_cli/core/vk_exception.h"

TEST(MessageCatalog, HoldsCodesOneTo168WithoutGap) {
    MessageCatalog* cat = MessageCatalog::getInstance();
    ASSERT_NE(nullptr, cat);
    EXPECT_EQ(cat, MessageCatalog::getInstance());
    EXPECT_EQ(168u, cat->size());
    for (int code = 1; code <= 168; ++code)
        EXPECT_NE("Error: (CLI:???)", cat->getMessage(code)) << code;
}

TEST(MessageCatalog, Lookup) {
    MessageCatalog* cat = MessageCatalog::getInstance();
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {1, "Error: (CLI:001) Only root/administrator can run this program."},
        {41, "Error: (CLI:041) Invalid shell command."},
        {23,
         "Error: (CLI:023) No controller detected.\nMake sure respective device drivers are "
         "loaded."},
        {67, "Error: (CLI:067) Invalid flush command."},
        {91, "Error: (CLI:091) Invalid flush command."},
        {151,
         "Error: (CLI:151) Invalid input for drive coercion factor.\n       Valid range is "
         "[1..50], default: 1 if < 45GB, 5 if >= 45GB."},
        {168, "Error: (CLI:168) Invalid set PCI Reset policy input [valid: hard|soft|default]."},
        {0, "Error: (CLI:???)"},
        {-1, "Error: (CLI:???)"},
        {169, "Error: (CLI:???)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, cat->getMessage(c.code));
}

TEST(VK_Exception, Texts) {
    EXPECT_EQ("Error: (CLI:024) Invalid operation(s) for the specified controller.\n",
              VK_Exception(24).getMessage());
    EXPECT_EQ("Error: (CLI:???)\n", VK_Exception(0).getMessage());
    EXPECT_EQ("Error: (CLI:???)\n", VK_Exception(169).getMessage());
    EXPECT_EQ("Invalid Error Message.\n",
              VK_Exception(static_cast<const char*>(nullptr)).getMessage());
    EXPECT_EQ("An Unknown Error Occurred.\n", VK_Exception("").getMessage());
    EXPECT_EQ("line one\nline two\n", VK_Exception("line one\nline two").getMessage());
    EXPECT_EQ("\n", VK_Exception().getMessage());
}

TEST(VK_Exception, SecondGetMessageAddsAnotherLineFeed) {
    VK_Exception e(1);
    e.getMessage();
    EXPECT_EQ("Error: (CLI:001) Only root/administrator can run this program.\n\n", e.getMessage());
}

TEST(VK_Exception, CopyKeepsEverythingAndStdExceptionDoesNotCatchIt) {
    VK_Exception original(24);
    VK_Exception copy(original);
    EXPECT_EQ(24, copy.getCode());
    EXPECT_EQ(original.getMessage(), copy.getMessage());

    int caughtBy = 0;
    try {
        try {
            throw VK_Exception(2);
        } catch (const std::exception&) {
            caughtBy = 1;
        }
    } catch (VK_Exception& e) {
        caughtBy = 2;
        EXPECT_EQ("Error: (CLI:002) Syntax Error.\n", e.getMessage());
    }
    EXPECT_EQ(2, caughtBy);
}

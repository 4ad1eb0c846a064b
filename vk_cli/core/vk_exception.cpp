/*
 * Builds the command layer's exceptions. A numbered one takes its text from the message catalog,
 * and the others keep the text they are given.
 */
#include "vk_cli/core/vk_exception.h"

#include "vk_cli/core/message_catalog.h"

VK_Exception::VK_Exception() {}

VK_Exception::VK_Exception(const std::string& text) : message(text) {}

VK_Exception::VK_Exception(int code) : code(code) {
    message = MessageCatalog::getInstance()->getMessage(code);
}

VK_Exception::VK_Exception(const char* text) {
    // A null pointer and an empty string get distinct fixed texts, so neither leaves the message
    // blank.
    if (text == nullptr)
        message = "Invalid Error Message.";
    else if (*text == '\0')
        message = "An Unknown Error Occurred.";
    else
        message = text;
}

VK_Exception::VK_Exception(const std::string& text, const std::string& text1,
                           const std::string& text2, int value)
    : message(text), extraText1(text1), extraText2(text2), extraValue(value) {}

std::string VK_Exception::getMessage() {
    message += "\n";
    return message;
}

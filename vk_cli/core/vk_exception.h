// The one error type of the command layer. Deliberately not derived from
// std::exception: a handler for std::exception must not take it.
#pragma once

#include <string>

class VK_Exception {
  public:
    VK_Exception();
    explicit VK_Exception(const std::string& text);
    explicit VK_Exception(int code);
    explicit VK_Exception(const char* text);
    VK_Exception(const std::string& text, const std::string& text1, const std::string& text2,
                 int value);
    VK_Exception(const VK_Exception& other) = default;
    VK_Exception& operator=(const VK_Exception& other) = default;
    virtual ~VK_Exception() {}

    // Appends a line feed to the message and returns a copy of it.
    std::string getMessage();

    int getCode() const { return code; }

    // The object this error is the noted failure of (failure_ledger.h), when
    // it is one: an object that could not be built, answered again by a
    // lookup or a summary. A line that ends in it has reported that failure
    // by ending in it.
    void setFailedObject(const std::string& object) { failedObject = object; }
    const std::string& getFailedObject() const { return failedObject; }

  private:
    std::string message;
    std::string extraText1;
    std::string extraText2;
    int extraValue = 0;
    int code = 0;
    std::string failedObject;
};

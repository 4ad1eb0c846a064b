// One entry of the command-line message catalog.
#pragma once

#include <string>

// A catalog entry's code and text, which MessageCatalog::getMessage formats as "Error: (CLI:%.3d)
// <text>".
class Message {
  public:
    Message(int code, const std::string& text, const std::string& extra)
        : code(code), text(text), extra(extra) {}
    virtual ~Message() {}

    std::string getText() const { return text; }
    int getCode() const { return code; }

  private:
    int code;
    std::string text;
    std::string extra;
};

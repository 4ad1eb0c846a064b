// The numbered command-line messages (codes 1 to 168), built on first use.
#pragma once

#include <map>
#include <string>

#include "vk_cli/core/message.h"

class MessageCatalog {
  public:
    static MessageCatalog* getInstance();

    MessageCatalog();
    virtual ~MessageCatalog();
    // The catalog owns its entries.
    MessageCatalog(const MessageCatalog&) = delete;
    MessageCatalog& operator=(const MessageCatalog&) = delete;

    // "Error: (CLI:%.3d) <text>", or "Error: (CLI:???)" for an unknown code.
    std::string getMessage(int code);
    // Every entry in code order on standard output, one per line.
    void printAll();

    size_t size() const { return messages.size(); }

    // The built-in texts (for the catalog and for the code-21 fallback).
    struct Entry {
        int code;
        const char* text;
    };
    static const Entry* entries(size_t* count);
    // Test hook: make the next construction run out of memory after n entries
    // (negative disables).
    static void failAllocationAfter(int n);
    // Test hook: hand the built catalog (or null) to the caller, who then
    // owns it; the next getInstance builds a new one.
    static MessageCatalog* releaseInstance();

  private:
    std::map<int, Message*> messages;
};

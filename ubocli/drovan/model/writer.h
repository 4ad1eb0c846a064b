// The interface through which a node writes its attributes without knowing
// the output format, and its XML implementation.
#pragma once

#include <string>

#include "ubocli/drovan/model/addr.h"

namespace ubo::drovan {

class RaidObject;

class Writer {
  public:
    virtual ~Writer() = default;
    virtual void attrChar(const char* name, char value) = 0;
    virtual void attrUChar(const char* name, unsigned char value) = 0;
    virtual void attrInt(const char* name, int value) = 0;
    virtual void attrUInt(const char* name, unsigned value) = 0;
    virtual void attrShort(const char* name, short value) = 0;
    virtual void attrUShort(const char* name, unsigned short value) = 0;
    virtual void attrLong(const char* name, long value) = 0;
    virtual void attrULong(const char* name, unsigned long value) = 0;
    virtual void attrFloat(const char* name, float value) = 0;
    virtual void attrDouble(const char* name, double value) = 0;
    // Taken by reference: the byte itself decides, so a flag byte holding
    // something other than 0 or 1 is written as "false" without loading an
    // invalid bool.
    virtual void attrBool(const char* name, const bool& value) = 0;
    virtual void attrText(const char* name, const char* value) = 0;
    // Clears bit 7 of every byte of value in place, then writes it.
    virtual void attrText7(const char* name, char* value) = 0;
    virtual void element(RaidObject* node) = 0;
    virtual void elementRef(RaidObject& node) = 0;
    virtual void tree(RaidObject* node) = 0;
    virtual void treeRef(RaidObject& node) = 0;
    virtual void text(const char* value) = 0;
    virtual void addr(const Addr* a) = 0;
    virtual void addrRef(const Addr& a) = 0;
};

// Appends to a text block that belongs to the caller (allocated with new[]):
// every append replaces the block with a longer one, frees the old one and
// updates the caller's pointer, which therefore always designates the whole
// text written so far.
class XMLWriter : public Writer {
  public:
    // The caller's block must exist; writing starts from empty text.
    explicit XMLWriter(char** target);

    void attrChar(const char* name, char value) override;
    void attrUChar(const char* name, unsigned char value) override;
    void attrInt(const char* name, int value) override;
    void attrUInt(const char* name, unsigned value) override;
    void attrShort(const char* name, short value) override;
    void attrUShort(const char* name, unsigned short value) override;
    void attrLong(const char* name, long value) override;
    void attrULong(const char* name, unsigned long value) override;
    void attrFloat(const char* name, float value) override;
    void attrDouble(const char* name, double value) override;
    void attrBool(const char* name, const bool& value) override;
    void attrText(const char* name, const char* value) override;
    void attrText7(const char* name, char* value) override;
    void element(RaidObject* node) override;
    void elementRef(RaidObject& node) override { element(&node); }
    void tree(RaidObject* node) override;
    void treeRef(RaidObject& node) override { tree(&node); }
    void text(const char* value) override;
    void addr(const Addr* a) override;
    void addrRef(const Addr& a) override { addr(&a); }

    void append(const char* s, size_t n);
    void append(const char* s);
    void append(char c) { append(&c, 1); }

  private:
    // Formats " name =\"value\"" into a growing line and appends it: an
    // escaped text can be several times its own length.
    void attribute(const char* name, const std::string& value);
    void number(const char* name, int value);

    char* current_;
    char** target_;
    // The text's length, and the size of the block it is in (0 for the
    // caller's own block, whose size is not known). The block grows by
    // doubling, so a document of n bytes is not copied n times over.
    size_t length_ = 0;
    size_t capacity_ = 0;
};

// The five characters XML reserves, replaced by their entities.
std::string escapeXml(const char* s);

}  // namespace ubo::drovan

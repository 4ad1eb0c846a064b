/*
 * Renders RaidObject nodes as XML text. tree and element open a node's tag, let the node call back
 * through the attr* methods, and then close the tag. Every piece of output passes through append
 * into the caller's growing block. Because the block can be replaced on any append, the caller
 * must read its pointer again after writing.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ubocli/drovan/model/raid_object.h"
#include "ubocli/drovan/model/writer.h"

namespace ubo::drovan {

// Copies up to the first NUL. For example a<b&c becomes a&lt;b&amp;c, and every other byte is
// copied unchanged.
std::string escapeXml(const char* s) {
    std::string out;
    for (; *s; ++s) {
        switch (*s) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += *s;
        }
    }
    return out;
}

XMLWriter::XMLWriter(char** target) : current_(*target), target_(target) {
    current_[0] = '\0';
}

// Takes at most n bytes, fewer if s holds a NUL first. Example: with capacity 0, appending 2 bytes
// asks for 3 and gets a 3-byte block; appending 2 more needs 5, and max(6, 5) gives 6. capacity_
// starts at 0, so the first append always reallocates, and the caller's own block is then freed
// with delete[].
void XMLWriter::append(const char* s, size_t n) {
    const size_t take = strnlen(s, n);
    if (length_ + take + 1 > capacity_) {
        const size_t size = std::max(2 * capacity_, length_ + take + 1);
        char* block = new char[size];
        std::memcpy(block, current_, length_);
        std::memcpy(block + length_, s, take);  // before `s` can go with the old block
        delete[] current_;
        current_ = block;
        capacity_ = size;
        *target_ = block;
    } else {
        // memmove rather than memcpy, because s may point into the text already held in this
        // block.
        std::memmove(current_ + length_, s, take);
    }
    length_ += take;
    current_[length_] = '\0';
}

void XMLWriter::append(const char* s) {
    append(s, std::strlen(s));
}

void XMLWriter::attribute(const char* name, const std::string& value) {
    std::string line = " ";
    line += name;
    line += " =\"";
    line += value;
    line += '"';
    append(line.data(), line.size());
}

void XMLWriter::number(const char* name, int value) {
    attribute(name, std::to_string(value));
}

// A NUL value makes an empty string, so the attribute comes out with an empty value.
void XMLWriter::attrChar(const char* name, char value) {
    const char s[2] = {value, '\0'};
    attribute(name, escapeXml(s));
}
void XMLWriter::attrUChar(const char* name, unsigned char value) {
    attrChar(name, static_cast<char>(value));
}
void XMLWriter::attrInt(const char* name, int value) {
    number(name, value);
}
// Unsigned values of 2^31 and above come out negative, as the format has
// always printed them.
void XMLWriter::attrUInt(const char* name, unsigned value) {
    number(name, static_cast<int>(value));
}
void XMLWriter::attrShort(const char* name, short value) {
    number(name, value);
}
void XMLWriter::attrUShort(const char* name, unsigned short value) {
    number(name, value);
}
// Longs are 32 bits on the host the format was made for; printed as such.
void XMLWriter::attrLong(const char* name, long value) {
    number(name, static_cast<int>(value));
}
void XMLWriter::attrULong(const char* name, unsigned long value) {
    number(name, static_cast<int>(value));
}
void XMLWriter::attrFloat(const char* name, float value) {
    attrDouble(name, static_cast<double>(value));
}
// %f always prints six decimals, so 1.5 is written as 1.500000.
void XMLWriter::attrDouble(const char* name, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%f", value);
    attribute(name, buf);
}
void XMLWriter::attrBool(const char* name, const bool& value) {
    const bool one = reinterpret_cast<const unsigned char&>(value) == 1;
    attribute(name, one ? "true" : "false");
}
void XMLWriter::attrText(const char* name, const char* value) {
    attribute(name, escapeXml(value));
}
void XMLWriter::attrText7(const char* name, char* value) {
    for (char* p = value; *p; ++p) *p = static_cast<char>(*p & 0x7F);
    attrText(name, value);
}

void XMLWriter::element(RaidObject* node) {
    append("<");
    append(node->getElementName());
    node->writeAttributes(*this);
    append("/>");
}

// Works depth-first. Each child is written between its parent's opening and closing tag, and every
// tag ends its own line. element, by contrast, writes no children and no newline.
void XMLWriter::tree(RaidObject* node) {
    append("<");
    append(node->getElementName());
    node->writeAttributes(*this);
    if (node->getChildCount() == 0) {
        append("/>\n");
        return;
    }
    append(">\n");
    for (RaidObject* child : node->getChildren()) tree(child);
    append("</");
    append(node->getElementName());
    append(">\n");
}

void XMLWriter::text(const char* value) {
    append(value);
}

void XMLWriter::addr(const Addr* a) {
    append("<");
    append(a->getElementName());
    a->writeAttributes(*this);
    append("/>");
}

}  // namespace ubo::drovan

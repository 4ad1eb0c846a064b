// What every element of an enclosure shares (drive slots, fans, alarms,
// temperature sensors, power supplies): its enclosure, name, path, number
// and library handle, the verb grammar, and the identify-support rule.
#pragma once

#include <istream>
#include <string>

#include "vk_cli/access/api/handles.h"
#include "vk_cli/core/object.h"

class Enclosure;
class Help;

class EnclosureElement : public Object {
  public:
    EnclosureElement(Enclosure* enclosure, const std::string& name, int number,
                     vk::ApiHandle handle);
    ~EnclosureElement() override {}

    // help or ? (the help page, topic "all"), show or set; anything else is
    // the element's command error, nothing at all its syntax error.
    int execute(std::istream& args) override;
    // The element's row of its kind's table, after the header when asked.
    virtual void showTableRow(bool withHeader) = 0;

    const std::string& getName() const { return name; }
    const std::string& getPath() const { return path; }
    int getNumber() const { return number; }
    vk::ApiHandle getHandle() const { return handle; }

  protected:
    virtual int syntaxCode() const = 0;
    virtual int commandCode() const = 0;
    // Whether show and set are this element's verbs on its enclosure.
    virtual bool hasVerbs() const { return true; }
    virtual void showHelpPage(const std::string& topic) = 0;
    virtual void show(std::istream& args) = 0;
    virtual void set(std::istream& args) = 0;

    // How messages name the element: "/c" + controller number + path.
    std::string address() const;
    // The enclosure's protocol text, "SES", "SAF-TE" or "Unknown".
    const std::string& protocol() const;
    bool isSes() const { return protocol() == "SES"; }
    // False only when the library answers that the element has no
    // identify indicator; a failed query leaves the decision to the
    // identify call itself. queryFailed tells the caller which it was.
    bool identifySupported(bool* queryFailed = nullptr) const;
    static Help& help();

    Enclosure* enclosure;  // not owned
    std::string name;
    std::string path;
    int number;
    vk::ApiHandle handle;
};

// One row of an element table. The name is written at once and each cell
// as soon as it is read, so that a read that fails ends the row where it
// stands, its name kept; the row's line is ended on every way out.
class ElementRow {
  public:
    ElementRow(const std::string& name, int width);
    ~ElementRow();
    ElementRow(const ElementRow&) = delete;
    ElementRow& operator=(const ElementRow&) = delete;

    // The next cell, in its column of the given width.
    void cell(const std::string& text, int width);
    // A number, never cut to the width.
    void cell(int value, int width);
};

// Command-word helpers of the element grammar.
namespace element_words {

bool isHelp(const std::string& word);
// True when nothing at all (not even a blank) is left in the stream.
bool atEnd(std::istream& args);
// Skips blanks; true when nothing is left.
bool atEndAfterBlanks(std::istream& args);
// The text after the first "=", or the whole word when it holds none.
std::string valueOf(const std::string& word);
bool contains(const std::string& word, const char* text);
// A number as a signed 32-bit value: leading blanks, a sign and the digits
// up to the first other character; no digits give 0. A value beyond the
// 32-bit range stays at the nearest end of it rather than wrapping round.
int toInt32(const std::string& text);
// "On" for 1, "Off" for any other state.
const char* onOffText(uint8_t state);

}  // namespace element_words

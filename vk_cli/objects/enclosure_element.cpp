/*
 * Shared behaviour of enclosure elements. The constructor builds the element's path under its
 * enclosure. execute reads the first word and sends it to the subclass's help, show or set hooks.
 * Protocol and controller number are taken from the enclosure, and identify support is asked of
 * the library through the element's handle. ElementRow writes table cells to standard output as
 * they come and ends the line when it is destroyed. element_words holds the word and number
 * parsing that subclasses use in show and set.
 */
#include "vk_cli/objects/enclosure_element.h"

#include <climits>
#include <cstdlib>
#include <iostream>

#include "vk_cli/access/api/enclosures.h"
#include "vk_cli/core/vk_exception.h"
#include "vk_cli/objects/enclosure.h"
#include "vk_cli/shell/help.h"
#include "vk_cli/shell/shell.h"

EnclosureElement::EnclosureElement(Enclosure* enclosure, const std::string& name, int number,
                                   vk::ApiHandle handle)
    : enclosure(enclosure), name(name), number(number), handle(handle) {
    // With an enclosure path "/e0" and name "fan1" this gives "/e0/fan1"; address() later puts
    // "/c" and the controller number in front.
    path = enclosure->getPath() + "/" + name;
}

int EnclosureElement::execute(std::istream& args) {
    // Input that holds only blanks counts as no verb, so it gets the syntax error rather than the
    // command error.
    if (element_words::atEndAfterBlanks(args)) throw VK_Exception(syntaxCode());
    std::string verb;
    args >> verb;
    if (element_words::isHelp(verb)) {
        showHelpPage("all");
    } else if (verb == "show" && hasVerbs()) {
        show(args);
    } else if (verb == "set" && hasVerbs()) {
        set(args);
    } else {
        throw VK_Exception(commandCode());
    }
    return 0;
}

std::string EnclosureElement::address() const {
    return "/c" + std::to_string(enclosure->getControllerNumber()) + path;
}

const std::string& EnclosureElement::protocol() const {
    return enclosure->getProtocol();
}

bool EnclosureElement::identifySupported(bool* queryFailed) const {
    int32_t supported = 0;
    // Any nonzero return from the library counts as a failed query.
    const bool failed = vk::api_is_identify_supported(handle, &supported) != 0;
    if (queryFailed != nullptr) *queryFailed = failed;
    // A failed query answers true, so the caller goes on to the identify call itself.
    return failed || supported != 0;
}

Help& EnclosureElement::help() {
    return *g_shell->getHelp();
}

ElementRow::ElementRow(const std::string& name, int width) {
    cell(name, width);
}

ElementRow::~ElementRow() {
    // The line also ends while an exception unwinds, so a cut row never runs into the next output.
    std::cout << std::endl;
}

void ElementRow::cell(const std::string& text, int width) {
    // Flushing makes each cell visible before the next read, which may fail.
    std::cout << Shell::padString(text, width) << std::flush;
}

void ElementRow::cell(int value, int width) {
    std::cout << Shell::padInt(value, width) << std::flush;
}

namespace element_words {

bool isHelp(const std::string& word) {
    return word == "help" || word == "?";
}

bool atEnd(std::istream& args) {
    // Blanks are not skipped here, so a trailing space makes this false.
    return args.peek() == std::char_traits<char>::eof();
}

bool atEndAfterBlanks(std::istream& args) {
    args >> std::ws;
    return atEnd(args);
}

std::string valueOf(const std::string& word) {
    const size_t at = word.find('=');
    // "speed=3" gives "3"; "a=b=c" gives "b=c".
    return at == std::string::npos ? word : word.substr(at + 1);
}

bool contains(const std::string& word, const char* text) {
    return word.find(text) != std::string::npos;
}

int toInt32(const std::string& text) {
    // strtoll itself stops at the ends of its own range.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

const char* onOffText(uint8_t state) {
    // Only 1 is on: a state of 2 gives "Off".
    return state == 1 ? "On" : "Off";
}

}  // namespace element_words

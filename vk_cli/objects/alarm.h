// An audible alarm of an enclosure, /cN/eM/almK or /eK/almM.
#pragma once

#include "vk_cli/objects/enclosure_element.h"

class Alarm : public EnclosureElement {
  public:
    using EnclosureElement::EnclosureElement;
    ~Alarm() override {}

    enum Text { kStatus = 0, kState = 1, kAudibility = 2 };

    void showTableRow(bool withHeader) override;
    // The status, state or audibility text; "-" when it cannot be read.
    std::string getText(int which);
    // The setting word alarm=<mute|unmute|off|on> with the rest of the line.
    void setAlarm(std::istream& args, const std::string& word);

  protected:
    int syntaxCode() const override { return 124; }   // "Invalid alarm command syntax."
    int commandCode() const override { return 125; }  // "Invalid alarm command."
    void showHelpPage(const std::string& topic) override;
    void show(std::istream& args) override;
    void set(std::istream& args) override;
};

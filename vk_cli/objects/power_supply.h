// A power supply of an enclosure, /cN/eM/pwrsK. Only SES enclosures report
// on their supplies.
#pragma once

#include "vk_cli/objects/enclosure_element.h"

class PowerSupply : public EnclosureElement {
  public:
    using EnclosureElement::EnclosureElement;
    ~PowerSupply() override {}

    void showTableRow(bool withHeader) override;
    // A failed query of these throws the library's text.
    void getStatusTexts(std::string& status, std::string& state);
    void getFaultTexts(std::string& voltage, std::string& current);
    std::string getIdentifyText();
    void setIdentify(const std::string& value);

  protected:
    int syntaxCode() const override { return 128; }  // "Invalid power supply command syntax."
    // "Specified enclosure power supply does not exist."
    int commandCode() const override { return 129; }
    bool hasVerbs() const override { return isSes(); }
    void showHelpPage(const std::string& topic) override;
    void show(std::istream& args) override;
    void set(std::istream& args) override;
};

// A fan of an enclosure, /cN/eM/fanK or /eK/fanM.
#pragma once

#include "vk_cli/objects/enclosure_element.h"

class Fan : public EnclosureElement {
  public:
    using EnclosureElement::EnclosureElement;
    ~Fan() override {}

    void showTableRow(bool withHeader) override;
    std::string getStatusText();
    // "0" to "7", "N/A" for another step, "-" when it cannot be read.
    std::string getSpeedStepText();
    std::string getIdentifyText();
    // Revolutions per minute; -1 when unknown.
    int getRpm();
    void setSpeed(int step);
    void setIdentify(const std::string& value);

  protected:
    int syntaxCode() const override { return 122; }   // "Invalid fan command syntax."
    int commandCode() const override { return 123; }  // "Invalid fan command."
    void showHelpPage(const std::string& topic) override;
    void show(std::istream& args) override;
    void set(std::istream& args) override;
};

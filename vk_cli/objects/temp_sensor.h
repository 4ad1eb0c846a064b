// A temperature sensor of an enclosure, /cN/eM/tempK or /eK/tempM.
#pragma once

#include "vk_cli/objects/enclosure_element.h"

class TempSensor : public EnclosureElement {
  public:
    using EnclosureElement::EnclosureElement;
    ~TempSensor() override {}

    void showTableRow(bool withHeader) override;
    // Degrees Celsius; -1 when unknown.
    int getTemperature();
    // The status, replaced by a limit the sensor reports; a failed query
    // throws the library's text.
    std::string getStatusText();
    std::string getIdentifyText();
    void setIdentify(const std::string& value);

  protected:
    // "Invalid temperature sensor command syntax."
    int syntaxCode() const override { return 126; }
    // "Specified enclosure temperature sensor does not exist."
    int commandCode() const override { return 127; }
    void showHelpPage(const std::string& topic) override;
    void show(std::istream& args) override;
    void set(std::istream& args) override;
};

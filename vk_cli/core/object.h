// Root class of every object a command line can name.
#pragma once

#include <istream>

class Object {
  public:
    virtual ~Object() {}
    // Runs the rest of a command line (the object's path already read off);
    // failures leave as a thrown VK_Exception.
    virtual int execute(std::istream& args) = 0;
};

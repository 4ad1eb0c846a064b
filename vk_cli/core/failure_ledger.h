// The failures a command line meets, each with the object it concerns, and
// the objects the line's output covers. The line's end decides its status
// from both (Shell::runCommand): a failure of the command's own work always
// fails it; a failure about an object fails it when it covers that object.
//
// Objects are paths: "/c1", "/c0/u1", "/c0/e0", "/e2". In what a command
// covers, a segment that ends in '*' stands for every segment that begins
// with the text before it, so "/c*" is every controller and "/c0/u*" every
// unit of c0; a path covers only paths of its own depth ("/c0" does not
// cover "/c0/u1").
#pragma once

#include <string>
#include <vector>

namespace failures {

// While one stands, a failure noted without an object concerns this one,
// and the objects of the scopes around it (the part of an object being
// built concerns the object too). The objects built for every command line
// (controllers, enclosures) are built inside one: what fails while they are
// built fails only the commands that cover them.
class ObjectScope {
  public:
    // Part: the scopes around it are concerned too. Own: an object of its
    // own built while another is (an enclosure its controller builds), whose
    // failures concern it alone.
    enum class Reach { Part, Own };
    explicit ObjectScope(std::string object, Reach reach = Reach::Part);
    ~ObjectScope();
    ObjectScope(const ObjectScope&) = delete;
    ObjectScope& operator=(const ObjectScope&) = delete;
};

// A failure about the objects of the scopes that stand, innermost first, or,
// outside every scope, of the command's own work.
void note();
// A failure about the named object.
void note(const std::string& object);
// The command's output covers what the path names.
void cover(const std::string& path);
// The same for a path made of a name the user typed: it covers the one object
// of that name, and none when a '*' in it (no object's name holds one) would
// read as every name.
void coverNamed(const std::string& path);

// What one command line noted.
struct Record {
    bool ownWork = false;
    std::vector<std::string> objects;
    std::vector<std::string> covered;
};
// Hands over what was noted since the last call and starts afresh.
Record take();
// Whether a failure of the command's own work was noted since then.
bool ownWorkFailed();

}  // namespace failures

/*
 * Builds the text a new sandbox is seeded with by parsing the seeding family's default first. Each
 * other family's top-level part is copied whole when it is absent. When both sides are objects,
 * only the fields the seeding side lacks are added, and any other clash keeps the seeding value.
 */
#include "emu/common/default_machines.h"

#include "emu/common/json_fields.h"

namespace emucommon {

namespace {

const char* defaultMachine(Family f) {
    return f == Family::Vk ? vkDefaultMachine() : uboDefaultMachine();
}

}  // namespace

std::string seedMachine(Family own) {
    Json doc = Json::parse(defaultMachine(own));
    for (Family other : {Family::Vk, Family::Ubo}) {
        if (other == own) continue;
        const Json theirs = Json::parse(defaultMachine(other));
        for (auto part = theirs.begin(); part != theirs.end(); ++part) {
            Json& mine = doc[part.key()];
            if (mine.is_null()) {
                mine = *part;
            } else if (mine.is_object() && part->is_object()) {
                for (auto field = part->begin(); field != part->end(); ++field)
                    if (!mine.contains(field.key())) mine[field.key()] = *field;
            }
        }
    }
    return doc.dump(2) + "\n";
}

}  // namespace emucommon

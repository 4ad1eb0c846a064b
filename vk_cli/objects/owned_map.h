// Maps of objects a command object owns, by name.
#pragma once

#include <map>
#include <new>
#include <string>

#include "vk_cli/core/vk_exception.h"

// Stores made under name; an object already stored there is released, not
// lost. When the entry cannot be made, made is released and the error is
// "Failed to instantiate an object." (21).
template <class T, class U>
void storeOwned(std::map<std::string, T*>& map, const std::string& name, U* made) {
    try {
        T*& place = map[name];
        delete place;
        place = made;
    } catch (const std::bad_alloc&) {
        delete made;
        throw VK_Exception(21);
    }
}

// Functions kept to the file that includes this header, planted_overloads_a.cpp
// alone: they are that source's own. planted_overloads_b.cpp keeps another
// align; the other widen is planted_overloads_a.cpp's, which clashes with
// nothing.
#pragma once

namespace {

int align(int value) {
    return value + 5;
}

int widen(int value) {
    return value + 7;
}

}  // namespace

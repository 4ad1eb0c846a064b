// Two sources that each keep a function named pick to themselves, with
// other parameters: as one file they still compile, and the call pick(1) of
// the other source then finds this pick(int) instead of its own pick(long).
// The same holds for choose, kept here by static and there in an unnamed
// namespace, and for align, which this source keeps in a header of its own.
// Its own header's widen and its widen(long) are one source's overloads.
// Its pick2 takes the call pick2(1) of the other source, whose pick2(long)
// both see in a header, and so does its static function template tpick.
// Its static borrow takes the call borrow(1) of the other source, which
// names its namespace's borrow(long) at file scope with a using-declaration.
#include "planted_overloads_both.h"
#include "planted_overloads_own.h"

namespace {

int pick(int value) {
    return value + 1;
}

int pick2(int value) {
    return value + 1;
}

}  // namespace

static int choose(int value) {
    return value + 3;
}

template <class T>
static T tpick(T value) {
    return value + 4;
}

static int borrow(int value) {
    return value + 6;
}

static long widen(long value) {
    return value + 9;
}

int planted_overload_a() {
    return pick(1) + choose(1) + align(1) + widen(1) + static_cast<int>(widen(1L)) + pick2(1) +
           tpick(1) + borrow(1);
}

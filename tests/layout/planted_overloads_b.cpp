// The other source of the pair (see planted_overloads_a.cpp), which also
// opens a namespace to the sources after it.
#include "planted_overloads_both.h"

namespace planted_words {
constexpr long kStep = 2;
}  // namespace planted_words

using namespace planted_words;

namespace {

long pick(long value) {
    return value + kStep;
}

long choose(long value) {
    return value + kStep;
}

long align(long value) {
    return value + kStep;
}

long tpick(long value) {
    return value + kStep;
}

}  // namespace

namespace planted_lent {

long borrow(long value) {
    return value + kStep;
}

}  // namespace planted_lent

using planted_lent::borrow;

long pick2(long value) {
    return value + kStep;
}

long planted_overload_b() {
    return pick(1) + choose(1) + align(1) + pick2(1) + tpick(1) + borrow(1);
}

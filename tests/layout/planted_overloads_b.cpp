// The other source of the pair (see planted_overloads_a.cpp), which also
// opens a namespace to the sources after it.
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

}  // namespace

long planted_overload_b() {
    return pick(1) + choose(1) + align(1);
}

// Two sources that each keep a function named pick to themselves, with
// other parameters: as one file they still compile, and the call pick(1) of
// the other source then finds this pick(int) instead of its own pick(long).
// The same holds for choose, kept here by static and there in an unnamed
// namespace.
namespace {

int pick(int value) {
    return value + 1;
}

}  // namespace

static int choose(int value) {
    return value + 3;
}

int planted_overload_a() {
    return pick(1) + choose(1);
}

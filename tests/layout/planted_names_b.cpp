// Two sources that each keep a name to themselves, the same name: each
// compiles alone; as one file they clash.
namespace {
constexpr int kPlanted = 1;
}  // namespace

int planted_b() {
    return kPlanted;
}

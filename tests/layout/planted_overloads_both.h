// A function of planted_overloads_b.cpp that both sources of the pair see.
// planted_overloads_a.cpp keeps a pick2 of its own, which as one file takes
// the other source's call pick2(1).
#pragma once

long pick2(long value);

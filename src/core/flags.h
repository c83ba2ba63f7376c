// Flag words: families of single-bit flags that share one int.
//
// varnFlagUnion ORs a family's flags together; varnFlagsDisjoint is true when
// no two of the values share a bit. The headers that declare a family check
// it with a static_assert, and so do the places where families share a word.
#pragma once

template <int N>
constexpr int varnFlagUnion(const int (&flags)[N]) {
    int all = 0;
    for (int f : flags) all |= f;
    return all;
}

template <int N>
constexpr bool varnFlagsDisjoint(const int (&flags)[N]) {
    int seen = 0;
    for (int f : flags) {
        if (seen & f) return false;
        seen |= f;
    }
    return true;
}

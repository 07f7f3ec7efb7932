// The key of the Q-table: six small dimensions describing the play (the agent decides
// what they mean).
#pragma once

#include "platform/crt/Assert.h"

class QState
{
public:
    static constexpr int DIM1 = 9;
    static constexpr int DIM2 = 2;
    static constexpr int DIM3 = 10;
    static constexpr int DIM4 = 11;
    static constexpr int DIM5 = 3;
    static constexpr int DIM6 = 3;
    static constexpr int STATE_COUNT = DIM1 * DIM2 * DIM3 * DIM4 * DIM5 * DIM6;  // 17820

    // Checks every value against its range. A value outside it fails an assertion and,
    // if that is ignored, is clamped into range, so no table is indexed outside its states.
    QState(int d1, int d2, int d3, int d4, int d5, int d6)
        : dim1(d1), dim2(d2), dim3(d3), dim4(d4), dim5(d5), dim6(d6)
    {
        DRAVIK_ASSERT(dim1 >= 0 && dim2 >= 0 && dim3 >= 0 && dim4 >= 0 && dim5 >= 0 && dim6 >= 0);
        DRAVIK_ASSERT(dim1 < DIM1 && dim2 < DIM2 && dim3 < DIM3 && dim4 < DIM4 && dim5 < DIM5 && dim6 < DIM6);
        dim1 = ClampDim(dim1, DIM1);
        dim2 = ClampDim(dim2, DIM2);
        dim3 = ClampDim(dim3, DIM3);
        dim4 = ClampDim(dim4, DIM4);
        dim5 = ClampDim(dim5, DIM5);
        dim6 = ClampDim(dim6, DIM6);
    }

    // 0 .. STATE_COUNT - 1, dim1 varying fastest.
    int Index() const { return dim1 + 9 * dim2 + 18 * dim3 + 180 * dim4 + 1980 * dim5 + 5940 * dim6; }
    bool operator==(const QState& other) const = default;

    int dim1;
    int dim2;
    int dim3;
    int dim4;
    int dim5;
    int dim6;

private:
    static int ClampDim(int v, int range) { return v < 0 ? 0 : (v >= range ? range - 1 : v); }
};

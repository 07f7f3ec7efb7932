/*
 * Turns six small coordinates into one flat table index, after forcing each coordinate into its
 * range.
 */
#include "agents/QState.h"

#include "platform/crt/Assert.h"

namespace
{
int ClampDim(int v, int range)
{
    return v < 0 ? 0 : (v >= range ? range - 1 : v);
}
}

QState::QState(int d1, int d2, int d3, int d4, int d5, int d6)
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

int QState::Index() const
{
    // Each factor is the product of the ranges before it, so no two states share an index; the
    // highest is 8+9+162+1800+3960+11880 = 17819.
    return dim1 + 9 * dim2 + 18 * dim3 + 180 * dim4 + 1980 * dim5 + 5940 * dim6;
}

// The key of the Q-table: six small dimensions describing the play (the agent decides
// what they mean).
#pragma once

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
    QState(int d1, int d2, int d3, int d4, int d5, int d6);

    // 0 .. STATE_COUNT - 1, dim1 varying fastest.
    int Index() const;
    bool operator==(const QState& other) const = default;

    int dim1;
    int dim2;
    int dim3;
    int dim4;
    int dim5;
    int dim6;
};

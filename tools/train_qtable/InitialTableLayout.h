// The structure every initial Q-table has: the 79 states it lists, the allowed actions
// by situation, and its first and last lines, which stand in every set verbatim.
#pragma once

#include <string>
#include <vector>

#include "agents/QState.h"
#include "agents/QTable.h"

namespace training
{
class InitialTableLayout
{
public:
    static constexpr int STATE_COUNT = 79;
    static constexpr int ALLOWED_ACTION_COUNT = 321;
    static constexpr const char* FIRST_LINE =
        "0 0 0 0 0 0: 1.546139001846314 1.473685979843140 1.909255981445313 0.000000000000000 0.000000000000000 "
        "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
        "(1 1 1 0 0 0 0 0 0 0 ) 9557";
    static constexpr const char* LAST_LINE =
        "8 1 1 0 0 0: -3.764417648315430 -2.225658655166626 -3.929809808731079 0.000000000000000 "
        "0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000 "
        "0.000000000000000 (1 1 1 0 0 0 0 0 0 0 ) 138";

    // The listed states in the text's order (dim1 outermost).
    static const std::vector<QState>& States();
    // Whether the action may be chosen in a state of this situation (dim1).
    static bool IsAllowed(int dim1, int action);
    // Clears the flags of the disallowed actions in every state of the table.
    static void ApplyAllowedFlags(QTable& table);

    // The initial-table text from a trained table: exactly the listed states, each with
    // its trained values (0 where disallowed), the allowed flags and its real visit
    // count, the first and last lines as quoted; written by the game's own writer.
    // Fills missing with the listed states the table never visited. Those are left out
    // (the text is then not to be used), or, with untrainedUnreached, written as untrained
    // entries: every value 0, as the agent holds any state it has not learnt, and the
    // real visit count 0.
    static std::string Reduce(QTable& trained, std::vector<QState>* missing, bool untrainedUnreached = false);
    // The same structure with every value 0 (the comparison's baseline).
    static std::string Zeroed(const std::string& text);
};
} // namespace training

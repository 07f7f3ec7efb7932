// The Q-table the learning agent uses: SARSA(lambda) with accumulating eligibility
// traces in place of the one-step update.
#pragma once

#include "agents/QTable.h"

// Final: the base's destructor is not virtual, and the trainers own tables of this type.
class QLambdaTable final : public QTable
{
public:
    using QTable::QTable;

    // Traces are never reset: they decay at every update of any state and carry
    // across state changes for the table's whole life.
    void Update(const QState& s, int a, const QState& s2, int a2, int reward) override;

private:
    // Per state, 1 once any of its traces may have left +0 (the traces change only in
    // Update): the update's sweep treats the others as a whole.
    std::vector<unsigned char> m_vecTraced = std::vector<unsigned char>(QState::STATE_COUNT, 0);
};

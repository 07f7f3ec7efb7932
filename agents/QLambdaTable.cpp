#include "agents/QLambdaTable.h"

void QLambdaTable::Update(const QState& s, int a, const QState& s2, int a2, int reward)
{
    const int slot = Slot(s);
    const int slot2 = Slot(s2);
    if (slot < 0 || slot2 < 0 || !ActionInRange(a) || !ActionInRange(a2))
        return;

    const double delta = m_dGamma * m_vecEntries[slot2][a2].m_dValue + reward - m_vecEntries[slot][a].m_dValue;
    m_vecEntries[slot][a].m_dTrace = m_vecEntries[slot][a].m_dTrace + 1.0;

    const double decay = m_dLambda * m_dGamma;
    for (int k = 0; k < QState::STATE_COUNT; ++k)
    {
        if (k != slot && !m_vecVisited[k])
            continue;
        for (QEntry& e : m_vecEntries[k])
        {
            e.m_dValue = e.m_dValue + (e.m_dTrace * m_dAlpha) * delta;
            e.m_dTrace = decay * e.m_dTrace;
        }
    }
    CountVisit(slot);
}

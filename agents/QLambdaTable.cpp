#include "agents/QLambdaTable.h"

#include <cstring>

void QLambdaTable::Update(const QState& s, int a, const QState& s2, int a2, int reward)
{
    const int slot = Slot(s);
    const int slot2 = Slot(s2);
    if (slot < 0 || slot2 < 0 || !ActionInRange(a) || !ActionInRange(a2))
        return;

    const double delta = m_dGamma * m_vecEntries[slot2][a2].m_dValue + reward - m_vecEntries[slot][a].m_dValue;
    m_vecEntries[slot][a].m_dTrace = m_vecEntries[slot][a].m_dTrace + 1.0;

    // s itself and every visited state. Each entry's change depends only on itself and
    // delta, so taking s first when it is not visited yet changes nothing.
    const double decay = m_dLambda * m_dGamma;
    auto sweep = [&](int k) {
        for (QEntry& e : m_vecEntries[k])
        {
            e.m_dValue = e.m_dValue + (e.m_dTrace * m_dAlpha) * delta;
            e.m_dTrace = decay * e.m_dTrace;
        }
    };
    if (!m_vecVisited[slot])
        sweep(slot);
    const unsigned char* bits = m_vecVisited.data();
    const unsigned char* end = bits + m_vecVisited.size();
    for (const unsigned char* p = bits; p < end; ++p)
    {
        p = static_cast<const unsigned char*>(std::memchr(p, 1, end - p));
        if (p == nullptr)
            break;
        sweep((int)(p - bits));
    }
    CountVisit(slot);
}

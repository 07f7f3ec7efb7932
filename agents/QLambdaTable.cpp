// The learning agent's SARSA(lambda) update with eligibility traces.
#include "agents/QLambdaTable.h"

#include <cmath>
#include <cstring>

void QLambdaTable::Update(const QState& s, int a, const QState& s2, int a2, int reward)
{
    const int slot = Slot(s);
    const int slot2 = Slot(s2);
    if (slot < 0 || slot2 < 0 || !ActionInRange(a) || !ActionInRange(a2))
        return;

    const double delta = m_dGamma * m_vecEntries[slot2][a2].m_dValue + reward - m_vecEntries[slot][a].m_dValue;
    m_vecEntries[slot][a].m_dTrace = m_vecEntries[slot][a].m_dTrace + 1.0;
    m_vecTraced[slot] = 1;

    // s itself and every visited state. Each entry's change depends only on itself and
    // delta, so taking s first when it is not visited yet changes nothing.
    const double decay = m_dLambda * m_dGamma;
    // What an entry whose trace is +0 receives and keeps: the same for every such entry.
    const double zeroTerm = (0.0 * m_dAlpha) * delta;
    const double zeroTrace = decay * 0.0;
    const bool zeroTraceStays = zeroTrace == 0.0 && !std::signbit(zeroTrace);
    const bool zeroTermKeepsValues = zeroTerm == 0.0 && std::signbit(zeroTerm);
    auto sweep = [&](int k) {
        if (!m_vecTraced[k] && zeroTraceStays)
        {
            // Exact: every trace of the state is +0 and stays +0, and every entry adds
            // the same zeroTerm; adding -0 leaves any value that is not a signalling NaN
            // as it is, and no value is one (text reads and sums make none).
            if (zeroTermKeepsValues)
                return;
            for (QEntry& e : m_vecEntries[k])
                e.m_dValue = e.m_dValue + zeroTerm;
            return;
        }
        m_vecTraced[k] = 1;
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

/*
 * Learns and stores action values per state, and saves and loads them as text. Accessors and the
 * update turn a state into a slot first, and that slot indexes the entries, the visited marks and
 * the visit counts alike. A choice weighs the allowed entries of one slot; an update blends a
 * reward and the next state's best value into one entry and then books the visit. Only visited
 * states reach the text, so a state that was never updated or loaded is not saved.
 */
#include "agents/QTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include "platform/crt/Assert.h"
#include "platform/crt/FileReplace.h"
#include "platform/crt/Random.h"

// A count of zero or less becomes 0 and gives every state an empty row. The weights are sized from
// m_iActionCount, which works because the class declares that member before them.
QTable::QTable(double alpha, double gamma, double lambda, int actionCount)
    : m_dAlpha(alpha),
      m_dGamma(gamma),
      m_dLambda(lambda),
      m_vecEntries(QState::STATE_COUNT, std::vector<QEntry>(actionCount > 0 ? actionCount : 0)),
      m_vecVisited(QState::STATE_COUNT, 0),
      m_vecVisitCounts(QState::STATE_COUNT, 0),
      m_iEncountered(0),
      m_iEncounteredActions(0),
      m_iActionCount(actionCount > 0 ? actionCount : 0),
      m_vecWeights(m_iActionCount, 0.0)
{
    DRAVIK_ASSERT(actionCount > 0);
}

// The fields of a state are public and can change after its constructor clamped them, so the range
// is tested again here. Callers must test for a negative slot before they index.
int QTable::Slot(const QState& s) const
{
    const bool inside = s.dim1 >= 0 && s.dim1 < QState::DIM1 && s.dim2 >= 0 && s.dim2 < QState::DIM2 &&
                        s.dim3 >= 0 && s.dim3 < QState::DIM3 && s.dim4 >= 0 && s.dim4 < QState::DIM4 &&
                        s.dim5 >= 0 && s.dim5 < QState::DIM5 && s.dim6 >= 0 && s.dim6 < QState::DIM6;
    DRAVIK_ASSERT_MSG(inside, "Q-table state outside the table's bounds");
    return inside ? s.Index() : -1;
}

bool QTable::ActionInRange(int action) const
{
    const bool inside = action >= 0 && action < m_iActionCount;
    DRAVIK_ASSERT_MSG(inside, "Q-table action outside the table's actions");
    return inside;
}

void QTable::CountVisit(int slot)
{
    // Only the first visit adds to the two totals. The allowed actions are counted as they stand
    // at that moment, so an action disallowed later does not lower m_iEncounteredActions.
    if (!m_vecVisited[slot])
    {
        ++m_iEncountered;
        int allowed = 0;
        for (const QEntry& e : m_vecEntries[slot])
            allowed += e.m_bAllowed ? 1 : 0;
        m_iEncounteredActions += allowed;
    }
    // A loaded count may already stand at the maximum: the counter stops there.
    if (m_vecVisitCounts[slot] < std::numeric_limits<int>::max())
        ++m_vecVisitCounts[slot];
    m_vecVisited[slot] = 1;
}

int QTable::SelectAction(const QState& s, double temperature)
{
    return SelectActionSoftmax(s, temperature);
}

// Weighs each allowed action by exp(value / temperature) and walks the weights with one random
// draw. With values 0 and 1 at temperature 1 the weights are 1 and 2.718, so the chances are about
// 0.27 and 0.73; a draw of 0.5 passes the first, leaves 0.23 and ends on the second. A higher
// temperature evens the chances out.
int QTable::SelectActionSoftmax(const QState& s, double temperature)
{
    const int slot = Slot(s);
    if (slot < 0)
        return 0;
    const std::vector<QEntry>& entries = m_vecEntries[slot];

    double sum = 0.0;
    // Stays 0 when no action is allowed; the second loop then has no turns and 0 is returned,
    // though a random number is still drawn.
    int last = 0;
    for (int j = 0; j < m_iActionCount; ++j)
    {
        m_vecWeights[j] = 0.0;
        if (!entries[j].m_bAllowed)
            continue;
        m_vecWeights[j] = std::exp(entries[j].m_dValue / temperature);
        sum += m_vecWeights[j];
        last = j;
    }

    double u = CrtRand() / (double)CRT_RAND_MAX;
    for (int j = 0; j < last; ++j)
    {
        if (!entries[j].m_bAllowed)
            continue;
        const double p = m_vecWeights[j] / sum;
        if (u < p)
            return j;
        // Taking off the share just passed lets the next comparison use that action's own share
        // instead of a running sum.
        u = u - p;
    }
    // The highest allowed action takes whatever rounding leaves over.
    return last;
}

// Moves the value of a in s towards reward + gamma * best value of s2. With alpha 0.1, gamma 0.9,
// reward 1, best value 2 and old value 0.5, the result is 2.8 * 0.1 + 0.9 * 0.5 = 0.73. The best
// value is read before the entry is written, which matters when s and s2 are the same state.
// Traces and lambda take no part.
void QTable::Update(const QState& s, int a, const QState& s2, int /*a2*/, int reward)
{
    const int slot = Slot(s);
    const int slot2 = Slot(s2);
    if (slot < 0 || slot2 < 0 || !ActionInRange(a))
        return;

    // The maximum starts at 0, so it is never negative.
    double m = 0.0;
    for (const QEntry& e : m_vecEntries[slot2])
        if (e.m_bAllowed && e.m_dValue > m)
            m = e.m_dValue;
    QEntry& entry = m_vecEntries[slot][a];
    entry.m_dValue = (m * m_dGamma + reward) * m_dAlpha + (1.0 - m_dAlpha) * entry.m_dValue;
    CountVisit(slot);
}

void QTable::DisallowActionInSituation(int action, int dim1)
{
    if (!ActionInRange(action))
        return;
    // dim1 has factor 1 in the index and all other factors are multiples of 9, so the remainder is
    // dim1: slot 20 is 2 + 18 and gives 2. A dim1 outside 0..8 matches no slot.
    for (int k = 0; k < QState::STATE_COUNT; ++k)
        if (k % QState::DIM1 == dim1)
            m_vecEntries[k][action].m_bAllowed = false;
}

void QTable::DisallowAction(int action)
{
    if (!ActionInRange(action))
        return;
    // Only the flag changes; the learned value stays and is still written by ToString.
    for (std::vector<QEntry>& entries : m_vecEntries)
        entries[action].m_bAllowed = false;
}

double QTable::GetValue(const QState& s, int action)
{
    const int slot = Slot(s);
    if (slot < 0 || !ActionInRange(action))
        return 0.0;
    return m_vecEntries[slot][action].m_dValue;
}

bool QTable::IsAllowed(const QState& s, int action)
{
    const int slot = Slot(s);
    if (slot < 0 || !ActionInRange(action))
        return false;
    return m_vecEntries[slot][action].m_bAllowed;
}

bool QTable::IsVisited(const QState& s)
{
    const int slot = Slot(s);
    return slot >= 0 && m_vecVisited[slot] != 0;
}

int QTable::CountAllowedActions(const QState& s) const
{
    const int slot = Slot(s);
    if (slot < 0)
        return 0;
    int allowed = 0;
    for (const QEntry& e : m_vecEntries[slot])
        allowed += e.m_bAllowed ? 1 : 0;
    return allowed;
}

double QTable::GetTrace(const QState& s, int action) const
{
    const int slot = Slot(s);
    if (slot < 0 || !ActionInRange(action))
        return 0.0;
    return m_vecEntries[slot][action].m_dTrace;
}

int QTable::GetVisitCount(const QState& s) const
{
    const int slot = Slot(s);
    return slot < 0 ? 0 : m_vecVisitCounts[slot];
}

// Lays the text over the table: a state the text does not name keeps its values, flags and visit
// count, while the two totals restart at zero.
void QTable::Read(std::istream& in)
{
    m_iEncountered = 0;
    m_iEncounteredActions = 0;

    const int n = m_iActionCount;
    std::vector<double> values(n);
    std::vector<bool> flags(n);
    while (in.good())
    {
        // The whole line is read before anything of it is stored, so a line that breaks
        // off (a truncated file) leaves its state as it was.
        int d[6];
        if (!(in >> d[0]))
            break;
        // Reading a char skips blanks, so this takes the colon after the sixth number; later reads
        // take the brackets in the same way.
        char separator;
        in >> d[1] >> d[2] >> d[3] >> d[4] >> d[5] >> separator;
        if (!in)
            break;
        if (d[0] < 0 || d[0] >= QState::DIM1 || d[1] < 0 || d[1] >= QState::DIM2 || d[2] < 0 ||
            d[2] >= QState::DIM3 || d[3] < 0 || d[3] >= QState::DIM4 || d[4] < 0 || d[4] >= QState::DIM5 ||
            d[5] < 0 || d[5] >= QState::DIM6)
        {
            DRAVIK_ASSERT_MSG(false, "Q-table text names a state outside the table's bounds");
            break;
        }
        for (int j = 0; j < n; ++j)
            in >> values[j];
        in >> separator;
        for (int j = 0; j < n; ++j)
        {
            // The elements of a vector<bool> are packed bits that a stream cannot read into, hence
            // the local. A number other than 0 or 1 fails the stream.
            bool flag = false;
            in >> flag;
            flags[j] = flag;
        }
        int visits = 0;
        in >> separator >> visits;
        // Tests for failure, not for the end of the text, so a last line without a newline is
        // still stored.
        if (!in)
            break;

        const QState s(d[0], d[1], d[2], d[3], d[4], d[5]);
        const int slot = s.Index();
        m_vecVisited[slot] = 1;
        ++m_iEncountered;
        for (int j = 0; j < n; ++j)
        {
            m_vecEntries[slot][j].m_dValue = values[j];
            m_vecEntries[slot][j].m_bAllowed = flags[j];
        }
        // Must follow the loop above, since it counts the flags just stored.
        m_iEncounteredActions += CountAllowedActions(s);
        m_vecVisitCounts[slot] = visits;
    }
}

void QTable::ReadFromString(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale keeps the point as decimal sign whatever the program's global locale is.
    in.imbue(std::locale::classic());
    Read(in);
}

// A state with two actions gives a line such as "3 1 4 0 2 1: 0.500000000000000 0.000000000000000
// (1 0 ) 7": the state, the values, the allowed flags and the visit count. Read depends on this
// order.
std::string QTable::ToString() const
{
    std::string text;
    // Room for the widest value %f can print (about 1e308), so no line is ever cut.
    char buffer[400];
    // dim1 outermost, dim6 innermost.
    for (int d1 = 0; d1 < QState::DIM1; ++d1)
        for (int d2 = 0; d2 < QState::DIM2; ++d2)
            for (int d3 = 0; d3 < QState::DIM3; ++d3)
                for (int d4 = 0; d4 < QState::DIM4; ++d4)
                    for (int d5 = 0; d5 < QState::DIM5; ++d5)
                        for (int d6 = 0; d6 < QState::DIM6; ++d6)
                        {
                            const int slot = QState(d1, d2, d3, d4, d5, d6).Index();
                            if (!m_vecVisited[slot])
                                continue;
                            std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d %d: ", d1, d2, d3, d4, d5, d6);
                            text += buffer;
                            for (const QEntry& e : m_vecEntries[slot])
                            {
                                // Exact: %11.15f prints +0 as this text, and most values of
                                // a table are the +0 of actions never taken.
                                if (e.m_dValue == 0.0 && !std::signbit(e.m_dValue))
                                {
                                    text += "0.000000000000000 ";
                                    continue;
                                }
                                std::snprintf(buffer, sizeof buffer, "%11.15f ", e.m_dValue);
                                text += buffer;
                            }
                            text += "(";
                            for (const QEntry& e : m_vecEntries[slot])
                                text += e.m_bAllowed ? "1 " : "0 ";
                            text += ") ";
                            text += std::to_string(m_vecVisitCounts[slot]);
                            text += "\n";
                        }
    return text;
}

bool QTable::Write(const std::string& path, std::string* pReason) const
{
    // As the settings are written: a temporary file of its own, never one found lying at
    // a fixed name, renamed over the table, whose link (if it is one) stays a link.
    int error = 0;
    const FileReplace result = ReplaceFileWhole(path, ToString(), &error);
    if (result == FILE_REPLACED)
        return true;
    // A link to something irregular gets a text of its own; other failures are described from the
    // error number. On success pReason is left untouched.
    if (pReason != nullptr)
        *pReason = result == FILE_NOT_REGULAR ? "it is a link to something that is not a regular file"
                                              : std::strerror(error);
    return false;
}

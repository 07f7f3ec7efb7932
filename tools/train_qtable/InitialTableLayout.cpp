/*
 * Defines which states the initial Q table lists and in what order, and which actions each dim1
 * allows, and rewrites tables into that form. Reduce walks States() over a trained table, writes
 * one text line per state, and passes the text through QLambdaTable to get the final form. Zeroed
 * takes such a text and clears its values. IsAllowed is the single source for both the flags set
 * on a table and those written as text.
 */
#include "tools/train_qtable/InitialTableLayout.h"

#include <cstdio>
#include <sstream>

#include "agents/QLambdaTable.h"
#include "agents/QPlayer.h"

namespace training
{
namespace
{
// (dim2, dim3, dim4) present by dim1.
struct Present
{
    int m_iDims[3];
};
// The shorter lists are subsets of this one: DIM1_7 lacks (0,1,2), DIM1_4 lacks (0,1,1) as well,
// and DIM1_5_6 also lacks (1,1,0).
constexpr Present ALL_TEN[10] = {{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0, 2}}, {{0, 1, 0}}, {{0, 1, 1}},
                                 {{0, 1, 2}}, {{1, 0, 0}}, {{1, 0, 1}}, {{1, 0, 2}}, {{1, 1, 0}}};
constexpr Present DIM1_4[8] = {{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0, 2}}, {{0, 1, 0}},
                               {{1, 0, 0}}, {{1, 0, 1}}, {{1, 0, 2}}, {{1, 1, 0}}};
constexpr Present DIM1_5_6[7] = {{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0, 2}}, {{0, 1, 0}},
                                 {{1, 0, 0}}, {{1, 0, 1}}, {{1, 0, 2}}};
constexpr Present DIM1_7[9] = {{{0, 0, 0}}, {{0, 0, 1}}, {{0, 0, 2}}, {{0, 1, 0}}, {{0, 1, 1}},
                               {{1, 0, 0}}, {{1, 0, 1}}, {{1, 0, 2}}, {{1, 1, 0}}};

} // namespace

// Built once on first use. The order is part of the format, because Reduce gives the first and
// last state fixed lines.
const std::vector<QState>& InitialTableLayout::States()
{
    static const std::vector<QState> s_States = [] {
        std::vector<QState> states;
        for (int d1 = 0; d1 < QState::DIM1; ++d1)
        {
            // The pointer drops the array's length, so each count below must be kept equal to the
            // size of its list.
            const Present* list = ALL_TEN;
            int count = 10;
            if (d1 == 4 || d1 == 8)
            {
                list = DIM1_4;
                count = 8;
            }
            else if (d1 == 5 || d1 == 6)
            {
                list = DIM1_5_6;
                count = 7;
            }
            else if (d1 == 7)
            {
                list = DIM1_7;
                count = 9;
            }
            for (int i = 0; i < count; ++i)
                states.emplace_back(d1, list[i].m_iDims[0], list[i].m_iDims[1], list[i].m_iDims[2], 0, 0);
        }
        return states;
    }();
    return s_States;
}

bool InitialTableLayout::IsAllowed(int dim1, int action)
{
    switch (dim1)
    {
    case 1:
    case 3:
    case 4: return action >= 4 && action <= 9;
    case 2: return action >= 1 && action <= 3;
    default: return action >= 0 && action <= 2;
    }
}

void InitialTableLayout::ApplyAllowedFlags(QTable& table)
{
    // Only takes actions away; a flag already cleared for an allowed action is not set again.
    for (int d1 = 0; d1 < QState::DIM1; ++d1)
        for (int a = 0; a < table.GetActionCount(); ++a)
            if (!IsAllowed(d1, a))
                table.DisallowActionInSituation(a, d1);
}

// Unreached states are appended to missing, which is not cleared first. They are left out of the
// text unless untrainedUnreached is set, which writes them with zero values and a visit count of
// 0.
std::string InitialTableLayout::Reduce(QTable& trained, std::vector<QState>* missing, bool untrainedUnreached)
{
    const int n = trained.GetActionCount();
    std::ostringstream text;
    // Keeps the integers free of a locale's digit grouping, so a count of 1234 is not written as
    // 1,234.
    text.imbue(std::locale::classic());
    const std::vector<QState>& states = States();
    for (size_t i = 0; i < states.size(); ++i)
    {
        const QState& s = states[i];
        // The first and last states take their constant lines whatever the training produced, and
        // are not reported as missing.
        if (i == 0)
        {
            text << FIRST_LINE << "\n";
            continue;
        }
        if (i + 1 == states.size())
        {
            text << LAST_LINE << "\n";
            continue;
        }
        const int slot = s.Index();
        const bool reached = trained.IsVisited(s) && trained.m_vecVisitCounts[slot] > 0;
        if (!reached)
        {
            if (missing != nullptr)
                missing->push_back(s);
            if (!untrainedUnreached)
                continue;
        }
        text << s.dim1 << ' ' << s.dim2 << ' ' << s.dim3 << ' ' << s.dim4 << ' ' << s.dim5 << ' ' << s.dim6 << ": ";
        char buffer[64];
        for (int a = 0; a < n; ++a)
        {
            // A disallowed action is written as 0 even if the trained table holds a value for it.
            const double v = reached && IsAllowed(s.dim1, a) ? trained.m_vecEntries[slot][a].m_dValue : 0.0;
            // Seventeen significant digits let a double be read back exactly.
            std::snprintf(buffer, sizeof buffer, "%.17g ", v);
            text << buffer;
        }
        text << "( ";
        // For dim1 2 and ten actions the flags read 0 1 1 1 0 0 0 0 0 0.
        for (int a = 0; a < n; ++a)
            text << (IsAllowed(s.dim1, a) ? 1 : 0) << ' ';
        text << ") " << (reached ? trained.m_vecVisitCounts[slot] : 0) << "\n";
    }
    // Through the game's own reader and writer, so the text is exactly what they make.
    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, n);
    table.ReadFromString(text.str());
    return table.ToString();
}

std::string InitialTableLayout::Zeroed(const std::string& text)
{
    QLambdaTable table(QPlayer::ALPHA, QPlayer::GAMMA, QPlayer::LAMBDA, QPlayer::ACTIONS);
    table.ReadFromString(text);
    // Clears only the action values; the loop leaves the visit counts and allowed flags as they
    // were read.
    for (int slot = 0; slot < QState::STATE_COUNT; ++slot)
        for (QEntry& e : table.m_vecEntries[slot])
            e.m_dValue = 0.0;
    return table.ToString();
}
} // namespace training

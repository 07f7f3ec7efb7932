// The Q-learning agent's action-value store: one value, one eligibility trace and one
// allowed flag per state and action over the six-dimensional state space, softmax
// choice, a one-step update, and the text format the table is loaded and saved in.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "agents/QState.h"

struct QEntry
{
    bool m_bAllowed = true;
    double m_dTrace = 0.0;
    double m_dValue = 0.0;
};

class QTable
{
public:
    QTable(double alpha, double gamma, double lambda, int actionCount);
    // Not virtual: nothing deletes a table through a base pointer.
    ~QTable() = default;

    // Softmax (Boltzmann) choice among the allowed actions; 0 when none is allowed.
    virtual int SelectAction(const QState& s, double temperature);
    // One-step Q-learning; a2 is not used.
    virtual void Update(const QState& s, int a, const QState& s2, int a2, int reward);
    virtual void DisallowActionInSituation(int action, int dim1);
    virtual void DisallowAction(int action);
    virtual double GetValue(const QState& s, int action);
    virtual bool IsAllowed(const QState& s, int action);
    virtual bool IsVisited(const QState& s);

    int SelectActionSoftmax(const QState& s, double temperature);
    int CountAllowedActions(const QState& s) const;
    double GetTrace(const QState& s, int action) const;
    int GetVisitCount(const QState& s) const;
    int GetActionCount() const { return m_iActionCount; }

    // Loads the text format. Loading ends quietly at the first line whose first number
    // cannot be read; a line that breaks off later ends it too, leaving that line's
    // state untouched.
    void Read(std::istream& in);
    void ReadFromString(const std::string& text);
    // Writes every visited state as one line. The text goes to a temporary file of its own
    // beside the target, which then replaces the target (where a link to it ends), so a
    // table is whole or not written. False on failure, which leaves no new file and prints
    // nothing; pReason then gets the system's word for what went wrong.
    bool Write(const std::string& path, std::string* pReason = nullptr) const;
    // The lines Write produces.
    std::string ToString() const;

    double m_dAlpha;
    double m_dGamma;
    double m_dLambda;
    std::vector<std::vector<QEntry>> m_vecEntries;
    // One byte per state, 1 when visited: the update's sweep finds the few hundred
    // visited states with a fast byte search instead of testing 17820 packed bits.
    std::vector<unsigned char> m_vecVisited;
    std::vector<int> m_vecVisitCounts;
    int m_iEncountered;
    int m_iEncounteredActions;

protected:
    // The state's slot, or -1 (after a failed assertion) for a state whose fields were
    // changed to leave the table's bounds.
    int Slot(const QState& s) const;
    bool ActionInRange(int action) const;
    // The visit bookkeeping every update ends with.
    void CountVisit(int slot);

    int m_iActionCount;
    // Softmax weights of one choice, sized once.
    std::vector<double> m_vecWeights;
};

// The table every learning agent starts a match from.
extern const std::string g_strInitialQTable;

// The six action networks the trainer fits: which controller kind and file each is,
// which hand-coded action labels it, where in the play it is used, and which rows of
// its text stay as they are.
#pragma once

#include <string>
#include <vector>

#include "match/Observation.h"

namespace training
{
// A metadata line (mean and variance of one input) that the fit keeps verbatim.
struct HeldMetadata
{
    int m_iInput;
    const char* m_szLine;
};

struct NetRole
{
    const char* m_szName;   // also the file stem under resources/nets
    int m_iKind;            // the controller kind, fixing the input layout
    int m_iInputs;
    // The held first hidden neuron (input weights then bias), or null.
    const char* m_szHeldFirstHidden;
    std::vector<HeldMetadata> m_vHeldMetadata;

    // Whether the network carries out an action in this situation for an agent that
    // sees this observation (the situations whose allowed actions use the network; for
    // the aim network only where the aim guard lets the steering through).
    bool IsUsedIn(int situation, const Observation& obs) const;
    // The network's target on the observation, in the network's own frame: the
    // hand-coded output of the action the network carries out in the situation (the
    // intercept network steals at the opponent's ball, intercepts at a free one), clamped
    // to -1..1 as the match clamps them, the x output reflected back for a mirrored side.
    // aimIndex picks the aim point of the aim network (0 centre, 1 z +6, 2 z -6).
    void Label(const Observation& obs, int situation, bool mirrored, int aimIndex, double target[2]) const;
    // The network's input vector, built by the game's own input builder.
    void BuildInput(const Observation& obs, bool mirrored, int aimIndex, std::vector<double>& input) const;
};

// The six roles in the order of the controllers.
const std::vector<NetRole>& NetRoles();
const NetRole* FindNetRole(const std::string& name);

// The aim point's z of each aim action, as the networks' caller writes it.
constexpr float AIM_POINT_Z[3] = {0.0f, 6.0f, -6.0f};
} // namespace training

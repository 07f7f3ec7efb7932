// An action controller: one network and the input layout that its kind fixes. The
// controllers are global, built before main from the embedded weight texts, and shared
// by every agent that plays through the networks.
#pragma once

#include <string>
#include <vector>

#include "agents/NeuralNet.h"
#include "match/Observation.h"

class DravikNeuralNet
{
public:
    // Kinds 1..7: intercept, retreat, defend, aim, advance, keep-ball-safe, and a
    // seventh layout that nothing evaluates.
    DravikNeuralNet(const std::string& text, int kind);
    ~DravikNeuralNet();
    DravikNeuralNet(const DravikNeuralNet&) = delete;
    DravikNeuralNet& operator=(const DravikNeuralNet&) = delete;

    // Prepares the observation in place (mirrored in x for side index 1, a ball behind
    // a goal line seen resting at the drop point), fills the input vector and runs the
    // network. Allocates nothing.
    void Evaluate(Observation* obs, bool mirrored);
    // Evaluate's preparation on its own: mirrors and replaces the ball in *obs as Evaluate
    // does and fills input by the kind's layout; false, input untouched, when input does
    // not hold the kind's count. The network trainer builds its samples with it.
    static bool BuildInput(int kind, Observation* obs, bool mirrored, std::vector<double>& input);
    // Output i of the last evaluation; output 0 negated when mirrored. 0 for an output
    // the network does not have.
    double GetOutput(int i, bool mirrored) const
    {
        const std::vector<double>& outputs = m_pNet->GetOutputs();
        if (i < 0 || i >= (int)outputs.size())
            return 0.0;
        const double value = outputs[i];
        return (mirrored && i == 0) ? -value : value;
    }

    int m_iKind;
    std::vector<double> input;
    NeuralNet* m_pNet;

private:
    // The expected input count of the kind, or 0 for a kind without a layout.
    static size_t InputCountOfKind(int kind);
};

// The six embedded weight texts.
extern const std::string g_strInterceptNetText;
extern const std::string g_strRetreatNetText;
extern const std::string g_strDefendNetText;
extern const std::string g_strAimNetText;
extern const std::string g_strAdvanceNetText;
extern const std::string g_strKeepBallSafeNetText;

// The seven controllers, built in this order after the texts.
extern DravikNeuralNet g_InterceptNet;
extern DravikNeuralNet g_RetreatNet;
extern DravikNeuralNet g_DefendNet;
extern DravikNeuralNet g_AimNet;
extern DravikNeuralNet g_AdvanceNet;
extern DravikNeuralNet g_KeepBallSafeNet;
extern DravikNeuralNet g_Kind7Net;

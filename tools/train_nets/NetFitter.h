// The trainer's own small gradient-descent fitter for the game's network shape: the
// inputs normalised by their mean and variance, one tanh hidden layer, two linear
// outputs, every bias a subtracted threshold. Minibatch Adam on the squared error;
// held rows (a hidden neuron, metadata lines) stay exactly as given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/train_nets/NetRole.h"
#include "tools/train_nets/NetSampler.h"

namespace training
{
struct FitConfig
{
    uint64_t m_ulSeed = 1;
    int m_iHidden = 10;
    int m_iEpochs = 200;
    int m_iBatch = 64;
    double m_dLearningRate = 0.003;
    int m_iHoldOutEvery = 5;  // every 5th sample is held out for the R^2
};

// A fitted network, in the layout of the weight text.
struct FittedNet
{
    int m_iInputs = 0;
    int m_iHidden = 0;
    std::vector<double> m_vMean;
    std::vector<double> m_vVariance;
    std::vector<std::string> m_vMetadataText;  // "" where the line is not held
    std::vector<std::vector<double>> m_vHidden;  // inputs + 1 weights per neuron, bias last
    std::vector<std::vector<double>> m_vOutput;  // hidden + 1 weights per output, bias last
    std::string m_strHeldFirstHidden;            // written verbatim when not empty

    // The trainer's forward pass on a raw input vector, as the game computes it.
    void Forward(const std::vector<double>& raw, double out[2]) const;
};

struct FitReport
{
    int m_iTrain = 0;
    int m_iTest = 0;
    double m_dR2[2] = {0.0, 0.0};     // held-out; NaN for a constant target
    double m_dRmse[2] = {0.0, 0.0};   // held-out
    double m_dTrainMse = 0.0;
};

class NetFitter
{
public:
    NetFitter(const NetRole& role, const FitConfig& config);

    // Fits the role's network on the data set's training part and measures it on the rest.
    FittedNet Fit(const NetDataSet& data, FitReport* report) const;

    // R^2 of predictions against targets; NaN when the targets do not vary.
    static double RSquared(const std::vector<double>& predicted, const std::vector<double>& target);

private:
    const NetRole& m_Role;
    FitConfig m_Config;
};
} // namespace training

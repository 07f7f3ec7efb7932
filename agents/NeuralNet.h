// A small fully connected feed-forward network, read from a weight text that holds its
// shape, its trained weights and the normalisation statistics of its inputs. The game
// only reads and evaluates networks; it never trains them.
#pragma once

#include <istream>
#include <string>
#include <vector>

// Activation of the hidden layers; the output layer is always linear. Any other value
// acts as TANH (the fixed underlying type makes every int a valid value).
enum ActivationKind : int
{
    SIGMOID = 0,
    TANH = 1,
    LINEAR = 2,
};

// A standard normal number by the polar method over the program's generator; every
// second call returns the value cached by the call before.
double RandomGaussian();

struct Neuron
{
    // inputs + 1 weights: one per input in input order, then the bias weight.
    Neuron(int inputs, bool random);

    int m_iWeightCount;
    std::vector<double> m_vecWeights;
};

struct NetLayer
{
    NetLayer(int count, int inputs, bool random);

    int m_iNeuronCount;
    std::vector<Neuron> m_vecNeuronList;
};

class NeuralNet
{
public:
    // Bounds of a header the reader accepts; the game's networks are far smaller.
    static constexpr int MAX_LAYER_SIZE = 1024;
    static constexpr int MAX_HIDDEN_LAYERS = 16;

    NeuralNet(const std::string& text, ActivationKind activation);

    // Reads the weight text, building the layers on the way, and echoes the metadata
    // to standard output as one "Read Metadata: " line.
    void Read(std::istream& in);
    void BuildLayers();

    // One forward pass without allocation; with normalise set the caller's vector is
    // normalised in place first. The outputs are left in GetOutputs().
    void FeedForward(std::vector<double>& inputs, bool normalise);
    void NormaliseInputs(std::vector<double>& inputs) const;

    // The last layer's buffer (empty for a network whose text was refused).
    const std::vector<double>& GetOutputs() const { return m_vecLayerOutputs.empty() ? s_vecNoOutputs : m_vecLayerOutputs.back(); }

    int m_iNumInputs;
    int m_iNumOutputs;
    int m_iNumHiddenLayers;
    int m_iHiddenLayerSize;
    ActivationKind m_eActivation;
    std::vector<NetLayer> m_vecNetLayers;
    std::vector<std::vector<double>> m_vecLayerOutputs;
    std::vector<double> m_vecInputMean;
    std::vector<double> m_vecInputVariance;

private:
    static inline const std::vector<double> s_vecNoOutputs;

    bool HeaderIsValid() const;
    void ReadMetadata(std::istream& in);
    // Leaves no hidden layer, no output and no input: every later pass is refused.
    void MakeEmpty();
};

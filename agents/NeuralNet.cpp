// The weight-text reader and the forward pass of the action networks.
#include "agents/NeuralNet.h"

#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>

#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace
{
// The polar method makes two values per round; the second waits here. Constant
// initialised, because the controllers are built before main.
constinit double s_dCachedGaussian = 0.0;
constinit bool s_bHasCachedGaussian = false;
}

double RandomGaussian()
{
    if (s_bHasCachedGaussian)
    {
        s_bHasCachedGaussian = false;
        return s_dCachedGaussian;
    }
    double u, v, s;
    do
    {
        u = CrtRand() * 2.0 / CRT_RAND_MAX - 1.0;
        v = CrtRand() * 2.0 / CRT_RAND_MAX - 1.0;
        s = u * u + v * v;
    } while (!(s > 0.0 && s < 1.0));
    const double m = std::sqrt(-2.0 * std::log(s) / s);
    s_dCachedGaussian = u * m;
    s_bHasCachedGaussian = true;
    return v * m;
}

Neuron::Neuron(int inputs, bool random) : m_iWeightCount(inputs + 1), m_vecWeights(inputs + 1, 0.0)
{
    for (int k = 0; k < inputs; ++k)
    {
        const double g = random ? RandomGaussian() : 0.0;
        m_vecWeights[k] = g * 0.1 * std::sqrt(1.0 / inputs);
    }
}

NetLayer::NetLayer(int count, int inputs, bool random) : m_iNeuronCount(count)
{
    m_vecNeuronList.reserve(count);
    for (int j = 0; j < count; ++j)
        m_vecNeuronList.emplace_back(inputs, random);
}

NeuralNet::NeuralNet(const std::string& text, ActivationKind activation)
    : m_iNumInputs(0), m_iNumOutputs(0), m_iNumHiddenLayers(0), m_iHiddenLayerSize(0), m_eActivation(activation)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    Read(in);
}

bool NeuralNet::HeaderIsValid() const
{
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    return within(m_iNumInputs, 1, MAX_LAYER_SIZE) && within(m_iNumOutputs, 1, MAX_LAYER_SIZE) &&
           within(m_iNumHiddenLayers, 0, MAX_HIDDEN_LAYERS) &&
           within(m_iHiddenLayerSize, m_iNumHiddenLayers > 0 ? 1 : 0, MAX_LAYER_SIZE);
}

void NeuralNet::MakeEmpty()
{
    m_iNumInputs = m_iNumOutputs = m_iNumHiddenLayers = m_iHiddenLayerSize = 0;
    m_vecNetLayers.clear();
    m_vecLayerOutputs.clear();
    m_vecInputMean.clear();
    m_vecInputVariance.clear();
}

void NeuralNet::Read(std::istream& in)
{
    DRAVIK_ASSERT(in.good());
    if (!in.good())
    {
        MakeEmpty();
        return;
    }

    in >> m_iNumInputs >> m_iNumHiddenLayers >> m_iHiddenLayerSize >> m_iNumOutputs;
    if (in.fail() || !HeaderIsValid())
    {
        DRAVIK_ASSERT_MSG(false, "weight text header is not a positive, bounded network shape");
        MakeEmpty();
        return;
    }

    m_vecInputMean.assign(m_iNumInputs, 0.0);
    m_vecInputVariance.assign(m_iNumInputs, 0.0);
    BuildLayers();

    for (NetLayer& layer : m_vecNetLayers)
        for (Neuron& neuron : layer.m_vecNeuronList)
            for (double& w : neuron.m_vecWeights)
                in >> w;

    ReadMetadata(in);
}

void NeuralNet::ReadMetadata(std::istream& in)
{
    bool found = false;
    std::string line;
    while (in.good())
    {
        if (!std::getline(in, line))
            break;
        if (!line.empty() && line.back() == '\r')
        {
            // A text saved with CR LF line ends; read on as if it had plain line feeds.
            DRAVIK_ASSERT_MSG(false, "weight text line ends in CR");
            line.pop_back();
        }
        if (line != "Metadata")
            continue;
        found = true;
        std::cout << "Read Metadata: ";
        for (int i = 0; i < m_iNumInputs; ++i)
        {
            in >> m_vecInputMean[i] >> m_vecInputVariance[i];
            std::cout << m_vecInputMean[i] << " " << m_vecInputVariance[i] << " ";
        }
        std::cout << std::endl;

        // A variance that is zero, negative or missing would turn every evaluation into
        // infinity or NaN; such an input is passed through unscaled instead.
        bool allPositive = true;
        for (double& variance : m_vecInputVariance)
        {
            if (!(variance > 0.0) || !std::isfinite(variance))
            {
                allPositive = false;
                variance = 1.0;
            }
        }
        DRAVIK_ASSERT_MSG(allPositive, "weight text has a variance that is not positive");
    }
    if (!found)
    {
        DRAVIK_ASSERT_MSG(false, "weight text has no Metadata line");
        m_vecInputMean.assign(m_iNumInputs, 0.0);
        m_vecInputVariance.assign(m_iNumInputs, 1.0);
    }
}

void NeuralNet::BuildLayers()
{
    m_vecLayerOutputs.clear();
    for (int l = 0; l < m_iNumHiddenLayers; ++l)
        m_vecLayerOutputs.emplace_back(m_iHiddenLayerSize, 0.0);
    m_vecLayerOutputs.emplace_back(m_iNumOutputs, 0.0);

    m_vecNetLayers.clear();
    if (m_iNumHiddenLayers == 0)
    {
        m_vecNetLayers.emplace_back(m_iNumOutputs, m_iNumInputs, false);
        return;
    }
    m_vecNetLayers.emplace_back(m_iHiddenLayerSize, m_iNumInputs, true);
    for (int l = 1; l < m_iNumHiddenLayers; ++l)
        m_vecNetLayers.emplace_back(m_iHiddenLayerSize, m_iHiddenLayerSize, true);
    m_vecNetLayers.emplace_back(m_iNumOutputs, m_iHiddenLayerSize, false);
}

void NeuralNet::NormaliseInputs(std::vector<double>& inputs) const
{
    const size_t n = inputs.size() < m_vecInputMean.size() ? inputs.size() : m_vecInputMean.size();
    for (size_t i = 0; i < n; ++i)
        inputs[i] = (inputs[i] - m_vecInputMean[i]) / std::sqrt(m_vecInputVariance[i]);
}

namespace
{
// The weighted sum of one neuron: the products added to a sum that starts at 0.0, one at
// a time in input order.
double WeightedSum(const double* x, const double* w, int n)
{
    double a = 0.0;
    for (int k = 0; k < n; ++k)
        a += x[k] * w[k];
    return a;
}

// The same sum for a count fixed at compile time, so the loop unrolls fully. Exact: the
// same additions in the same order.
template <int N>
double WeightedSumOf(const double* x, const double* w)
{
    double a = 0.0;
    for (int k = 0; k < N; ++k)
        a += x[k] * w[k];
    return a;
}

// One layer's neurons: the weighted sum less the bias weight, which is a threshold:
// subtracted, not added. N is the input count when fixed at compile time, else 0.
// False, at the first neuron whose weights do not fit the inputs.
template <int N>
bool SumLayer(const NetLayer& layer, const double* x, int inCount, double* out)
{
    for (int j = 0; j < layer.m_iNeuronCount; ++j)
    {
        const Neuron& neuron = layer.m_vecNeuronList[j];
        if (neuron.m_iWeightCount - 1 != inCount)
            return false;
        const double* w = neuron.m_vecWeights.data();
        const double a = N > 0 ? WeightedSumOf<N>(x, w) : WeightedSum(x, w, inCount);
        out[j] = a - w[inCount];
    }
    return true;
}

// The game's networks have 6, 8 or 10 inputs and 10 hidden neurons.
bool SumLayerOf(const NetLayer& layer, const double* x, int inCount, double* out)
{
    switch (inCount)
    {
    case 6:
        return SumLayer<6>(layer, x, inCount, out);
    case 8:
        return SumLayer<8>(layer, x, inCount, out);
    case 10:
        return SumLayer<10>(layer, x, inCount, out);
    default:
        return SumLayer<0>(layer, x, inCount, out);
    }
}

// The hidden activation over a whole layer once its sums are done: each value goes
// through the same call as before, only the choice of it is made once per layer.
void Activate(ActivationKind activation, double* out, int count)
{
    switch (activation)
    {
    case SIGMOID:
        for (int j = 0; j < count; ++j)
            out[j] = 1.0 / (1.0 + std::exp(-out[j]));
        break;
    case LINEAR:
        break;
    case TANH:
    default:
        for (int j = 0; j < count; ++j)
            out[j] = std::tanh(out[j]);
        break;
    }
}
}  // namespace

void NeuralNet::FeedForward(std::vector<double>& inputs, bool normalise)
{
    DRAVIK_ASSERT((int)inputs.size() == m_iNumInputs);
    if ((int)inputs.size() != m_iNumInputs)
        return;
    if (normalise)
        NormaliseInputs(inputs);

    const int layerCount = (int)m_vecNetLayers.size();
    for (int l = 0; l < layerCount; ++l)
    {
        const std::vector<double>& in = l == 0 ? inputs : m_vecLayerOutputs[l - 1];
        const NetLayer& layer = m_vecNetLayers[l];
        double* out = m_vecLayerOutputs[l].data();
        const int inCount = (int)in.size();
        const bool hidden = l < m_iNumHiddenLayers;
        if (SumLayerOf(layer, in.data(), inCount, out))
        {
            if (hidden)
                Activate(m_eActivation, out, layer.m_iNeuronCount);
            continue;
        }
        // A neuron whose weights do not fit the inputs gives 0, not activated; the layer
        // is summed again neuron by neuron (the sums are the same).
        DRAVIK_ASSERT_MSG(false, "a neuron's weight count does not fit its layer's inputs");
        for (int j = 0; j < layer.m_iNeuronCount; ++j)
        {
            out[j] = 0.0;
            const Neuron& neuron = layer.m_vecNeuronList[j];
            if (neuron.m_iWeightCount - 1 != inCount)
                continue;
            const double* w = neuron.m_vecWeights.data();
            out[j] = WeightedSum(in.data(), w, inCount) - w[inCount];
            if (hidden)
                Activate(m_eActivation, out + j, 1);
        }
    }
}

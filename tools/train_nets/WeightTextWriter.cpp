/*
 * Turns a fitted network into weight text and measures what the game makes of that text. Write
 * lays out header, neuron rows and metadata, and MaxReaderDifference builds the game's controller
 * from the result and compares it with FittedNet::Forward on the stored samples. Rounding in the
 * text and held rows that differ from the net's numbers both show up in that difference.
 */
#include "tools/train_nets/WeightTextWriter.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "agents/DravikNeuralNet.h"

namespace training
{
std::string WeightTextWriter::FormatNumber(double value)
{
    char buffer[40];
    // Fifteen digits can round a double slightly; the longest result, with sign and three-digit
    // exponent, is 22 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string WeightTextWriter::Write(const FittedNet& net)
{
    std::string text;
    text += std::to_string(net.m_iInputs) + "\n1\n" + std::to_string(net.m_iHidden) + "\n2\n";
    auto row = [&text](const std::vector<double>& weights) {
        for (size_t k = 0; k < weights.size(); ++k)
        {
            if (k > 0)
                text += ' ';
            text += FormatNumber(weights[k]);
        }
        text += '\n';
    };
    for (size_t j = 0; j < net.m_vHidden.size(); ++j)
    {
        // Held text replaces only the first neuron's row, so the row count still matches the
        // header.
        if (j == 0 && !net.m_strHeldFirstHidden.empty())
            text += net.m_strHeldFirstHidden + "\n";
        else
            row(net.m_vHidden[j]);
    }
    for (const std::vector<double>& weights : net.m_vOutput)
        row(weights);
    text += "\nMetadata\n";
    for (int k = 0; k < net.m_iInputs; ++k)
    {
        // Needs one m_vMetadataText entry per input, empty where the fitted mean and variance are
        // to be written.
        if (!net.m_vMetadataText[k].empty())
            text += net.m_vMetadataText[k] + "\n";
        else
            text += FormatNumber(net.m_vMean[k]) + " " + FormatNumber(net.m_vVariance[k]) + "\n";
    }
    return text;
}

double WeightTextWriter::MaxReaderDifference(const std::string& text, const NetRole& role, const FittedNet& net,
                                             const NetDataSet& data)
{
    DravikNeuralNet game(text, role.m_iKind);
    double worst = 0.0;
    std::vector<double> raw;
    // An empty data set gives 0, so the caller has to check the sample count itself.
    for (int s = 0; s < data.Count(); ++s)
    {
        const NetSample& sample = data.m_vSamples[s];
        Observation obs = sample.m_Obs;
        if (role.m_iKind == 4)
            obs.m_vOppPos.z = AIM_POINT_Z[sample.m_iAim];
        game.Evaluate(&obs, sample.m_bMirrored);
        raw.assign(data.m_vX.begin() + (ptrdiff_t)s * net.m_iInputs,
                   data.m_vX.begin() + (ptrdiff_t)(s + 1) * net.m_iInputs);
        double out[2];
        net.Forward(raw, out);
        for (int i = 0; i < 2; ++i)
        {
            const double d = std::fabs(game.GetOutput(i, false) - out[i]);
            // The negated test also catches NaN, which a plain greater-than would let through; it
            // becomes infinity and so fails any finite tolerance.
            if (!(d <= worst))
                worst = std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
        }
    }
    return worst;
}
} // namespace training

// Writes a fitted network in the weight-text format the game reads, and checks that the
// game's own reader and controller, given that text, reproduce the trainer's outputs.
#pragma once

#include <string>

#include "tools/train_nets/NetFitter.h"
#include "tools/train_nets/NetRole.h"
#include "tools/train_nets/NetSampler.h"

namespace training
{
class WeightTextWriter
{
public:
    // Header (inputs, 1 hidden layer, its size, 2 outputs), one neuron per line with up
    // to 15 significant digits, an empty line, "Metadata", one mean and variance per
    // input; held rows verbatim; ends with a line feed.
    static std::string Write(const FittedNet& net);
    static std::string FormatNumber(double value);

    // The largest difference between the trainer's outputs and those of the game's
    // controller of the role's kind built from the text, over every sample of the set,
    // each evaluated the way the game's caller evaluates it (aim point written first).
    static double MaxReaderDifference(const std::string& text, const NetRole& role, const FittedNet& net,
                                      const NetDataSet& data);
};
} // namespace training

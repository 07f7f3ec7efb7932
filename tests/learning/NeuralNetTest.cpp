// The weight-text reader, the forward pass and the polar-method generator.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/AgentTestSupport.h"
#include "agents/NeuralNet.h"
#include "learning/LearningTestSupport.h"
#include "platform/crt/Random.h"

using agenttest::IgnoringAsserts;
using learningtest::WeightText;

namespace
{
// A text of the embedded intercept shape whose weights are 1, 2, 3, ... in reading order.
std::string NumberedText(int inputs, int hidden, int outputs)
{
    // Each neuron gets one number more than it has inputs, the last being its bias. For 8 inputs,
    // 10 hidden and 2 outputs that makes 10 * 9 + 2 * 11 = 112 numbers.
    std::vector<std::vector<double>> neurons;
    double next = 1.0;
    for (int j = 0; j < hidden; ++j)
    {
        neurons.emplace_back();
        for (int k = 0; k <= inputs; ++k)
            neurons.back().push_back(next++);
    }
    for (int j = 0; j < outputs; ++j)
    {
        neurons.emplace_back();
        for (int k = 0; k <= hidden; ++k)
            neurons.back().push_back(next++);
    }
    // Mean 0 and variance 1 make normalisation an identity, so tests on this text see their inputs
    // unchanged.
    return WeightText(inputs, 1, hidden, outputs, neurons, std::vector<std::pair<double, double>>(inputs, {0.0, 1.0}));
}

// One input, one hidden neuron with weight 1 and bias 0, one output passing it on.
std::string SingleHiddenText()
{
    // In each list the last number is the bias, so {1.0, 0.0} passes its input to the activation
    // as it is.
    return WeightText(1, 1, 1, 1, {{1.0, 0.0}, {1.0, 0.0}}, {{0.0, 1.0}});
}

// No hidden layer: out = 2 x0 + 3 x1 - 1.
std::string NoHiddenText()
{
    return WeightText(2, 0, 0, 1, {{2.0, 3.0, 1.0}}, {{0.0, 1.0}, {0.0, 1.0}});
}

// A network whose metadata echo is captured instead of printed.
struct QuietNet
{
    // The constructor of NeuralNet prints the echo, so the capture has to be open before it runs
    // and closed right after it; later output goes to the console as usual.
    explicit QuietNet(const std::string& text, ActivationKind activation = TANH)
    {
        testing::internal::CaptureStdout();
        m_pNet = new NeuralNet(text, activation);
        m_strEcho = testing::internal::GetCapturedStdout();
    }
    ~QuietNet() { delete m_pNet; }
    // The wrapper owns the raw pointer and deletes it, so a copy would delete the same network
    // twice.
    QuietNet(const QuietNet&) = delete;
    QuietNet& operator=(const QuietNet&) = delete;
    // An arrow reaches the network and a dot the wrapper: net->m_iNumInputs belongs to the
    // network, net.m_strEcho to the captured text.
    NeuralNet* operator->() { return m_pNet; }

    NeuralNet* m_pNet;
    std::string m_strEcho;
};
}  // namespace

// Walks the layers in the order NumberedText wrote them, hidden before output, and compares every
// weight with a running count. A skipped, repeated or misplaced number shifts the values that
// follow it and shows up here.
TEST(NeuralNetRead, HeaderEightOneTenTwoReadsExactly112NumbersIntoTheirNeurons)
{
    QuietNet net(NumberedText(8, 10, 2));
    ASSERT_EQ(net->m_iNumInputs, 8);
    ASSERT_EQ(net->m_iNumHiddenLayers, 1);
    ASSERT_EQ(net->m_iHiddenLayerSize, 10);
    ASSERT_EQ(net->m_iNumOutputs, 2);
    ASSERT_EQ(net->m_vecNetLayers.size(), 2u);
    const NetLayer& hidden = net->m_vecNetLayers[0];
    const NetLayer& output = net->m_vecNetLayers[1];
    ASSERT_EQ(hidden.m_iNeuronCount, 10);
    ASSERT_EQ(output.m_iNeuronCount, 2);
    double expected = 1.0;
    for (const NetLayer* layer : {&hidden, &output})
        for (const Neuron& neuron : layer->m_vecNeuronList)
        {
            // One weight per input plus the bias: 8 + 1 in the hidden layer, 10 + 1 in the output
            // layer.
            ASSERT_EQ(neuron.m_iWeightCount, layer == &hidden ? 9 : 11);
            for (double w : neuron.m_vecWeights)
                EXPECT_EQ(w, expected++);
        }
    // The count has moved one past the last weight compared, so one less is how many were read: 90
    // hidden and 22 output.
    EXPECT_EQ(expected - 1.0, 112.0);
    // The metadata after them was found: every variance is 1, not the 0 of a missing block.
    for (double v : net->m_vecInputVariance)
        EXPECT_EQ(v, 1.0);
}

TEST(NeuralNetRead, EchoesTheMetadataExactly)
{
    QuietNet net(WeightText(2, 0, 0, 1, {{0.0, 0.0, 0.0}}, {{1.5, 4.0}, {-2.0, 0.25}}));
    // The pairs are echoed in input order as mean then variance, with a space after each number,
    // including the last one before the line end.
    EXPECT_EQ(net.m_strEcho, "Read Metadata: 1.5 4 -2 0.25 \n");
    EXPECT_EQ(net->m_vecInputMean, (std::vector<double>{1.5, -2.0}));
    EXPECT_EQ(net->m_vecInputVariance, (std::vector<double>{4.0, 0.25}));
}

TEST(NeuralNetRead, ReadsLinesOfAnyLengthBeforeTheMetadata)
{
    std::string text = NoHiddenText();
    // Pad the last weight line far beyond 255 characters.
    const size_t end = text.find("2 3 1") + 5;
    // The position lies just behind the bias, so the 400 blanks go between the last weight and its
    // line end. The echo below shows that the metadata is still found after them.
    text.insert(end, std::string(400, ' '));
    QuietNet net(text);
    EXPECT_EQ(net.m_strEcho, "Read Metadata: 0 1 0 1 \n");
}

// Damaged texts: each is refused with an assertion that says what is wrong.
struct BadText
{
    // Becomes the name of the test instance, so it has to be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
    // A fragment looked for in the assertion's text, not the whole of it.
    const char* message;
};

class NeuralNetBadText : public testing::TestWithParam<BadText>
{
};

TEST_P(NeuralNetBadText, FailsAnAssertionNamingTheFault)
{
    // The capture is ended on both ways out of the try block, because GoogleTest allows only one
    // open capture of stdout and the next case starts its own.
    testing::internal::CaptureStdout();
    try
    {
        NeuralNet net(GetParam().text, TANH);
        testing::internal::GetCapturedStdout();
        FAIL() << "no assertion";
    }
    catch (const AssertionError& e)
    {
        testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Same texts with the assertions ignored: building the network carries on past the fault, and
// whatever it put in place of the bad values must still give finite numbers.
TEST_P(NeuralNetBadText, IgnoredLeavesANetworkThatNeverAnswersNaN)
{
    // Has to stand before the network is built; otherwise the failed assertion would throw out of
    // the constructor.
    IgnoringAsserts ignore;
    QuietNet net(GetParam().text);
    EXPECT_FALSE(IgnoringAsserts::Texts().empty());
    // Sized from the network itself, since a damaged header need not leave the input count written
    // in the text.
    std::vector<double> in(net->m_iNumInputs, 0.5);
    // Normalising is switched on so that the variances are used: dividing by the root of 0 or of
    // -4 would show up as an infinity or NaN, in the caller's vector as well as in the outputs.
    net->FeedForward(in, true);
    for (double x : in)
        EXPECT_TRUE(std::isfinite(x));
    for (double y : net->GetOutputs())
        EXPECT_TRUE(std::isfinite(y));
}

static std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match is replaced. If the text is not found, find gives npos and replace
    // throws std::out_of_range, so a case can't silently turn into an undamaged text.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Every text here runs through both tests above. The header faults stop soon after their four
// numbers because the header alone must be refused. MetadataBreaksOff keeps one pair for two
// inputs, and so is reported as a variance fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, NeuralNetBadText,
    testing::Values(
        BadText{"NoMetadataLine", Replace(NoHiddenText(), "Metadata\n", ""), "no Metadata line"},
        BadText{"ZeroVariance", WeightText(2, 0, 0, 1, {{2, 3, 1}}, {{0.0, 1.0}, {0.5, 0.0}}), "variance"},
        BadText{"NegativeVariance", WeightText(2, 0, 0, 1, {{2, 3, 1}}, {{0.0, -4.0}, {0.5, 1.0}}), "variance"},
        BadText{"MetadataBreaksOff", Replace(NoHiddenText(), "0 1\n0 1\n", "0 1\n"), "variance"},
        BadText{"ZeroInputs", "0\n0\n0\n1\n1\n\nMetadata\n", "header"},
        BadText{"NegativeHiddenLayers", "2\n-1\n3\n1\n", "header"},
        BadText{"ZeroOutputs", "2\n1\n3\n0\n", "header"},
        BadText{"HiddenLayerWithoutNeurons", "2\n1\n0\n1\n", "header"},
        BadText{"HugeLayer", "2\n1\n100000000\n1\n", "header"},
        BadText{"NotANumber", "two\n1\n3\n1\n", "header"},
        BadText{"CarriageReturns", Replace(Replace(NoHiddenText(), "\nMetadata\n", "\r\nMetadata\r\n"), "0 1\n0 1\n",
                                           "0 1\r\n0 1\r\n"),
                "CR"}),
    [](const testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

TEST(NeuralNetRead, IgnoredCarriageReturnsStillReadTheMetadata)
{
    IgnoringAsserts ignore;
    // The empty line and the Metadata line end in CR LF here, while the value lines keep their
    // plain LF.
    QuietNet net(Replace(WeightText(2, 0, 0, 1, {{2, 3, 1}}, {{1.5, 4.0}, {-2.0, 0.25}}), "\nMetadata\n", "\r\nMetadata\r\n"));
    EXPECT_EQ(net.m_strEcho, "Read Metadata: 1.5 4 -2 0.25 \n");
}

TEST(NeuralNetFeedForward, BiasIsASubtractedThreshold)
{
    QuietNet net(NoHiddenText());
    std::vector<double> in{1.0, 1.0};
    net->FeedForward(in, true);
    ASSERT_EQ(net->GetOutputs().size(), 1u);
    // 2 * 1 + 3 * 1 - 1 = 4; a bias that was added would give 6.
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], 4.0);
}

TEST(NeuralNetFeedForward, WrongInputCountFailsTheSizeAssertionAndChangesNothing)
{
    QuietNet net(NumberedText(8, 10, 2));
    std::vector<double> seven(7, 1.0);
    EXPECT_THROW(net->FeedForward(seven, true), AssertionError);
    try
    {
        net->FeedForward(seven, true);
    }
    catch (const AssertionError& e)
    {
        EXPECT_NE(std::string(e.what()).find("(int)inputs.size() == m_iNumInputs"), std::string::npos);
    }
    // Declared only now, because the two calls above need the assertion to throw.
    IgnoringAsserts ignore;
    net->FeedForward(seven, true);
    // The size check comes before normalising and summing, so a refused call leaves the caller's
    // vector alone and the outputs at their initial zeros.
    EXPECT_EQ(seven, std::vector<double>(7, 1.0));
    EXPECT_EQ(net->GetOutputs(), std::vector<double>(2, 0.0));
}

TEST(NeuralNetFeedForward, NormalisesTheCallersVectorInPlace)
{
    QuietNet net(WeightText(2, 0, 0, 1, {{1, 1, 0}}, {{1.5, 4.0}, {-2.0, 0.25}}));
    std::vector<double> zero{0.0, 0.0};
    net->FeedForward(zero, true);
    // Each input becomes (x - mean) / sqrt(variance): (0 - 1.5) / 2 = -0.75 and (0 + 2) / 0.5 = 4.
    // With both weights 1 and bias 0 the output is 3.25.
    EXPECT_DOUBLE_EQ(zero[0], -1.5 / 2.0);
    EXPECT_DOUBLE_EQ(zero[1], 2.0 / 0.5);
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], -0.75 + 4.0);

    std::vector<double> raw{0.0, 0.0};
    net->FeedForward(raw, false);
    EXPECT_EQ(raw, (std::vector<double>{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], 0.0);
}

struct ActivationCase
{
    // Held as an int so that the list can also carry 5, which is none of the named kinds; the test
    // expects such a value to act as tanh.
    int activation;
    double expected;  // for the input 0.5
};

class NeuralNetActivation : public testing::TestWithParam<ActivationCase>
{
};

TEST_P(NeuralNetActivation, HiddenLayerUsesTheActivationAndTheOutputLayerStaysLinear)
{
    QuietNet net(SingleHiddenText(), static_cast<ActivationKind>(GetParam().activation));
    std::vector<double> in{0.5};
    net->FeedForward(in, false);
    EXPECT_DOUBLE_EQ(net->m_vecLayerOutputs[0][0], GetParam().expected);
    // The output neuron has weight 1 and bias 0, so it repeats the hidden value. A second
    // activation would give tanh(tanh(0.5)) instead.
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NeuralNetActivation,
                         testing::Values(ActivationCase{SIGMOID, 1.0 / (1.0 + std::exp(-0.5))},
                                         ActivationCase{TANH, std::tanh(0.5)}, ActivationCase{LINEAR, 0.5},
                                         ActivationCase{5, std::tanh(0.5)}));

TEST(NeuralNetFeedForward, OutputLayerIsLinearEvenBeyondTanhRange)
{
    // Hidden tanh(2) scaled by an output weight of 10: the output is not squashed again.
    QuietNet net(WeightText(1, 1, 1, 1, {{1.0, 0.0}, {10.0, 0.0}}, {{0.0, 1.0}}));
    std::vector<double> in{2.0};
    net->FeedForward(in, false);
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], 10.0 * std::tanh(2.0));
}

TEST(RandomGaussian, PolarMethodReturnsVThenTheCachedU)
{
    // Empty the cache: a call that draws leaves a value cached.
    unsigned int before = CrtGetRandState();
    RandomGaussian();
    // If the first call left the state alone, it used up a cached value, and this second call
    // draws and caches anew. On both paths one value is cached here, and the next call takes it.
    if (CrtGetRandState() == before)
        RandomGaussian();
    RandomGaussian();  // consumes the cached value

    CrtSetRandState(12345u);
    double u, v, s;
    do
    {
        // Maps 0 to -1 and 32767 to 1. The order matters: u takes the first draw and v the second,
        // as the generator is expected to do.
        u = CrtRand() * 2.0 / 32767 - 1;
        v = CrtRand() * 2.0 / 32767 - 1;
        // Points outside the unit circle are drawn again, and so is s = 0, for which log(s) / s
        // has no finite value.
        s = u * u + v * v;
    } while (!(s > 0 && s < 1));
    const unsigned int afterDraws = CrtGetRandState();
    const double m = std::sqrt(-2 * std::log(s) / s);

    CrtSetRandState(12345u);
    EXPECT_DOUBLE_EQ(RandomGaussian(), v * m);
    // Equal states show that the generator took as many draws as the loop above, rejected pairs
    // included.
    EXPECT_EQ(CrtGetRandState(), afterDraws);
    EXPECT_DOUBLE_EQ(RandomGaussian(), u * m);
    EXPECT_EQ(CrtGetRandState(), afterDraws) << "the cached value needs no draw";
}

namespace
{
// The forward pass written out plainly: every sum from 0.0 in input order, the bias
// subtracted, tanh on the hidden layer.
std::vector<double> PlainForward(const NeuralNet& net, std::vector<double> x)
{
    for (size_t l = 0; l < net.m_vecNetLayers.size(); ++l)
    {
        std::vector<double> y;
        for (const Neuron& neuron : net.m_vecNetLayers[l].m_vecNeuronList)
        {
            // Starting from 0.0 and adding in input order is part of the expected result, because
            // floating-point sums depend on their order.
            double a = 0.0;
            for (size_t k = 0; k < x.size(); ++k)
                a += x[k] * neuron.m_vecWeights[k];
            a -= neuron.m_vecWeights[x.size()];
            // Only the last layer fails l + 1 < size, so only it stays linear.
            y.push_back(l + 1 < net.m_vecNetLayers.size() ? std::tanh(a) : a);
        }
        x = y;
    }
    return x;
}

// Weights of many magnitudes and both signs, so a sum taken in another order or with
// fused multiply-adds would round differently.
std::string MixedText(int inputs, int hidden, int outputs)
{
    std::vector<std::vector<double>> neurons;
    unsigned int r = 12345u;
    auto next = [&r]() {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same weights on
        // each run.
        r = r * 1103515245u + 12345u;
        // Sixteen bits of r give a value from -0.5 up to but not including 0.5; the line after
        // scales it by a power of ten from -3 to 3.
        const double unit = (double)((r >> 8) & 0xffff) / 65536.0 - 0.5;
        return unit * std::pow(10.0, (double)((r >> 4) % 7) - 3.0);
    };
    for (int j = 0; j < hidden + outputs; ++j)
    {
        neurons.emplace_back();
        for (int k = 0; k <= (j < hidden ? inputs : hidden); ++k)
            neurons.back().push_back(next());
    }
    return WeightText(inputs, 1, hidden, outputs, neurons, std::vector<std::pair<double, double>>(inputs, {0.0, 1.0}));
}
}  // namespace

// The game's shapes take unrolled sums, others the plain loop: all give the plain
// pass's bits.
TEST(NeuralNetFeedForward, EveryShapeGivesThePlainPassBitForBit)
{
    for (int inputs : {3, 6, 8, 10, 11})
    {
        QuietNet net(MixedText(inputs, 10, 2));
        std::vector<double> in;
        // Every third input is -0.0, the others alternate in sign and grow: 0.37, -3.82, -0.0,
        // -7.64, 1.85, -0.0.
        for (int k = 0; k < inputs; ++k)
            in.push_back(k % 3 == 2 ? -0.0 : (k + 1) * (k % 2 == 0 ? 0.37 : -1.91));
        std::vector<double> copy = in;
        net->FeedForward(copy, false);
        // Reads the weights from the network, not from the text, so the rounding to 15 digits in
        // WeightText affects both sides alike.
        const std::vector<double> expected = PlainForward(*net.m_pNet, in);
        ASSERT_EQ(net->GetOutputs().size(), expected.size());
        // The bytes are compared because == would accept 0.0 for -0.0.
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_EQ(std::memcmp(&net->GetOutputs()[j], &expected[j], sizeof(double)), 0)
                << inputs << " inputs, output " << j;
    }
}

// A neuron left with the wrong weight count answers 0, not activated (a sigmoid would
// make it 0.5), and its neighbours keep their own values.
TEST(NeuralNetFeedForward, NeuronThatDoesNotFitItsInputsGivesUnactivatedZero)
{
    QuietNet net(WeightText(1, 1, 2, 1, {{1.0, 0.0}, {2.0, 0.0}, {1.0, 1.0, 0.0}}, {{0.0, 1.0}}), SIGMOID);
    Neuron& broken = net->m_vecNetLayers[0].m_vecNeuronList[1];
    // The count and the vector grow together to 3, so they agree with each other and only the fit
    // to the single input, which calls for 2, is broken.
    broken.m_iWeightCount = 3;
    broken.m_vecWeights.push_back(0.0);
    IgnoringAsserts ignore;
    std::vector<double> in{0.5};
    net->FeedForward(in, false);
    EXPECT_FALSE(IgnoringAsserts::Texts().empty());
    EXPECT_DOUBLE_EQ(net->m_vecLayerOutputs[0][0], 1.0 / (1.0 + std::exp(-0.5)));
    EXPECT_EQ(net->m_vecLayerOutputs[0][1], 0.0);
    // The output adds both hidden values with weight 1, so the broken neuron contributes nothing;
    // an activated zero would raise the sum by 0.5.
    EXPECT_DOUBLE_EQ(net->GetOutputs()[0], 1.0 / (1.0 + std::exp(-0.5)));
}

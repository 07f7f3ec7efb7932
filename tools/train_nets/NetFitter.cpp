/*
 * Fits a network with one tanh hidden layer and two linear outputs to samples, using mini-batch
 * Adam on the squared error. Fit splits off the held-out samples, normalises the inputs, draws
 * starting weights, trains, and then measures the result on the held-out samples through Forward.
 * Each weight row ends with a threshold that is subtracted, and Forward, the training pass and its
 * gradients must all keep that sign. All randomness comes from one seeded generator, so adding,
 * removing or reordering draws changes every fit that follows from a seed.
 */
#include "tools/train_nets/NetFitter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace training
{
namespace
{
// splitmix64: the fitter's own generator, so a seed gives the same fit everywhere.
class FitRandom
{
public:
    explicit FitRandom(uint64_t seed) : m_ulState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_ulState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits divided by 2^53 fill a double's precision and give a value from 0 up to but
    // not including 1.
    double Uniform() { return (double)(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Gaussian()
    {
        // Box-Muller transform: two uniform draws make one normal value. Uniform can return 0,
        // whose logarithm is infinite, hence the floor on u.
        double u = Uniform();
        double v = Uniform();
        if (u < 1e-300)
            u = 1e-300;
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t m_ulState;
};

std::vector<double> ParseNumbers(const std::string& text)
{
    std::istringstream in(text);
    // The classic locale keeps the point as decimal separator whatever the global locale is.
    in.imbue(std::locale::classic());
    std::vector<double> values;
    double v;
    // Reading stops at the first token that is not a number, and what was read up to there is
    // returned.
    while (in >> v)
        values.push_back(v);
    return values;
}

// Adam's moments for one block of parameters.
struct AdamState
{
    // Running averages of the gradient (m) and of its square (v), one entry per parameter.
    std::vector<double> m;
    std::vector<double> v;
};
} // namespace

void FittedNet::Forward(const std::vector<double>& raw, double out[2]) const
{
    // The fixed arrays here and below set the limits: at most 16 inputs and 64 hidden units. The
    // raw vector must hold at least m_iInputs values.
    double x[16];
    for (int k = 0; k < m_iInputs; ++k)
        x[k] = (raw[k] - m_vMean[k]) / std::sqrt(m_vVariance[k]);
    double h[64];
    for (int j = 0; j < m_iHidden; ++j)
    {
        const std::vector<double>& w = m_vHidden[j];
        double a = 0.0;
        for (int k = 0; k < m_iInputs; ++k)
            a += x[k] * w[k];
        a -= w[m_iInputs];
        h[j] = std::tanh(a);
    }
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<double>& w = m_vOutput[i];
        double a = 0.0;
        for (int j = 0; j < m_iHidden; ++j)
            a += h[j] * w[j];
        a -= w[m_iHidden];
        out[i] = a;
    }
}

NetFitter::NetFitter(const NetRole& role, const FitConfig& config) : m_Role(role), m_Config(config) {}

// 1 is a perfect prediction, 0 is no better than always giving the mean, and negative is worse
// than that. Targets 1 and 3 predicted as 1 and 2 have a total of 2 and a residual of 1, so the
// result is 0.5.
double NetFitter::RSquared(const std::vector<double>& predicted, const std::vector<double>& target)
{
    const size_t n = target.size();
    if (n == 0)
        return std::numeric_limits<double>::quiet_NaN();
    double mean = 0.0;
    for (double t : target)
        mean += t;
    mean /= (double)n;
    double ssTot = 0.0;
    double ssRes = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        ssTot += (target[i] - mean) * (target[i] - mean);
        ssRes += (target[i] - predicted[i]) * (target[i] - predicted[i]);
    }
    // Targets that hardly vary leave nothing to explain, so the result is NaN rather than a huge
    // ratio. The bound grows with n, which makes it a limit on the variance.
    if (ssTot <= 1e-12 * (double)n)
        return std::numeric_limits<double>::quiet_NaN();
    return 1.0 - ssRes / ssTot;
}

FittedNet NetFitter::Fit(const NetDataSet& data, FitReport* report) const
{
    const int n = data.m_iInputs;
    const int H = m_Config.m_iHidden;
    const int count = data.Count();

    std::vector<int> train;
    std::vector<int> test;
    // With a hold-out of 5, samples 4, 9, 14 and so on go to the test set. A value of 0 or less
    // trains on everything, while 1 holds everything out.
    for (int i = 0; i < count; ++i)
        (m_Config.m_iHoldOutEvery > 0 && i % m_Config.m_iHoldOutEvery == m_Config.m_iHoldOutEvery - 1 ? test : train)
            .push_back(i);

    FittedNet net;
    net.m_iInputs = n;
    net.m_iHidden = H;
    net.m_vMean.assign(n, 0.0);
    net.m_vVariance.assign(n, 1.0);
    net.m_vMetadataText.assign(n, "");

    // Metadata: the training samples' mean and (population) variance per input.
    for (int k = 0; k < n; ++k)
    {
        double sum = 0.0;
        for (int i : train)
            sum += data.m_vX[(size_t)i * n + k];
        const double mean = train.empty() ? 0.0 : sum / (double)train.size();
        double sq = 0.0;
        for (int i : train)
        {
            const double d = data.m_vX[(size_t)i * n + k] - mean;
            sq += d * d;
        }
        // With no training samples, mean 0 and variance 1 leave the inputs unchanged. The negated
        // comparison that follows also catches a NaN variance.
        double variance = train.empty() ? 1.0 : sq / (double)train.size();
        // An input that never varied would divide by zero in the game.
        if (!(variance > 1e-12))
            variance = 1.0;
        net.m_vMean[k] = mean;
        net.m_vVariance[k] = variance;
    }
    // Held lines override the measured values and keep their exact text. Each needs at least two
    // numbers, mean then variance, and this must happen before the inputs are normalised so that
    // training sees the same scaling as Forward.
    for (const HeldMetadata& held : m_Role.m_vHeldMetadata)
    {
        const std::vector<double> values = ParseNumbers(held.m_szLine);
        net.m_vMean[held.m_iInput] = values[0];
        net.m_vVariance[held.m_iInput] = values[1];
        net.m_vMetadataText[held.m_iInput] = held.m_szLine;
    }

    FitRandom random(m_Config.m_ulSeed);
    net.m_vHidden.assign(H, std::vector<double>(n + 1, 0.0));
    net.m_vOutput.assign(2, std::vector<double>(H + 1, 0.0));
    // Dividing by the root of n keeps the sum over n normalised inputs near unit size, where tanh
    // is not yet flat.
    for (int j = 0; j < H; ++j)
        for (int k = 0; k < n; ++k)
            net.m_vHidden[j][k] = random.Gaussian() / std::sqrt((double)n);
    for (int j = 0; j < H; ++j)
        net.m_vHidden[j][n] = 0.5 * random.Gaussian();
    // Small output weights start the predictions near zero; the output thresholds stay at the 0
    // they were assigned.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < H; ++j)
            net.m_vOutput[i][j] = 0.1 * random.Gaussian();
    bool heldFirst = false;
    if (m_Role.m_szHeldFirstHidden != nullptr)
    {
        // The held row replaces unit 0 after the random draws, so the other weights start the same
        // with or without it. It must hold n + 1 numbers, the threshold last.
        net.m_vHidden[0] = ParseNumbers(m_Role.m_szHeldFirstHidden);
        net.m_strHeldFirstHidden = m_Role.m_szHeldFirstHidden;
        heldFirst = true;
    }

    // Normalised inputs, once.
    std::vector<double> X((size_t)count * n);
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < n; ++k)
            X[(size_t)i * n + k] = (data.m_vX[(size_t)i * n + k] - net.m_vMean[k]) / std::sqrt(net.m_vVariance[k]);

    // Moments and gradients are flat arrays: weight k of hidden unit j sits at j * (n + 1) + k,
    // with the threshold at k = n.
    AdamState a1{std::vector<double>((size_t)H * (n + 1), 0.0), std::vector<double>((size_t)H * (n + 1), 0.0)};
    AdamState a2{std::vector<double>((size_t)2 * (H + 1), 0.0), std::vector<double>((size_t)2 * (H + 1), 0.0)};
    std::vector<double> g1((size_t)H * (n + 1));
    std::vector<double> g2((size_t)2 * (H + 1));
    const double beta1 = 0.9, beta2 = 0.999, eps = 1e-8;
    int64_t t = 0;
    const int batch = std::max(1, m_Config.m_iBatch);
    // Rounds up so that a short last batch counts: 1000 samples in batches of 64 make 16 per
    // epoch.
    const int64_t totalBatches =
        (int64_t)m_Config.m_iEpochs * (int64_t)((train.size() + (size_t)batch - 1) / (size_t)batch);
    std::vector<int> order = train;
    double h[64];
    double lastMse = 0.0;

    for (int epoch = 0; epoch < m_Config.m_iEpochs; ++epoch)
    {
        // Fisher-Yates shuffle; each epoch starts from the order the previous one left.
        for (size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[random.Next() % i]);
        double epochSse = 0.0;
        for (size_t start = 0; start < order.size(); start += (size_t)batch)
        {
            const size_t end = std::min(order.size(), start + (size_t)batch);
            std::fill(g1.begin(), g1.end(), 0.0);
            std::fill(g2.begin(), g2.end(), 0.0);
            for (size_t b = start; b < end; ++b)
            {
                const int s = order[b];
                const double* x = &X[(size_t)s * n];
                for (int j = 0; j < H; ++j)
                {
                    const std::vector<double>& w = net.m_vHidden[j];
                    double a = -w[n];
                    for (int k = 0; k < n; ++k)
                        a += x[k] * w[k];
                    h[j] = std::tanh(a);
                }
                for (int i = 0; i < 2; ++i)
                {
                    const std::vector<double>& w = net.m_vOutput[i];
                    double y = -w[H];
                    for (int j = 0; j < H; ++j)
                        y += h[j] * w[j];
                    // The error is also the gradient of half its square with respect to y, so no
                    // factor of 2 appears below.
                    const double e = y - data.m_vY[(size_t)s * 2 + i];
                    epochSse += e * e;
                    double* gw = &g2[(size_t)i * (H + 1)];
                    for (int j = 0; j < H; ++j)
                        gw[j] += e * h[j];
                    // The threshold is subtracted in the forward pass, so its gradient has the
                    // opposite sign.
                    gw[H] -= e;
                    for (int j = 0; j < H; ++j)
                    {
                        // Chain rule through tanh, whose slope is 1 - h * h. The weights change
                        // only after the whole batch, so w[j] is still the one that produced y.
                        const double back = e * w[j] * (1.0 - h[j] * h[j]);
                        double* gh = &g1[(size_t)j * (n + 1)];
                        for (int k = 0; k < n; ++k)
                            gh[k] += back * x[k];
                        gh[n] -= back;
                    }
                }
            }
            // Counted before use, so t starts at 1 and the corrections c1 and c2 are never zero.
            ++t;
            const double progress = (double)t / (double)std::max<int64_t>(1, totalBatches);
            // A half cosine lowers the rate from nearly its full value to 2 percent of it; halfway
            // through the factor is 0.02 + 0.49 = 0.51.
            const double lr = m_Config.m_dLearningRate * (0.02 + 0.98 * 0.5 * (1.0 + std::cos(3.141592653589793 * progress)));
            // Averages over the batch's real size, which may be smaller for the last one.
            const double scale = 1.0 / (double)(end - start);
            const double c1 = 1.0 - std::pow(beta1, (double)t);
            const double c2 = 1.0 - std::pow(beta2, (double)t);
            // Dividing by c1 and c2 undoes the pull of the zero starting moments. At t = 1, m is
            // 0.1 g and c1 is 0.1, so the first step is about lr in size whatever the gradient's
            // scale.
            auto step = [&](double& w, double g, AdamState& st, size_t idx) {
                g *= scale;
                st.m[idx] = beta1 * st.m[idx] + (1.0 - beta1) * g;
                st.v[idx] = beta2 * st.v[idx] + (1.0 - beta2) * g * g;
                w -= lr * (st.m[idx] / c1) / (std::sqrt(st.v[idx] / c2) + eps);
            };
            // A held first unit still feeds the outputs and collects gradients, but is never
            // updated.
            for (int j = heldFirst ? 1 : 0; j < H; ++j)
                for (int k = 0; k <= n; ++k)
                    step(net.m_vHidden[j][k], g1[(size_t)j * (n + 1) + k], a1, (size_t)j * (n + 1) + k);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j <= H; ++j)
                    step(net.m_vOutput[i][j], g2[(size_t)i * (H + 1) + j], a2, (size_t)i * (H + 1) + j);
        }
        // Averaged over both outputs. The errors were taken while the weights moved during the
        // epoch, so this is not the exact error of the final weights.
        lastMse = order.empty() ? 0.0 : epochSse / (2.0 * (double)order.size());
    }

    if (report != nullptr)
    {
        report->m_iTrain = (int)train.size();
        report->m_iTest = (int)test.size();
        report->m_dTrainMse = lastMse;
        std::vector<double> raw(n);
        for (int i = 0; i < 2; ++i)
        {
            std::vector<double> predicted;
            std::vector<double> target;
            for (int s : test)
            {
                // Forward normalises for itself, so it gets the raw inputs and not those in X.
                raw.assign(data.m_vX.begin() + (ptrdiff_t)s * n, data.m_vX.begin() + (ptrdiff_t)(s + 1) * n);
                double out[2];
                net.Forward(raw, out);
                predicted.push_back(out[i]);
                target.push_back(data.m_vY[(size_t)s * 2 + i]);
            }
            report->m_dR2[i] = RSquared(predicted, target);
            double sse = 0.0;
            for (size_t k = 0; k < target.size(); ++k)
                sse += (predicted[k] - target[k]) * (predicted[k] - target[k]);
            // With nothing held out the RMSE reads 0 while R2 is NaN, so m_iTest tells whether the
            // figures mean anything.
            report->m_dRmse[i] = target.empty() ? 0.0 : std::sqrt(sse / (double)target.size());
        }
    }
    return net;
}
} // namespace training

#include "agents/DravikNeuralNet.h"

#include <cmath>
#include <cstddef>
// The controllers echo to std::cout while they are built before main; including the
// stream header here makes this file set the stream up before it builds them.
#include <iostream>

#include "agents/QTable.h"
#include "platform/crt/Assert.h"
#include "platform/math/Math3D.h"

DravikNeuralNet::DravikNeuralNet(const std::string& text, int kind)
    : m_iKind(kind), m_pNet(new NeuralNet(text, TANH))
{
    input.assign(m_pNet->m_iNumInputs, 0.0);
}

DravikNeuralNet::~DravikNeuralNet()
{
    delete m_pNet;
}

size_t DravikNeuralNet::InputCountOfKind(int kind)
{
    switch (kind)
    {
    case 1:
    case 2:
        return 8;
    case 3:
    case 5:
        return 10;
    case 4:
    case 6:
    case 7:
        return 6;
    default:
        return 0;
    }
}

void DravikNeuralNet::Evaluate(Observation* obs, bool mirrored)
{
    if (BuildInput(m_iKind, obs, mirrored, input))
        m_pNet->FeedForward(input, true);
}

bool DravikNeuralNet::BuildInput(int kind, Observation* obs, bool mirrored, std::vector<double>& input)
{
    const float lim = std::fabs(obs->m_fGoalX) + 5.0f;
    if (mirrored)
    {
        // The networks only know play towards +x.
        obs->m_fGoalX = -obs->m_fGoalX;
        obs->m_vSelfPos.x = -obs->m_vSelfPos.x;
        obs->m_vSelfVel.x = -obs->m_vSelfVel.x;
        obs->m_vBallPos.x = -obs->m_vBallPos.x;
        obs->m_vBallVel.x = -obs->m_vBallVel.x;
        obs->m_vOppPos.x = -obs->m_vOppPos.x;
        obs->m_vOppVel.x = -obs->m_vOppVel.x;
    }
    // A ball behind a goal line is about to be replaced; the networks were never shown one.
    if (obs->m_vBallPos.x > lim || obs->m_vBallPos.x < -lim)
    {
        obs->m_vBallPos = {0.0f, 40.0f, 0.0f};
        obs->m_vBallVel = {0.0f, 0.0f, 0.0f};
    }

    const size_t expected = InputCountOfKind(kind);
    if (expected == 0)
        return true;  // a kind without a layout leaves the vector as it was
    // Every layout is checked, so a text of the wrong shape never writes past the vector.
    switch (kind)
    {
    case 1:
    case 2:
        DRAVIK_ASSERT(input.size()==8);
        break;
    case 3:
    case 5:
        DRAVIK_ASSERT(input.size()==10);
        break;
    default:
        DRAVIK_ASSERT(input.size()==6);
        break;
    }
    if (input.size() != expected)
        return false;

    const Vec3& s = obs->m_vSelfPos;
    const Vec3& v = obs->m_vSelfVel;
    const Vec3& b = obs->m_vBallPos;
    const Vec3& w = obs->m_vBallVel;
    const Vec3& o = obs->m_vOppPos;
    const Vec3& q = obs->m_vOppVel;
    const float g = obs->m_fGoalX;
    double* x = input.data();

    switch (kind)
    {
    case 1:
        x[0] = b.x - s.x;
        x[1] = b.y - s.y;
        x[2] = b.z - s.z;
        x[3] = g - s.x;
        x[4] = -s.z;
        x[5] = w.x - v.x;
        x[6] = w.y - v.y;
        x[7] = w.z - v.z;
        break;
    case 2:
        x[0] = g - s.x;
        x[1] = -s.z;
        x[2] = o.x - s.x;
        x[3] = o.y - s.y;
        x[4] = v.x;
        x[5] = v.z;
        x[6] = q.x;
        x[7] = q.z;
        break;
    case 3:
    case 5:
        x[0] = g - s.x;
        x[1] = -s.z;
        x[2] = o.x - s.x;
        x[3] = o.z - s.z;
        x[4] = v.x;
        x[5] = v.z;
        x[6] = q.x;
        x[7] = q.z;
        x[8] = b.x - s.x;
        x[9] = b.z - s.z;
        break;
    case 4:
    {
        // Zero-safe: standing on the ball or on the aim point gives a zero direction.
        const Vec3 a = Vec3Normalize(Vec3{g - s.x, 0.0f, o.z - s.z});
        const Vec3 c = Vec3Normalize(Vec3{b.x - s.x, 0.0f, b.z - s.z});
        x[0] = a.x - c.x;
        x[1] = a.z - c.z;
        x[2] = b.x - s.x;
        x[3] = b.z - s.z;
        x[4] = v.x;
        x[5] = v.z;
        break;
    }
    case 6:
        x[0] = s.x;
        x[1] = s.z;
        x[2] = o.x - s.x;
        x[3] = o.z - s.z;
        x[4] = v.x;
        x[5] = v.z;
        break;
    case 7:
        x[0] = g - s.x;
        x[1] = -s.z;
        x[2] = q.x - v.x;
        x[3] = q.z - v.z;
        x[4] = b.x - s.x;
        x[5] = b.z - s.z;
        break;
    default:
        break;
    }
    return true;
}

// The learning data's global objects, all in this one file so that they are built in a
// fixed order before main whatever the link order: the six weight texts, then the seven
// controllers (each parse echoes one "Read Metadata: " line and draws from the
// generator), then the initial Q-table text. They are destroyed in reverse order.
// The raw bytes come from resources/, embedded at build time as constant data.
extern const char g_acEmbeddedInterceptNet[];
extern const std::size_t g_uEmbeddedInterceptNetSize;
extern const char g_acEmbeddedRetreatNet[];
extern const std::size_t g_uEmbeddedRetreatNetSize;
extern const char g_acEmbeddedDefendNet[];
extern const std::size_t g_uEmbeddedDefendNetSize;
extern const char g_acEmbeddedAimNet[];
extern const std::size_t g_uEmbeddedAimNetSize;
extern const char g_acEmbeddedAdvanceNet[];
extern const std::size_t g_uEmbeddedAdvanceNetSize;
extern const char g_acEmbeddedKeepBallSafeNet[];
extern const std::size_t g_uEmbeddedKeepBallSafeNetSize;
extern const char g_acEmbeddedInitialQTable[];
extern const std::size_t g_uEmbeddedInitialQTableSize;

const std::string g_strInterceptNetText(g_acEmbeddedInterceptNet, g_uEmbeddedInterceptNetSize);
const std::string g_strRetreatNetText(g_acEmbeddedRetreatNet, g_uEmbeddedRetreatNetSize);
const std::string g_strDefendNetText(g_acEmbeddedDefendNet, g_uEmbeddedDefendNetSize);
const std::string g_strAimNetText(g_acEmbeddedAimNet, g_uEmbeddedAimNetSize);
const std::string g_strAdvanceNetText(g_acEmbeddedAdvanceNet, g_uEmbeddedAdvanceNetSize);
const std::string g_strKeepBallSafeNetText(g_acEmbeddedKeepBallSafeNet, g_uEmbeddedKeepBallSafeNetSize);

DravikNeuralNet g_InterceptNet(g_strInterceptNetText, 1);
DravikNeuralNet g_RetreatNet(g_strRetreatNetText, 2);
DravikNeuralNet g_DefendNet(g_strDefendNetText, 3);
DravikNeuralNet g_AimNet(g_strAimNetText, 4);
DravikNeuralNet g_AdvanceNet(g_strAdvanceNetText, 5);
DravikNeuralNet g_KeepBallSafeNet(g_strKeepBallSafeNetText, 6);
DravikNeuralNet g_Kind7Net(g_strInterceptNetText, 7);

const std::string g_strInitialQTable(g_acEmbeddedInitialQTable, g_uEmbeddedInitialQTableSize);

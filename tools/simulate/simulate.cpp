// simulate: plays headless football matches between any two agent kinds and prints
// the scores and the speed. Match k plays from seed N + k, so a run replays exactly.
//
//   simulate [--side1 KIND] [--side2 KIND] [--seed N] [--matches N] [--script SIDE]
//            [--prefix TEXT] [--csv]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "agents/QPlayer.h"
#include "match/Dravik.h"
#include "match/MatchGlobals.h"
#include "physics/MatchSettings.h"
#include "physics/PhysicsManager.h"
#include "platform/crt/Assert.h"
#include "platform/crt/Random.h"

namespace
{
// The networks are built from their weight texts before main and echo each input's
// normalisation to std::cout. That text is held back here (this file's objects are
// built first) and goes to standard error under --csv, so that standard output stays
// machine-readable.
std::ostringstream g_EarlyOutput;
struct HoldEarlyOutput
{
    HoldEarlyOutput() : m_pPrevious(std::cout.rdbuf(g_EarlyOutput.rdbuf())) {}
    std::streambuf* m_pPrevious;
};
HoldEarlyOutput g_HoldEarlyOutput;

void ReleaseEarlyOutput(bool toStandardError)
{
    std::cout.rdbuf(g_HoldEarlyOutput.m_pPrevious);
    std::fputs(g_EarlyOutput.str().c_str(), toStandardError ? stderr : stdout);
    std::fflush(toStandardError ? stderr : stdout);
}

// Steps per frame when no script steers: the frame split does not change a match.
constexpr int HEADLESS_FRAME_STEPS = 1000;

const char* const KIND_NAMES[] = {"NO_AI", "FSM0", "FSM1", "FSM2", "FSM2n", "FSM3", "FSM3n", "Q", "Qn"};
constexpr int KIND_COUNT = sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0]);

struct Options
{
    int m_iKind[2] = {NO_AI, NO_AI};
    bool m_bScripted[2] = {false, false};
    unsigned int m_uSeed = 1;
    long m_lMatches = 1;
    bool m_bCsv = false;
    std::string m_strPrefix = "GUI";
};

struct Result
{
    int m_iScore[2] = {0, 0};
    int m_iOwnGoals[2] = {0, 0};
    long long m_llSteps = 0;     // the match clock at the end (30001 for a whole match)
    long long m_llStepsRun = 0;  // steps simulated, the ending one and the ones after it included
    double m_dSeconds = 0.0;
};

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: simulate [options]\n"
                 "Plays headless football matches and prints their scores and speed.\n"
                 "\n"
                 "  --side1 KIND     agent of side 1 (default NO_AI)\n"
                 "  --side2 KIND     agent of side 2 (default NO_AI)\n"
                 "                   KIND: NO_AI (an idle person), FSM0, FSM1, FSM2, FSM2n,\n"
                 "                   FSM3, FSM3n, Q, Qn\n"
                 "  --seed N         seed of the first match; match k plays from N + k (default 1)\n"
                 "  --matches N      number of matches (default 1)\n"
                 "  --script SIDE    side 1 or 2, played by a NO_AI person, is steered by a script\n"
                 "                   that runs at the ball with its kick button held\n"
                 "  --prefix TEXT    put before the names of the files the match and the learning\n"
                 "                   agent write or remove (default GUI, in the current directory)\n"
                 "  --csv            one comma-separated line per match and a total line\n"
                 "  --help           this text\n");
}

[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "simulate: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'simulate --help'.\n");
    std::exit(2);
}

int ParseKind(const std::string& text)
{
    for (int k = 0; k < KIND_COUNT; ++k)
        if (text == KIND_NAMES[k])
            return k;
    std::string known;
    for (int k = 0; k < KIND_COUNT; ++k)
        known += std::string(k ? ", " : "") + KIND_NAMES[k];
    Fail("unknown agent kind '" + text + "' (expected one of " + known + ")");
}

unsigned long ParseNumber(const std::string& option, const std::string& text, unsigned long lo, unsigned long hi)
{
    char* end = nullptr;
    errno = 0;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || value < lo || value > hi)
        Fail("bad value '" + text + "' for " + option + " (expected a whole number from " + std::to_string(lo) +
             " to " + std::to_string(hi) + ")");
    return value;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            PrintUsage(stdout);
            std::exit(0);
        }
        if (arg == "--csv")
        {
            options.m_bCsv = true;
            continue;
        }
        if (arg != "--side1" && arg != "--side2" && arg != "--seed" && arg != "--matches" && arg != "--script" &&
            arg != "--prefix")
            Fail("unknown option '" + arg + "'");
        if (i + 1 >= argc)
            Fail("option " + arg + " needs a value");
        std::string value = argv[++i];
        if (arg == "--side1")
            options.m_iKind[0] = ParseKind(value);
        else if (arg == "--side2")
            options.m_iKind[1] = ParseKind(value);
        else if (arg == "--seed")
            options.m_uSeed = static_cast<unsigned int>(ParseNumber(arg, value, 0, 4294967295ul));
        else if (arg == "--matches")
            options.m_lMatches = static_cast<long>(ParseNumber(arg, value, 1, 1000000));
        else if (arg == "--script")
            options.m_bScripted[ParseNumber(arg, value, 1, 2) - 1] = true;
        else
            options.m_strPrefix = value;
    }
    for (int side = 0; side < 2; ++side)
        if (options.m_bScripted[side] && options.m_iKind[side] != NO_AI)
            Fail("--script " + std::to_string(side + 1) + " needs side " + std::to_string(side + 1) +
                 " to be NO_AI, not " + KIND_NAMES[options.m_iKind[side]]);
    return options;
}

// Runs at the ball with the kick button held: reads only the world, so it replays.
void SteerByScript(const PhysicsManager& world, int activeBall, int side, ControllerState* c)
{
    const Vec3& ball = world.m_pSpheres[activeBall].m_vPos;
    const Vec3& self = world.m_pSpheres[side].m_vPos;
    Vec3 d = Vec3Normalize({ball.x - self.x, 0.0f, ball.z - self.z});
    c->m_fStickX = d.x;
    c->m_fStickZ = d.z;
    c->m_iKickButton = 255;
}

Result PlayMatch(const Options& options, PhysicsManager* pWorld, unsigned int seed)
{
    ControllerState controllers[MAX_SIDES];
    MatchSettings settings;
    for (int i = 0; i < MAX_SIDES; ++i)
        settings.m_pControllers[i] = &controllers[i];
    g_pMatchSettings = &settings;
    for (int side = 0; side < 2; ++side)
        g_AgentKind[side] = options.m_iKind[side];

    CrtSrand(seed);
    auto start = std::chrono::steady_clock::now();
    Result result;
    {
        FootballMatch match(pWorld, nullptr, options.m_strPrefix.c_str());
        match.Start();
        // A script reads the world before every step, so it gets one step per frame;
        // otherwise a frame runs many steps and the drawing matrices are built once.
        const bool scripted = options.m_bScripted[0] || options.m_bScripted[1];
        const int stepsPerFrame = scripted ? 1 : HEADLESS_FRAME_STEPS;
        while (!match.m_bOver)
        {
            for (int side = 0; side < 2; ++side)
                if (options.m_bScripted[side])
                    SteerByScript(*pWorld, match.m_iActiveBall, side, &controllers[side]);
            result.m_llStepsRun += match.AdvanceSteps(stepsPerFrame);
        }
        result.m_llSteps = match.m_llStep;
        for (int side = 0; side < 2; ++side)
        {
            result.m_iScore[side] = pWorld->m_pSpheres[side].m_iScore;
            result.m_iOwnGoals[side] = pWorld->m_pSpheres[side].m_iOwnGoals;
        }
    }  // the match and its agents go here: a learning agent writes its table
    result.m_dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_pMatchSettings = nullptr;
    return result;
}

long long StepsPerSecond(long long steps, double seconds)
{
    return seconds > 0.0 ? static_cast<long long>(static_cast<double>(steps) / seconds) : 0;
}

void PrintResult(const Options& options, const char* label, unsigned int seed, const Result& r)
{
    const char* k1 = KIND_NAMES[options.m_iKind[0]];
    const char* k2 = KIND_NAMES[options.m_iKind[1]];
    if (options.m_bCsv)
        std::printf("%s,%u,%s,%s,%d,%d,%d,%d,%lld,%lld\n", label, seed, k1, k2, r.m_iScore[0], r.m_iScore[1],
                    r.m_iOwnGoals[0], r.m_iOwnGoals[1], r.m_llSteps, StepsPerSecond(r.m_llStepsRun, r.m_dSeconds));
    else
        std::printf("%-6s seed %-10u %s vs %s  score %d:%d  own goals %d:%d  steps %lld  %lld steps/s\n", label,
                    seed, k1, k2, r.m_iScore[0], r.m_iScore[1], r.m_iOwnGoals[0], r.m_iOwnGoals[1], r.m_llSteps,
                    StepsPerSecond(r.m_llStepsRun, r.m_dSeconds));
}
} // namespace

int main(int argc, char** argv)
{
    bool csv = false;
    for (int i = 1; i < argc; ++i)
        csv = csv || std::strcmp(argv[i], "--csv") == 0;
    ReleaseEarlyOutput(csv);
    Options options = ParseOptions(argc, argv);
    try
    {
        auto world = std::make_unique<PhysicsManager>();
        if (options.m_bCsv)
            std::printf("match,seed,side1,side2,score1,score2,owngoals1,owngoals2,steps,steps_per_second\n");
        Result total;
        for (long k = 0; k < options.m_lMatches; ++k)
        {
            unsigned int seed = options.m_uSeed + static_cast<unsigned int>(k);
            Result r = PlayMatch(options, world.get(), seed);
            PrintResult(options, std::to_string(k + 1).c_str(), seed, r);
            for (int side = 0; side < 2; ++side)
            {
                total.m_iScore[side] += r.m_iScore[side];
                total.m_iOwnGoals[side] += r.m_iOwnGoals[side];
            }
            total.m_llSteps += r.m_llSteps;
            total.m_llStepsRun += r.m_llStepsRun;
            total.m_dSeconds += r.m_dSeconds;
        }
        PrintResult(options, "total", options.m_uSeed, total);
    }
    catch (const std::exception& e)
    {
        // Assertions throw in tools: the message names the check, the file and the line.
        std::fprintf(stderr, "simulate: %s\n", e.what());
        return 1;
    }
    // The learning agent has said which of its tables it could not write.
    if (g_iTableWriteFailures > 0)
    {
        std::fprintf(stderr, "simulate: %d of the learners' tables could not be written\n", g_iTableWriteFailures);
        return 1;
    }
    return 0;
}

// A program with nothing to do: the learning data's global objects are built before
// main runs, and the metadata lines they echo while being built are what its test reads.
#include "agents/DravikNeuralNet.h"

int main()
{
    return g_Kind7Net.m_iKind == 7 ? 0 : 1;
}

// The name of the match's learning log file; each match start removes the file.
#pragma once

#include <string>

struct StepLog
{
    std::string m_szFileName;
};

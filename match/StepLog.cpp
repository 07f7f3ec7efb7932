#include "match/StepLog.h"

#include <fstream>
#include <locale>

void StepLog::Append(int64_t steps, const char* text) const
{
    std::ofstream out(m_szFileName, std::ios::out | std::ios::app);
    out.imbue(std::locale::classic());
    // Whole seconds first (integer division), then minutes as a double.
    out << (double)(steps / 100) / 60.0 << " " << (text != nullptr ? text : "") << "\n";
    out.flush();
}

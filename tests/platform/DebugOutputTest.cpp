// The debugger-line writer: stderr by default, replaceable, restorable.
#include "platform/crt/DebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Kept;
void Keep(const char* line) { g_Kept.push_back(line); }
}

TEST(CrtDebugOutput, GoesToStderrUntilAWriterIsInstalledAndBackAfterwards)
{
    testing::internal::CaptureStderr();
    CrtOutputDebugString("Shader");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Shader\n");

    g_Kept.clear();
    DebugOutputWriter stderrWriter = CrtSetDebugOutputWriter(Keep);
    testing::internal::CaptureStderr();
    CrtOutputDebugString("CreateSphere CreateVertexBuffer m_pSphereVB");
    CrtOutputDebugString(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_Kept, (std::vector<std::string>{"CreateSphere CreateVertexBuffer m_pSphereVB", ""}));

    // Installing hands back the writer in place, so a caller can put it back.
    EXPECT_EQ(CrtSetDebugOutputWriter(nullptr), Keep);
    testing::internal::CaptureStderr();
    CrtOutputDebugString("again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "again\n");
    EXPECT_EQ(CrtSetDebugOutputWriter(stderrWriter), stderrWriter);
}

// Draw parameters of one indexed triangle-strip mesh, passed to DrawIndexedPrimitive.
#pragma once

struct MeshDrawRecord
{
    int m_iStartIndex;
    int m_iPrimitiveCount;
    int m_iMinVertex;
    int m_iVertexCount;
};

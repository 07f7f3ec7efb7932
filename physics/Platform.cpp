/*
 * Turns the two corners into six inward-facing planes: a floor at y = -2 gives (0, 1, 0, 2), which
 * is 3 at height 1.
 */
#include "physics/Platform.h"

void Platform::UpdateLocalPlanes()
{
    m_LocalPlanes[FACE_FLOOR] = {0.0f, 1.0f, 0.0f, -m_vMin.y};
    m_LocalPlanes[FACE_CEILING] = {0.0f, -1.0f, 0.0f, m_vMax.y};
    m_LocalPlanes[FACE_X_MIN] = {1.0f, 0.0f, 0.0f, -m_vMin.x};
    m_LocalPlanes[FACE_X_MAX] = {-1.0f, 0.0f, 0.0f, m_vMax.x};
    m_LocalPlanes[FACE_Z_MIN] = {0.0f, 0.0f, 1.0f, -m_vMin.z};
    m_LocalPlanes[FACE_Z_MAX] = {0.0f, 0.0f, -1.0f, m_vMax.z};
    for (int k = 0; k < PLATFORM_FACES; ++k)
        m_WorldPlanes[k] = m_LocalPlanes[k];
}

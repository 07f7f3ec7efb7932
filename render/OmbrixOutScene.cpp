// The scene passes: backdrop, pitch, goals, posts, spheres, shadows and trails.
#include "render/OmbrixOut.h"

uint8_t g_bSphereSpecular = 1;
uint8_t g_bSphereShadows = 1;
Vec4 g_vPostEyePoint = {0.0f, 0.0f, 0.0f, 0.0f};
const GfxColorValue g_TrailColors[5] = {
    {0.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};

void OmbrixOut::DrawScene() {}
void OmbrixOut::DrawBackdrop() {}
void OmbrixOut::DrawPitch() {}
void OmbrixOut::DrawPlatform(const float*, int) {}
void OmbrixOut::DrawPlatformSides() {}
void OmbrixOut::DrawBoxes() {}
void OmbrixOut::DrawCornerPosts() {}
void OmbrixOut::DrawNets() {}
void OmbrixOut::DrawSpheres() {}
void OmbrixOut::DrawSphere(int) {}
void OmbrixOut::DrawSphereShadows() {}
void OmbrixOut::DrawTrails() {}
void OmbrixOut::DrawCylindersShadowed() {}

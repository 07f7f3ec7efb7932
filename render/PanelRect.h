// One screen panel of the 640 x 480 layout: where its image lies in the texture and
// where and how large it goes on the screen.
#pragma once

struct PanelRect
{
    float m_fTexLeft, m_fTexTop, m_fTexWidth, m_fTexHeight;  // texels
    float m_fScreenLeft, m_fScreenTop;                       // layout units
    float m_fScaleX, m_fScaleY;
    float m_fTextureWidth, m_fTextureHeight;                 // texels
};

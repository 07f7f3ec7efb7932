// A colour that can fade linearly; the player colours and the corner posts' fades.
#pragma once

struct ColorFade
{
    float m_fColour[4] = {};  // r, g, b, a
    float m_fRate[4] = {};    // change per unit of the timer
    float m_fTimer = -1.0f;   // fade left; -1 when idle

    // Sets the colour and stops any fade; the rates stay.
    void Set(float r, float g, float b, float a);
    // One fade step of 0.01 while the timer runs; nothing clamps the colour.
    void Step();
};

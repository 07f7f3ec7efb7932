// The heads-up display's frame-rate counters outlive every game object and match; tests
// put them back to their start so each case begins as the program does.
#pragma once

// Frame counter, time of the last update and last rate back to 0.
void ResetHudFrameRate();

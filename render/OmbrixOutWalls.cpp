// The arena walls and goal-mouth flashes, drawn back to front as additive glows.
#include "render/OmbrixOut.h"

int g_WallOrder[4] = {2, 3, 4, 5};

void OmbrixOut::DrawWalls() {}

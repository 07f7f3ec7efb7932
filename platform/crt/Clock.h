// Milliseconds since the machine booted, the seed of every match. Boot time rather than
// process time, so two matches started in quick succession still get distant seeds.
#pragma once

unsigned int CrtTickCount();

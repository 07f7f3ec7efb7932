// The real input system for the game: SDL's keyboard and controllers, with the given
// configuration window.
#pragma once

#include "app/input/InputMapper.h"

InputSystemFactory MakePlatformInputFactory(InputConfigurationUi* ui);

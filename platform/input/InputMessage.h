// The window's messages as input events: keys, controllers and the focus.
#pragma once

#include "platform/input/InputEvent.h"
#include "platform/window/GameWindow.h"

// False when the message carries no input.
bool InputEventFromMessage(const WindowMessage& message, InputEvent* event);

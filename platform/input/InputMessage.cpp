// Window messages to input events.
#include "platform/input/InputMessage.h"

// Copies the message's common fields first and then lets the type decide which to replace;
// controller messages need only their event type. On false the event's type stays
// INPUT_EVENT_NONE, though the other fields have been filled.
bool InputEventFromMessage(const WindowMessage& message, InputEvent* event)
{
    *event = InputEvent{};
    event->m_iDevice = message.m_iDevice;
    event->m_iControl = message.m_iControl;
    event->m_iValue = message.m_iValue;
    event->m_bRawJoystick = message.m_bRawJoystick;
    switch (message.m_Type)
    {
    case WINDOW_MSG_KEYDOWN:
    case WINDOW_MSG_KEYUP:
        event->m_Type = INPUT_EVENT_KEY;
        // Keys belong to no controller, so whatever device number the message carried is cleared.
        event->m_iDevice = 0;
        event->m_iControl = message.m_iKey;
        // The direction comes from the message type, not from its value field.
        event->m_iValue = message.m_Type == WINDOW_MSG_KEYDOWN ? 1 : 0;
        event->m_bRepeat = message.m_bRepeat;
        return true;
    case WINDOW_MSG_CONTROLLER_AXIS: event->m_Type = INPUT_EVENT_AXIS; return true;
    case WINDOW_MSG_CONTROLLER_BUTTON: event->m_Type = INPUT_EVENT_BUTTON; return true;
    case WINDOW_MSG_CONTROLLER_ADDED: event->m_Type = INPUT_EVENT_DEVICE_ADDED; return true;
    case WINDOW_MSG_CONTROLLER_REMOVED: event->m_Type = INPUT_EVENT_DEVICE_REMOVED; return true;
    case WINDOW_MSG_ACTIVATE:
    case WINDOW_MSG_DEACTIVATE:
        event->m_Type = INPUT_EVENT_FOCUS;
        // Both activation messages become one event type, told apart by the value: 1 for gained
        // and 0 for lost.
        event->m_iValue = message.m_Type == WINDOW_MSG_ACTIVATE ? 1 : 0;
        return true;
    default:
        return false;
    }
}

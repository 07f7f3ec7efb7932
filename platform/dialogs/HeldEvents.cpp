// Sorting of the events a modal window's loop does not use: kept once or dropped.
#include "platform/dialogs/HeldEvents.h"

#include <algorithm>

// The window id sits in a different member of the SDL_Event union for each type, so the type picks
// the member. SDL gives no window the id 0. Types not listed, user events among them, answer 0
// even if they have an id field.
Uint32 HeldEvents::WindowOf(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

// Only a quit request answers true; false does not tell whether the event was kept or dropped.
bool HeldEvents::Hold(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_QUIT:
        // A second quit request still answers true but is not stored again, so Release puts one
        // back however often it was asked.
        if (!m_bQuit)
            m_vKept.push_back(event);
        m_bQuit = true;
        return true;
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        // SDL reports one resize by the user as both SIZE_CHANGED and RESIZED. They are kept
        // apart, the last of each for each window, so neither pushes out the other.
        case SDL_WINDOWEVENT_SIZE_CHANGED: KeepLast(event, {SDL_WINDOWEVENT_SIZE_CHANGED}); break;
        case SDL_WINDOWEVENT_RESIZED: KeepLast(event, {SDL_WINDOWEVENT_RESIZED}); break;
        // Gained and lost replace each other: lost, gained, lost leaves only the last lost.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            KeepLast(event, {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST});
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            KeepLast(event, {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED, SDL_WINDOWEVENT_RESTORED});
            break;
        default: break;  // a close click on a window below included: it goes on
        }
        return false;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
        // A device plugged in or out once is one event, not one a frame.
        m_vKept.push_back(event);
        return false;
    // These are named so that they do not reach the default case: WindowOf answers 0 for them, and
    // a stick in motion would be kept event by event.
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYBATTERYUPDATED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
    case SDL_SENSORUPDATE:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_DOLLARGESTURE:
    case SDL_DOLLARRECORD:
    case SDL_MULTIGESTURE:
        return false;
    default:
        // The input of the windows below goes nowhere; what belongs to no window (a user
        // event, a keymap change) keeps its place.
        if (WindowOf(event) == 0)
            m_vKept.push_back(event);
        return false;
    }
}

void HeldEvents::KeepLast(const SDL_Event& event, std::initializer_list<Uint8> kinds)
{
    // The type is tested first, because the window member of the union means something only in a
    // window event.
    auto same = [&](const SDL_Event& kept) {
        return kept.type == SDL_WINDOWEVENT && kept.window.windowID == event.window.windowID &&
               std::find(kinds.begin(), kinds.end(), kept.window.event) != kinds.end();
    };
    // The old event is erased and the new one goes to the end, so the kept events stay in the
    // order of their latest arrival. Size 800, focus lost, size 640 becomes focus lost, size 640.
    m_vKept.erase(std::remove_if(m_vKept.begin(), m_vKept.end(), same), m_vKept.end());
    m_vKept.push_back(event);
}

void HeldEvents::Release()
{
    // Pumped first, so that what the system already has waiting is read below and lands behind the
    // kept events.
    SDL_PumpEvents();
    std::vector<SDL_Event> events = std::move(m_vKept);
    // A moved-from vector has no promised content; clearing it leaves the object empty and ready
    // to hold again.
    m_vKept.clear();
    m_bQuit = false;
    std::vector<SDL_Event> batch(256);
    // SDL adds only at the end of its queue, so the queue is emptied and refilled to get the kept
    // events in front. With 300 waiting, the reads bring 256, then 44, then none; an error, below
    // 0, ends the loop too.
    for (;;)
    {
        int count = SDL_PeepEvents(batch.data(), static_cast<int>(batch.size()), SDL_GETEVENT, SDL_FIRSTEVENT,
                                   SDL_LASTEVENT);
        if (count <= 0)
            break;
        events.insert(events.end(), batch.begin(), batch.begin() + count);
    }
    if (!events.empty())
        SDL_PeepEvents(events.data(), static_cast<int>(events.size()), SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

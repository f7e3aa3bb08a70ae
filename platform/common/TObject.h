#pragma once

// What the window's handlers see of the layer under them, on every system:
// the common base of the application's objects, and the type of an event.

#include <functional>

// The base of every control and window of the layer, so that any of them can
// be handed to a handler as the object that sent the event.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event property of a control (OnClick, OnDblClick, OnCreate): the handler
// bound to it, called with the control that sent the event. Empty while no
// handler is bound; the event then does nothing.
using TNotifyEvent = std::function<void(TObject* Sender)>;

#pragma once

// Where an event of a control enters the program, on every layer: an
// exception that leaves a handler goes to the application's error display
// and the program goes on, as none may cross the toolkit's or the system's
// callbacks. `Application` is the layer's application object, the base of
// this class, with its instance() and ShowException().

#include "TObject.h"

#include <exception>
#include <utility>

template <typename Application> class GuardedHandlers {
public:
    // Runs a handler; an exception that leaves it goes to the error display.
    template <typename Handler> static void Guarded(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
        } catch (const std::exception& error) {
            Application::instance()->ShowException(error);
        }
    }

    // Calls the handler bound to an event, if any, guarded as above.
    static void Dispatch(const TNotifyEvent& event, TObject* Sender) {
        if (event)
            Guarded([&] { event(Sender); });
    }
};

/*
 * Owns a window's controls until the window is destroyed, and runs its creation handler through
 * the layer's dispatch, so an error leaving OnCreate reaches the error display.
 */
#pragma once

#include "FakeLayer.h"
#include "TObject.h"

#include <memory>
#include <vector>

class TForm : public TObject {
public:
    TNotifyEvent OnCreate;

    // Makes a control that the window owns, as loading its description does.
    template <typename Control> Control* Own() {
        auto control = std::make_unique<Control>();
        // Taken before the move, which leaves `control` null.
        Control* made = control.get();
        components_.push_back(std::move(control));
        return made;
    }

    bool loaded() const { return loaded_; }

protected:
    void Loaded() { loaded_ = true; }
    void DoCreate() { fakelayer::dispatch(OnCreate, this); }

private:
    std::vector<std::unique_ptr<TObject>> components_;
    bool loaded_ = false;
};

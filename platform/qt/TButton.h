#pragma once

#include "TApplication.h"
#include "TObject.h"

#include <QPushButton>

// A push button; OnClick runs on each click.
class TButton : public QPushButton, public TObject {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr)
        : QPushButton(parent) {
        connect(this, &QPushButton::clicked, this,
                [this] { TApplication::Dispatch(OnClick, this); });
    }

    TNotifyEvent OnClick;
};

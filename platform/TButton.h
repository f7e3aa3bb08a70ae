#pragma once

#include <QPushButton>

// A push button; its click is the event a handler is bound to.
class TButton : public QPushButton {
    Q_OBJECT

public:
    explicit TButton(QWidget* parent = nullptr)
        : QPushButton(parent) {}
};

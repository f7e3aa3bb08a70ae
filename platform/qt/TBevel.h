#pragma once

#include "TObject.h"

#include <QFrame>

// A lowered box that frames a group of controls.
class TBevel : public QFrame, public TObject {
    Q_OBJECT

public:
    explicit TBevel(QWidget* parent = nullptr)
        : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setLineWidth(1);
    }
};

#pragma once

#include "TApplication.h"
#include "TObject.h"

#include <QObject>
#include <QWidget>

// A control that names other controls of its window in the window
// description (a file list, a folder list) and is linked to them once all
// controls of the window exist.
class TLinkedControl {
public:
    virtual void resolveLinks(QWidget& owner) = 0;
    // Once every linked control of the window has its links: what a control
    // starts now sees the others as the description sets them (the file
    // list's mask, which the filter box sets).
    virtual void linksResolved() {}

protected:
    ~TLinkedControl() = default;
};

// The base of the program's windows. The window description sets the frame
// and the place on screen; the derived window loads its controls, calls
// Loaded(), binds its handlers to the controls' events and then calls
// DoCreate().
class TForm : public QWidget, public TObject {
    Q_OBJECT

public:
    enum TFormBorderStyle { bsSizeable, bsSingle };
    enum TPosition { poDesigned, poScreenCenter };
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4 };

    explicit TForm(QWidget* parent = nullptr);

    void setBorderStyle(TFormBorderStyle style) { borderStyle_ = style; }
    void setBorderIcons(int icons) { borderIcons_ = icons; }
    void setPosition(TPosition position) { position_ = position; }

    // The creation handler, run by DoCreate().
    TNotifyEvent OnCreate;

protected:
    // After the window description is loaded: fixes the frame, gives the
    // program the first window's icon, links the controls that name each
    // other and makes the names of combo boxes heard.
    void Loaded();

    // Runs OnCreate as the window's creation does: an error in it is shown,
    // and the window is still created.
    void DoCreate() { TApplication::Dispatch(OnCreate, this); }

    void showEvent(QShowEvent* event) override;

private:
    // Gives each combo box that the description names a hidden label with
    // that name, the only name a screen reader hears for it on Linux.
    void nameComboBoxesByLabels();
    void fitTextsToTheirRooms();

    TFormBorderStyle borderStyle_ = bsSizeable;
    int borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = poDesigned;
    bool placed_ = false;
};

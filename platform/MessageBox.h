#pragma once

#include <QString>

// The message box routine: a modal box captioned with the application title,
// showing `text` with no icon and one "OK" button, centred on the screen. It
// returns when the user presses "OK" or closes the box.
void ShowMessage(const QString& text);

#pragma once

#include <string>

// Recorded, never shown.
void ShowMessage(const std::string& text);

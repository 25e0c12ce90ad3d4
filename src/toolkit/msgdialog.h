// Modal message dialogs of the layer (not the system's message box): a
// message word-wrapped at half the screen width in the system's message-box
// font, an icon by kind, and one "OK" button that Enter, Escape and the close
// box all answer. Centred on the screen, modal for the whole program, silent.
// Once the application has been told to terminate, a dialog closes at once.
#pragma once

#include <string>

enum class TMsgDlgType {
  mtWarning,  // caption "Warning", exclamation icon
  mtError,    // caption "Error", error icon
  mtCustom,   // the application title as caption, no icon
};

void MessageDlg(const std::string& message, TMsgDlgType type);

// The plain message dialog.
void ShowMessage(const std::string& message);

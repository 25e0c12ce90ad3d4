// Modal message dialogs of the layer (not the system's message box): a
// message word-wrapped at half the screen width in the system's message-box
// font, an icon by kind, and one "OK" button that Enter, Escape and the close
// box all answer (or, for a question, two buttons). Centred on the screen,
// modal for the whole program, silent. Ctrl+C puts the caption and the whole
// message on the clipboard. Once the application has been told to terminate,
// a dialog closes at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class TMsgDlgType {
  mtWarning,       // caption "Warning", exclamation icon
  mtError,         // caption "Error", error icon
  mtInformation,   // caption "Information", information icon
  mtConfirmation,  // caption "Confirm", question icon
  mtCustom,        // the application title as caption, no icon
};

// A message that may be a long list: its text, then entries, each after an
// empty line. A dialog never grows past the screen's work area: it shows as
// many whole entries as fit, followed by the line `more` gives for the number
// of entries left out.
struct TMessage {
  std::string text;
  std::vector<std::string> entries;
  std::function<std::string(size_t left)> more;
  std::string closing;  // after the entries and the line for the rest, if not empty

  // The message with the first `shown` entries, the line for the rest when
  // there are any, and the closing line.
  std::string Shown(size_t shown) const;
  std::string Full() const { return Shown(entries.size()); }
};

void MessageDlg(const TMessage& message, TMsgDlgType type);
void MessageDlg(const std::string& message, TMsgDlgType type);

// A question in a dialog of the same kind, with two buttons that say what
// they do: `yes` is the default (Enter), `no` the cancel button (Escape and
// the close box answer so too). True for `yes`; false once the application
// has been told to terminate.
bool AskDlg(const TMessage& message, TMsgDlgType type, const std::string& yes,
            const std::string& no);

// The plain message dialog.
void ShowMessage(const std::string& message);
void ShowMessage(const TMessage& message);

// What Ctrl+C puts on the clipboard, laid out as the system's message box
// does it, with CR LF line ends; `buttons` as the dialog names them.
std::string MessageClipText(const std::string& caption, const std::string& message,
                            const std::string& buttons = "OK");

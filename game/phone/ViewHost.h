// The calls the engine's view makes to its host, through the host call facility (host/Host.h): static
// methods of the view's Java class. A host without the method makes the call a no-op, as with every bridge
// call; showMessage then says so and the caller falls back.
//
//   finish          "()V"                                      the game ended itself: close the activity
//   showKeyboard    "()V"                                      an edit box took the focus
//   hideKeyboard    "()V"                                      no edit box has it any more
//   showMessageBox  "(Ljava/lang/String;Ljava/lang/String;)V"  an alert with a title and a text
//   startFailed     "(Ljava/lang/String;)V"                    the core could not start, and why
#pragma once

#include <string>

namespace phone {

// The Java class of the engine's view.
extern const char* const kViewClass;

void finish();
void showKeyboard();
void hideKeyboard();
// True when the host has the method (and showed the alert).
bool showMessage(const std::string& title, const std::string& text);
void startFailed(const std::string& reason);

}  // namespace phone

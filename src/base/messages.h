#pragma once
// Every message box of the program goes through this interface: the desktop program shows it,
// the command line prints it, tests record and answer it.

#include <string>

namespace bidmoor {

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };
enum class MessageIcon { None, Information, Warning, Error };

struct Message {
    std::string text;  // bytes as received or as fixed by the program
    std::string title; // empty: the application's title
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    bool systemModal = true;
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual MessageAnswer Show(const Message& message) = 0;
};

} // namespace bidmoor

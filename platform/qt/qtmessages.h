// Message boxes on QMessageBox for the programs.
#pragma once

#include "platform/base/messages.h"

class QtMessageBoxes : public MessageHandler {
public:
    int Show(const MessageRequest& request) override;
};

// Installs one for the life of the process.
void InstallQtMessageHandler();

#pragma once
// Windows that receive change commands register here; the data service offers
// every queued command to each of them in registration order.
#include "KvClasses.h"

#include <QList>

class TCmdReceiver {
public:
    TCmdReceiver();
    virtual ~TCmdReceiver();
    TCmdReceiver(const TCmdReceiver &) = delete;
    TCmdReceiver &operator=(const TCmdReceiver &) = delete;

    // Applies a change command to the window. May throw; the data service logs it
    // and goes on with the next window.
    virtual void ExecuteCmd(const TCommandInfo &cmd) = 0;

    static QList<TCmdReceiver *> receivers();
};

#include "CmdReceiver.h"

namespace {
QList<TCmdReceiver *> &registry()
{
    static QList<TCmdReceiver *> list;
    return list;
}
} // namespace

TCmdReceiver::TCmdReceiver()
{
    registry().append(this);
}

TCmdReceiver::~TCmdReceiver()
{
    registry().removeOne(this);
}

QList<TCmdReceiver *> TCmdReceiver::receivers()
{
    return registry();
}

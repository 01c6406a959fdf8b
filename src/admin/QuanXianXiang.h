#pragma once
// The permission boxes of the operator's permission editor and the 44-character
// permission text they stand for. No widgets: the editor lays out what this table
// says, and tests check the text without a window.
#include "QuanXian.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <span>

struct TQuanXianXiang {
    const char *group;     // group box caption
    const char *caption;   // check box caption
    Qx position;
    bool red = false;      // dangerous: shown in red
};

// Every box in display order, grouped by the group captions in QuanXianZuMinCen order.
std::span<const TQuanXianXiang> QuanXianXiangBiao();
QStringList QuanXianZuMinCen();

// The stored text padded with "0" to 44 characters.
QString QuanXianBuQi(const QString &qx);
// The text to store for the ticked positions: "0" everywhere, then "1" at each ticked
// position that has a box. Positions without a box (start and end markers, the
// forum) are always written "0", whatever is passed.
QString QuanXianWenBen(const QSet<Qx> &ticked);

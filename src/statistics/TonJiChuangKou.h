#pragma once
// The main menu's entries of the two statements ("送货对账") and the eleven views
// ("明细统计", "整体统计"); registered by the program before the main window is built.
#include <QString>

// The factory key of a view's menu entry: "明细统计/日报表".
QString TonJiCaiDanJian(const QString &menu, const QString &item);
void RegisterTonJiMenu();

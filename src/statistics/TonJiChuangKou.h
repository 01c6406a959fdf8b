#pragma once
// The main menu's entries of the two statements ("送货对账") and the eleven views
// ("明细统计", "整体统计"), each registered from its row under the row's menu id;
// registered by the program before the main window is built.
void RegisterTonJiMenu();

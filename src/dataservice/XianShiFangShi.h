#pragma once
// The modes of a window that shows one record or one document: view, add, add from a
// copy of the current record, change. One list for the basic-data forms and the
// document entry windows, so that an opener and the window it opens cannot disagree
// on what a number meant.
enum class XianShiFangShi { ChaKan = 1, TianJia = 2, FuZhiTianJia = 3, XiuGai = 4 };

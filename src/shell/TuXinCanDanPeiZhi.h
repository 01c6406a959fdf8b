#pragma once
// What the graphic menu shows, as a table: its five sections, the big buttons of
// each section's flow chart with their place in the chart and what they open, the
// arrows between them, and the plain buttons of the business page's side panel.
// No widgets: the window lays out what these rows say.
#include "CaiDanXiang.h"
#include "QuanXian.h"

#include <QPoint>
#include <QString>
#include <span>

enum class TxTuBiao { Gear, People, Numbers, Sliders, Customer, Product, Employee, Note, List, Statement, Day, Month,
                      Year };

struct TTuXinAnNiu {
    enum Kind {
        MenuItem,    // the main menu's window, opened as the main menu opens it
        NewNote,     // a new document in its entry window (dialog or tab as the user chose)
        NewRecord,   // a new basic-data record in its edit form
    };
    int page;              // section, 0..4
    const char *caption;
    Kind kind;
    CaiDanXiang window;               // MenuItem: the main menu's item; New...: the registered window
    Qx permission = Qx::WuXu;         // New...: what the operator needs
    TxTuBiao tuBiao;
    QPoint cell;                   // column and row in the chart; (-1, -1): side panel
    const char *group = nullptr;   // side panel group box
};

struct TTuXinJianTou {
    int page;
    QPoint from;   // cells
    QPoint to;
};

// The section captions in order ("系统维护" ... "明细统计").
std::span<const char *const> TuXinFenQu();
std::span<const TTuXinAnNiu> TuXinAnNiu();
std::span<const TTuXinJianTou> TuXinJianTou();
// The page shown when the window is shown.
inline constexpr int kTuXinMoRenYe = 1;

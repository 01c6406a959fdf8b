#pragma once
// The three management windows: each is the base with its configuration row.
#include "JiBenZiLiaoGuanLiBase.h"

class TFrmWangLaiDanWeiGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
public:
    explicit TFrmWangLaiDanWeiGuanLi(QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(JbzlPeiZhi(JbzlLei::WangLaiDanWei), parent)
    {}
};

class TFrmYuanGonZiLiaoGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
public:
    explicit TFrmYuanGonZiLiaoGuanLi(QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(JbzlPeiZhi(JbzlLei::YuanGon), parent)
    {}
};

class TFrmSangPinZiLiaoGuanLi : public TFrmJiBenZiLiaoGuanLiBase {
public:
    explicit TFrmSangPinZiLiaoGuanLi(QWidget *parent = nullptr)
        : TFrmJiBenZiLiaoGuanLiBase(JbzlPeiZhi(JbzlLei::SangPin), parent)
    {}
};

// Gives the main window's menu its three basic-data entries (the shell cannot see
// this library, so the program registers them before the main window is built).
void RegisterJiBenZiLiaoMenu();

#pragma once
// The delivery note statement: one row per valid note.
#include "DanJuTonJiBase.h"

class TFrmSonHuoDanJuTonJi : public TFrmDanJuTonJiBase {
public:
    explicit TFrmSonHuoDanJuTonJi(QWidget *parent = nullptr)
        : TFrmDanJuTonJiBase(DuiZangPeiZhi("TFrmSonHuoDanJuTonJi"), parent)
    {}
};

#pragma once
// The delivery detail statement: one row per line of a valid note.
#include "DanJuTonJiBase.h"

class TFrmSonHuoMinXiTonJi : public TFrmDanJuTonJiBase {
public:
    explicit TFrmSonHuoMinXiTonJi(QWidget *parent = nullptr)
        : TFrmDanJuTonJiBase(DuiZangPeiZhi("TFrmSonHuoMinXiTonJi"), parent)
    {}
};

#pragma once
// The delivery note's print window: header set SonHuoDanZbzdSet, line set
// SonHuoDanCbzdSet, with lines.
#include "DanJuDaYinBase.h"

class TFrmSonHuoDanDaYin final : public TFrmDanJuDaYinBase {
    Q_OBJECT
public:
    explicit TFrmSonHuoDanDaYin(QWidget *parent = nullptr);

protected:
    void FuChuZhi() override;
};

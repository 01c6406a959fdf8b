#include "AppState.h"

TZtInfo ZtInfo;
TXtszInfo XtszInfo = DefaultXtszInfo();
TUser CurrentUser;
bool CloseConfirm = false;

TXtszInfo DefaultXtszInfo()
{
    TXtszInfo x;
    x.GonSiMin = QStringLiteral("栖桐软件工作室");
    x.GonSiDiZhi = QStringLiteral("浙江省杭州市西湖区栖桐路8号");
    x.LianXiRen = QStringLiteral("客服部");
    x.DianHua = QStringLiteral("0571-88886666");
    x.CuanZen = QStringLiteral("0571-88886667");
    x.YouBian = QStringLiteral("310000");
    x.WangZan = QStringLiteral("www.qitong-soft.example");
    x.YouJian = QStringLiteral("service@qitong-soft.example");
    return x;
}

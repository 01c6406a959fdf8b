#include "SuJuMuKuai.h"

#include "AppInfo.h"
#include "My_DlgBox.h"

#include <QMutexLocker>

TNetCon::TNetCon(const QSqlDatabase &source)
{
    SqlCon.cloneFrom(source);
}

TNetConClass::TNetConClass(const QSqlDatabase &sourceCon) : SourceCon(sourceCon) {}

TNetConClass::~TNetConClass()
{
    QMutexLocker lock(&fLock);
    NetCons.clear();   // each FbConnection closes its attachment
}

bool TNetConClass::GetCon(TNetCon *&netCon)
{
    QMutexLocker lock(&fLock);
    for (const auto &c : NetCons) {
        if (!c->OnUse) {
            c->OnUse = true;
            netCon = c.get();
            return true;
        }
    }
    auto fresh = std::make_unique<TNetCon>(SourceCon);
    if (!fresh->SqlCon.isOpen()) {
        LogError(fresh->SqlCon.errorText(), AppInfo.LogFile, CloneErrorNo);
        netCon = nullptr;
        return false;
    }
    fresh->OnUse = true;
    netCon = fresh.get();
    NetCons.push_back(std::move(fresh));
    return true;
}

int TNetConClass::Count() const
{
    QMutexLocker lock(&fLock);
    return int(NetCons.size());
}

#include "Clock.h"

namespace {
std::function<QDateTime()> &clockFn()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Now()
{
    auto &fn = clockFn();
    return fn ? fn() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock)
{
    clockFn() = std::move(clock);
}

#pragma once
// The one place the system reads the clock for keys, serial numbers, document
// numbers and audit times, so that tests can set the time.
#include <QDateTime>
#include <functional>

QDateTime Now();
// Installs a clock; an empty function restores the system clock.
void setClock(std::function<QDateTime()> clock);

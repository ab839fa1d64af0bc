#pragma once
// The window program's clock: the current date and time, fixed by tests.

#include <QDateTime>

QDateTime ClockNow();
QDate ClockToday();
// Makes ClockNow answer aMoment; an invalid date-time restores the system clock.
void SetClockForTesting(const QDateTime& aMoment);

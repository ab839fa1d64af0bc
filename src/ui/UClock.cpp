/*
 * Answers the current date and time from one overridable value, else the system clock.
 */
#include "ui/UClock.h"

namespace {
QDateTime gFixed;
}

QDateTime ClockNow() { return gFixed.isValid() ? gFixed : QDateTime::currentDateTime(); }

QDate ClockToday() { return ClockNow().date(); }

void SetClockForTesting(const QDateTime& aMoment) { gFixed = aMoment; }

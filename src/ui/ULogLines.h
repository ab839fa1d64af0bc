#pragma once
// The texts of log lines that carry a moment: every one of them writes it in the system's short
// date format followed by its time to the second, so that lines of different senders read alike
// side by side.

#include <QDateTime>
#include <QString>

// aMoment as the log lines write it.
QString LogMomentText(const QDateTime& aMoment);
// Now (the window program's clock) in that format.
QString LogMomentNow();

// "<now>: new selection for <area>, <crop>, dekad <dekad>".
QString SelectionLine(const QString& aNutsName, const QString& aStatCropName, int aDekad);
// The same line for codes, which name their region and crop from the settings manager's lists;
// a code that names nothing reads "Unknown" or "Unknown crop", as the selection panel has it.
QString SelectionLineFor(int aNutsCode, int aStatCropNo, int aDekad);

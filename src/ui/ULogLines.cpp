#include "ui/ULogLines.h"

#include <QLocale>

#include "framework/UEntities.h"
#include "framework/USettingsManager.h"
#include "ui/UClock.h"

namespace {

QString NutsNameOf(int aNutsCode) {
  if (const TIndexedCollection* areas = TSettingsManager::Instance().NutsAreaCollection())
    for (int i = 1; i <= areas->size(); ++i)
      if (const auto* area = areas->getItemAs<TIndexedNutsArea>(i); area && area->GetNutsCode() == aNutsCode)
        return QString::fromStdString(area->GetNutsName());
  return "Unknown";
}

QString StatCropNameOf(int aStatCropNo) {
  if (const TIndexedCollection* crops = TSettingsManager::Instance().StatCropCollection())
    for (int i = 1; i <= crops->size(); ++i)
      if (const auto* crop = crops->getItemAs<TStatCrop>(i); crop && crop->GetStatCropNo() == aStatCropNo)
        return QString::fromStdString(crop->GetStatCropName());
  return "Unknown crop";
}

// The system's time format to the second, without the time zone (the tokens "t" outside quotes).
QString TimeToTheSecond(const QLocale& aLocale) {
  const QString format = aLocale.timeFormat(QLocale::LongFormat);
  QString result;
  bool quoted = false;
  for (const QChar c : format) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 't') continue;
    result += c;
  }
  return result.simplified();
}

}  // namespace

// The short date and the time with its seconds, as the system writes a moment: lines of moments
// a second apart differ, so that the log drops only a line that really repeats the last one.
QString LogMomentText(const QDateTime& aMoment) {
  const QLocale system = QLocale::system();
  return system.toString(aMoment.date(), QLocale::ShortFormat) + ' ' +
         system.toString(aMoment.time(), TimeToTheSecond(system));
}

QString LogMomentNow() { return LogMomentText(ClockNow()); }

QString SelectionLine(const QString& aNutsName, const QString& aStatCropName, int aDekad) {
  return LogMomentNow() + ": new selection for " + aNutsName + ", " + aStatCropName + ", dekad " +
         QString::number(aDekad);
}

QString SelectionLineFor(int aNutsCode, int aStatCropNo, int aDekad) {
  return SelectionLine(NutsNameOf(aNutsCode), StatCropNameOf(aStatCropNo), aDekad);
}

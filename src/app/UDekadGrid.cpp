/*
 * Converts between dekads 1..36, months and the cells of a grid that can start in any month, and
 * derives a date's default dekad and the stages of a crop calendar. DekadOfCell and CellOfDekad
 * undo each other for the same start dekad.
 */
#include "app/UDekadGrid.h"

#include <stdexcept>

namespace dekadgrid {

int CalendarStartDekad(int aMonth) { return 3 * aMonth - 2; }

int ColumnOfMonth(int aMonth, int aStartMonth) {
  if (aStartMonth == 1) return aMonth;
  return ((aMonth - aStartMonth + 12) % 12) + 1;
}

int DekadOfCell(int aCol, int aRow, int aStartDekad) {
  const int g = 3 * aCol - 3 + aRow;
  if (aStartDekad == 1) return g;
  // With start dekad 28, cell 1,1 has g = 1 and gives 63 % 36 + 1 = 28.
  return (g + aStartDekad + 34) % 36 + 1;
}

TCell CellOfDekad(int aDekad, int aStartDekad) {
  if (aDekad < 1 || aDekad > 36) throw std::runtime_error("Dekad out of range!");
  int col = (aDekad % 3 != 0 ? 1 : 0) + aDekad / 3 - (aStartDekad - 1) / 3;
  // For dekad 3 and start dekad 28, 0 + 1 - 9 = -8 becomes column 4, in row 3.
  if (col <= 0) col += 12;
  const int row = aDekad % 3 == 0 ? 3 : aDekad % 3;
  return {col, row};
}

int DefaultDekad(const QDate& aDate) {
  const int m = aDate.month();
  const int day = aDate.day();
  if (day <= 10) return m == 1 ? 36 : 3 * (m - 1);
  if (day <= 20) return 3 * m - 2;
  return 3 * m - 1;
}

bool IsValidCalendar(int aSowing, int aFlowering, int aMaturity) {
  for (int d : {aSowing, aFlowering, aMaturity})
    if (d < 1 || d > 36) return false;
  return true;
}

TStages CropCalendarStages(int aSowing, int aFlowering, int aMaturity) {
  TStages stages;
  stages.fill('N');
  // Writes without a range check, so the three dekads must satisfy IsValidCalendar.
  auto mark = [&](int aFrom, int aTo, char aStage) {
    for (int d = aFrom; d <= aTo; ++d) stages[d] = aStage;
  };
  if (aSowing >= aFlowering) {
    mark(aSowing, 36, 'V');
    mark(1, aFlowering - 1, 'V');
  } else {
    mark(aSowing, aFlowering - 1, 'V');
  }
  if (aMaturity <= aFlowering) {
    mark(aFlowering, 36, 'R');
    mark(1, aMaturity, 'R');
  } else {
    mark(aFlowering, aMaturity, 'R');
  }
  return stages;
}

}  // namespace dekadgrid

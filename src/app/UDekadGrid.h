#pragma once
// The geometry of the selection panel's dekad grid, free of widgets: 12 month columns (1..12)
// by 3 dekad rows (1..3), the first column being the month in which the agricultural year starts
// (its first dekad 3m - 2 is the calendar-start dekad); the default dekad of a date; and the
// crop-calendar stages that shade the grid.

#include <QDate>
#include <array>

namespace dekadgrid {

// The first dekad (1, 4, ..., 34) of month aMonth (1..12).
int CalendarStartDekad(int aMonth);
// The column (1..12) of month aMonth when the grid starts with month aStartMonth.
int ColumnOfMonth(int aMonth, int aStartMonth);
// The dekad 1..36 of the cell at aCol, aRow.
int DekadOfCell(int aCol, int aRow, int aStartDekad);
struct TCell {
  int Col;
  int Row;
};
// The cell of dekad 1..36; "Dekad out of range!" otherwise.
TCell CellOfDekad(int aDekad, int aStartDekad);
// The last complete dekad before aDate: on days 1..10 the third dekad of the previous month, on
// days 11..20 the first of this month, later the second.
int DefaultDekad(const QDate& aDate);

// Stage of each dekad: 'N' none, 'V' vegetative, 'R' reproductive; index 1..36 (0 unused).
using TStages = std::array<char, 37>;
// V from sowing to the dekad before flowering (over the year end only when sowing is not before
// flowering), then R from flowering to maturity (over the year end when maturity is not after
// flowering); R overwrites V.
TStages CropCalendarStages(int aSowing, int aFlowering, int aMaturity);
// Whether the three dekads make a calendar that can be shown (each 1..36).
bool IsValidCalendar(int aSowing, int aFlowering, int aMaturity);

}  // namespace dekadgrid

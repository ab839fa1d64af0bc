// The dekad grid's geometry without widgets: cells and dekads for calendar starts in January and
// September, the default dekad of a date, and the crop-calendar stages.
#include <gtest/gtest.h>

#include <string>

#include "app/UDekadGrid.h"

namespace {

using namespace dekadgrid;

// With a September start the first cell is dekad 25. A column adds three dekads and a row one, so
// column 5, row 2 is 25 + 12 + 1 = 38, which wraps past 36 to dekad 2.
TEST(DekadGrid, CellsAndDekadsForJanuaryAndSeptemberStarts) {
  const struct {
    int StartMonth, Col, Row, Dekad;
    const char* Why;
  } cases[] = {
      {1, 1, 1, 1, "January start: dekad 1 is the first cell"},
      {1, 12, 3, 36, "January start: the last cell is dekad 36"},
      {1, 7, 1, 19, "January start: July's first dekad"},
      {9, 1, 1, 25, "September start: column 1 is September"},
      {9, 4, 3, 36, "September start: December's third dekad"},
      {9, 5, 1, 1, "September start: January follows December"},
      {9, 5, 2, 2, "September start: dekad 2 turns on column 5, row 2"},
      {9, 12, 3, 24, "September start: the last cell is August's third dekad"},
  };
  for (const auto& c : cases) {
    const int start = CalendarStartDekad(c.StartMonth);
    EXPECT_EQ(DekadOfCell(c.Col, c.Row, start), c.Dekad) << c.Why;
    const TCell cell = CellOfDekad(c.Dekad, start);
    EXPECT_EQ(cell.Col, c.Col) << c.Why;
    EXPECT_EQ(cell.Row, c.Row) << c.Why;
  }
  // Every dekad has one cell and reads back, for every start month.
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 36; ++d) {
      const TCell cell = CellOfDekad(d, CalendarStartDekad(m));
      ASSERT_EQ(DekadOfCell(cell.Col, cell.Row, CalendarStartDekad(m)), d) << "month " << m << " dekad " << d;
    }
  EXPECT_EQ(ColumnOfMonth(9, 9), 1);
  EXPECT_EQ(ColumnOfMonth(8, 9), 12);
  EXPECT_EQ(ColumnOfMonth(1, 1), 1);
  EXPECT_THROW(CellOfDekad(0, 1), std::runtime_error);
  EXPECT_THROW(CellOfDekad(37, 1), std::runtime_error);
}

// A dekad counts as complete only from the day after its last one: 10 March still gives dekad 6,
// 11 March gives 7. 3 January goes back to 36, and 31 December, still inside dekad 36, gives 35.
TEST(DekadGrid, DefaultDekadIsTheLastCompleteOne) {
  const struct {
    QDate Date;
    int Dekad;
  } cases[] = {{{2020, 3, 5}, 6}, {{2020, 3, 15}, 7}, {{2020, 3, 25}, 8}, {{2020, 1, 3}, 36},
               {{2020, 3, 10}, 6}, {{2020, 3, 11}, 7}, {{2020, 3, 20}, 7}, {{2020, 3, 21}, 8}, {{2020, 12, 31}, 35}};
  for (const auto& c : cases) EXPECT_EQ(DefaultDekad(c.Date), c.Dekad) << c.Date.toString().toStdString();
}

// Element 0 is left out, so that the first character of the text stands for dekad 1.
std::string StagesText(int aSowing, int aFlowering, int aMaturity) {
  const TStages stages = CropCalendarStages(aSowing, aFlowering, aMaturity);
  return std::string(stages.begin() + 1, stages.end());
}

// V runs from sowing to the dekad before flowering, R from flowering through maturity, and N fills
// the rest; a run may wrap over the year end. Sowing 34, flowering 6 and maturity 12 give V in 34
// to 36 and 1 to 5, then R in 6 to 12. With sowing equal to flowering, V takes all that R leaves.
TEST(DekadGrid, CropCalendarShading) {
  const struct {
    int Sowing, Flowering, Maturity;
    const char* Stages;  // dekads 1..36
    const char* Why;
  } cases[] = {
      {34, 6, 12, "VVVVVRRRRRRRNNNNNNNNNNNNNNNNNNNNNVVV", "sown before the year end, flowering after it"},
      {5, 6, 12, "NNNNVRRRRRRRNNNNNNNNNNNNNNNNNNNNNNNN", "sowing one dekad before flowering: one vegetative dekad"},
      {12, 20, 27, "NNNNNNNNNNNVVVVVVVVRRRRRRRRNNNNNNNNN", "a summer crop within the year"},
      {29, 15, 20, "VVVVVVVVVVVVVVRRRRRRNNNNNNNNVVVVVVVV", "a winter crop: sown in autumn"},
      {30, 34, 3, "RRRNNNNNNNNNNNNNNNNNNNNNNNNNNVVVVRRR", "maturity after the year end"},
      {6, 6, 10, "VVVVVRRRRRVVVVVVVVVVVVVVVVVVVVVVVVVV", "sowing at flowering wraps over the year"},
  };
  for (const auto& c : cases) EXPECT_EQ(StagesText(c.Sowing, c.Flowering, c.Maturity), c.Stages) << c.Why;
  // Both ends of the range 1 to 36 are valid; 0 and 37 are not.
  EXPECT_TRUE(IsValidCalendar(1, 18, 36));
  EXPECT_FALSE(IsValidCalendar(0, 18, 30));
  EXPECT_FALSE(IsValidCalendar(5, 37, 30));
}

}  // namespace

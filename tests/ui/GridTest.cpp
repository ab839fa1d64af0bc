// The grid cell model and its view: cells of each kind with their roles, clicks on check boxes,
// radio buttons and anchors through the view, the colour rule, owner-drawn fixed cells, CSV text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QPainter>
#include <QtTest/QTest>
#include <stdexcept>
#include <vector>

#include "UiTestApplication.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace {

struct TGrid {
  TGridModel Model;
  TGridView View;
  TGrid() {
    Model.SetSize(4, 3);
    Model.SetFixed(1, 1);
    View.SetGridModel(&Model);
    View.SetDefaultSizes(40, 20);
    View.resize(View.FullSize() + QSize(4, 4));
    View.show();
  }
  void Click(int aCol, int aRow) {
    QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.CellRect(aCol, aRow).center());
  }
};

TEST(Grid, CellsCarryTheirRoles) {
  uitest::Application();
  TGrid g;
  g.Model.SetNumber(1, 1, 5.125, 2);
  g.Model.SetHint(1, 1, "official yield");
  g.Model.AddCheckBox(2, 1, true);
  g.Model.AddRadioButton(3, 1);
  g.Model.SetBold(1, 2, true);
  const QModelIndex number = g.Model.index(1, 1);
  EXPECT_EQ(g.Model.data(number, Qt::DisplayRole).toString(), "5.13");
  EXPECT_EQ(g.Model.data(number, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(g.Model.data(number, Qt::ToolTipRole).toString(), "official yield");
  EXPECT_FALSE(g.Model.data(number, Qt::CheckStateRole).isValid());
  EXPECT_EQ(g.Model.data(g.Model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(g.Model.data(g.Model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(g.Model.data(g.Model.index(2, 1), Qt::FontRole).value<QFont>().bold());
  EXPECT_THROW(g.Model.Cell(4, 0), std::out_of_range);
  // A larger grid keeps the cells it had.
  g.Model.SetSize(5, 4);
  EXPECT_EQ(g.Model.Text(1, 1), "5.13");
  EXPECT_TRUE(g.Model.IsChecked(2, 1));
}

TEST(Grid, ClicksOnCheckBoxesRadioButtonsAndAnchors) {
  uitest::Application();
  TGrid g;
  g.Model.AddCheckBox(1, 1, true);
  g.Model.AddRadioButton(2, 1);
  g.Model.SetText(3, 1, "model 3");
  g.Model.SetAnchor(3, 1, "03,05&412");
  g.Model.SetText(0, 1, "fixed");
  g.Model.AddCheckBox(0, 2, false);  // in a fixed column: no click
  std::vector<std::string> events;
  QObject::connect(&g.Model, &TGridModel::CheckBoxClicked,
                   [&](int c, int r, bool on) { events.push_back("check " + std::to_string(c) + std::to_string(r) + (on ? " on" : " off")); });
  QObject::connect(&g.Model, &TGridModel::RadioClicked,
                   [&](int c, int r) { events.push_back("radio " + std::to_string(c) + std::to_string(r)); });
  QObject::connect(&g.Model, &TGridModel::AnchorClicked,
                   [&](int, int, const QString& a) { events.push_back("anchor " + a.toStdString()); });
  g.Click(1, 1);
  g.Click(2, 1);
  g.Click(3, 1);
  g.Click(0, 2);
  g.Click(1, 2);  // an empty text cell
  EXPECT_EQ(events, (std::vector<std::string>{"check 11 off", "radio 21", "anchor 03,05&412"}));
  EXPECT_FALSE(g.Model.IsChecked(1, 1));
  EXPECT_FALSE(g.Model.IsChecked(2, 1));  // radio buttons are the page's to turn on
  // Space on the current radio cell reports it as a click does.
  g.View.setCurrentIndex(g.Model.index(1, 2));
  QTest::keyClick(&g.View, Qt::Key_Space);
  EXPECT_EQ(events.back(), "radio 21");
  g.Model.SetChecked(2, 1, true);
  g.Model.ClearRadioButtons();
  EXPECT_FALSE(g.Model.IsChecked(2, 1));
  EXPECT_FALSE(g.Model.IsChecked(0, 2));  // the fixed cell's box was not ticked
}

TEST(Grid, ColoursAndOwnerDrawnFixedCells) {
  uitest::Application();
  TGrid g;
  g.Model.SetCellColorRule([](int c, int) { return c == 2 ? QColor(152, 251, 152) : QColor(); });
  g.Model.SetColors(3, 1, QColor(255, 0, 0));
  EXPECT_EQ(g.Model.BackgroundOf(2, 1), QColor(152, 251, 152));
  EXPECT_EQ(g.Model.BackgroundOf(3, 1), QColor(255, 0, 0));  // a cell's own colour wins
  EXPECT_FALSE(g.Model.BackgroundOf(1, 1).isValid());
  std::vector<std::pair<int, int>> drawn;
  g.View.SetDrawCell([&](QPainter& p, const QRect& r, int c, int row) {
    drawn.emplace_back(c, row);
    if (row != 0) return false;
    p.fillRect(r, QColor(255, 255, 153));
    return true;
  });
  const QImage image = g.View.viewport()->grab().toImage();
  auto colourAt = [&](int c, int r) { return QColor(image.pixel(g.View.CellRect(c, r).center() + QPoint(5, 0))); };
  EXPECT_EQ(colourAt(2, 0), QColor(255, 255, 153));
  EXPECT_EQ(colourAt(2, 1), QColor(152, 251, 152));
  EXPECT_EQ(colourAt(3, 2), g.View.palette().base().color());
  // Every fixed cell is offered to the page's drawing, no other.
  for (const auto& [c, r] : drawn) EXPECT_TRUE(c == 0 || r == 0);
  EXPECT_GE(drawn.size(), 6u);
}

// A header spanning columns wider than the view shows its text in the part that is in sight,
// also after the view scrolled.
TEST(Grid, SpannedHeaderTextStaysInSight) {
  uitest::Application();
  TGridModel model;
  model.SetSize(8, 3);
  model.SetFixed(1, 1);
  model.SetText(1, 0, "Statistics");
  model.SetAlignment(1, 0, Qt::AlignHCenter | Qt::AlignVCenter);
  TGridView view;
  view.SetGridModel(&model);
  view.SetDefaultSizes(150, 24);
  view.setSpan(0, 1, 1, 7);
  view.resize(320, 120);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Dark (text) pixels inside the visible part of the header, its border left out.
  auto textPixels = [&] {
    const QImage image = view.viewport()->grab().toImage();
    const QRect header = view.CellRect(1, 0).intersected(view.viewport()->rect()).adjusted(2, 2, -2, -2);
    int dark = 0;
    for (int y = header.top(); y <= header.bottom(); ++y)
      for (int x = header.left(); x <= header.right(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(textPixels(), 0);
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  EXPECT_GT(textPixels(), 0);
  // A cell that spans nothing keeps its own rectangle.
  EXPECT_EQ(view.HeaderTextRect(view.CellRect(0, 1), 0, 1), view.CellRect(0, 1));
}

// The fixed rows and columns stay in place while the cells scroll, and a cell scrolled into
// sight is not hidden under them. Header texts wrap at blanks
// when the columns are fitted to their cells.
TEST(Grid, FixedCellsStayInPlaceWhileTheCellsScroll) {
  uitest::Application();
  TGridModel model;
  model.SetSize(12, 40);
  model.SetFixed(1, 1);
  const QColor header(255, 255, 153), side(153, 204, 255);
  for (int c = 0; c < 12; ++c) model.SetColors(c, 0, header);
  for (int r = 1; r < 40; ++r) {
    model.SetColors(0, r, side);
    for (int c = 1; c < 12; ++c) model.SetNumber(c, r, r * 100 + c, 0);
  }
  TGridView view;
  view.SetGridModel(&model);
  view.SetDefaultSizes(60, 20);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  const QImage image = view.grab().toImage();
  const QPoint port = view.viewport()->geometry().topLeft();
  auto colourAt = [&](int x, int y) { return QColor(image.pixel(port + QPoint(x, y))); };
  EXPECT_EQ(colourAt(150, 10), header) << "the fixed row";
  EXPECT_EQ(colourAt(30, 100), side) << "the fixed column";
  EXPECT_EQ(colourAt(30, 10), header) << "the corner";
  EXPECT_EQ(colourAt(150, 100), view.palette().base().color()) << "the cells";

  // A cell brought into sight lies below the fixed row and right of the fixed column.
  view.scrollTo(model.index(10, 3), QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  EXPECT_GE(view.CellRect(3, 10).top(), view.FixedHeight());
  EXPECT_GE(view.CellRect(3, 10).left(), view.FixedWidth());

  // Fitted to its cells, a column is as wide as its numbers and its longest header word; the
  // header row grows to hold the wrapped words.
  model.SetText(1, 0, "Root mean squared error for prediction");
  view.FitColumnsToCells(1);
  const QFontMetrics metrics(view.font());
  EXPECT_LT(view.columnWidth(1), metrics.horizontalAdvance("Root mean squared error for prediction"));
  EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance("prediction") + 6);
  EXPECT_GE(view.columnWidth(1), metrics.horizontalAdvance("3901") + 6);
  EXPECT_GE(view.rowHeight(0), 3 * metrics.height());
}

TEST(Grid, CsvText) {
  TGridModel model;
  model.SetSize(3, 2);
  model.SetText(0, 0, "Year");
  model.SetText(1, 0, "Yield, t/ha");
  model.SetText(2, 0, "Note \"a\"");
  model.SetText(0, 1, "1990");
  model.SetNumber(1, 1, 5.2, 2);
  EXPECT_EQ(model.ToCsv(), "Year,\"Yield, t/ha\",\"Note \"\"a\"\"\"\r\n1990,5.20,\r\n");
}

}  // namespace

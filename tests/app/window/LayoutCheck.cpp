/*
 * Walks a shown window's widget tree and collects a line of text for each place where something is
 * cut, elided, overlapping or outside its container. Walk and WalkChild call each other down the
 * tree: each visible widget is first measured by the checks that fit its type, then its children
 * are compared with its area and with one another. Scroll areas and tab widgets take paths of
 * their own, and widgets made of internal parts end the descent. The checks share one list of
 * faults, passed by reference and only appended to, and a path of names that grows with the depth.
 */
#include "LayoutCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "qcustomplot.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace layoutcheck {
namespace {

using TFaults = std::vector<std::string>;

// The title bar's own parts of a window manager's frame (icon, minimise, maximise, close, margins).
constexpr int kTitleBarParts = 130;

std::string Text(const QString& aText) { return aText.toStdString(); }

// Widgets without an object name go by their class name, so that every step of a path is readable.
QString Name(const QWidget& aWidget) {
  const QString name = aWidget.objectName();
  return name.isEmpty() ? QString(aWidget.metaObject()->className()) : name;
}

std::string Size(const QSize& aSize) {
  return std::to_string(aSize.width()) + " x " + std::to_string(aSize.height());
}

// The caption without its accelerator marks, as it is drawn.
QString Caption(QString aText) {
  // A double ampersand is a literal one, so it is parked as character 1 while the single marks are
  // removed, then put back: "Save && &Exit" becomes "Save & Exit". Removing first would lose both.
  aText.replace("&&", QString(QChar(1)));
  aText.remove('&');
  aText.replace(QChar(1), '&');
  return aText;
}

// Looks for the ellipsis character U+2026. Three typed dots, as in a menu-like caption, do not
// count.
bool Elided(const QString& aText) { return aText.contains(QChar(0x2026)); }

void Fault(TFaults& aFaults, const QString& aPath, const std::string& aWhat) {
  aFaults.push_back(Text(aPath) + ": " + aWhat);
}

void CheckLabel(const QLabel& aLabel, const QString& aPath, TFaults& aFaults) {
  if (aLabel.text().isEmpty()) return;
  const std::string what = "label \"" + Text(aLabel.text()) + "\"";
  if (Elided(aLabel.text())) Fault(aFaults, aPath, what + " is elided");
  // A wrapped label is judged by its height at the present width alone. Its size hint assumes a
  // width of its own choosing, so the check below would report labels that show whole.
  if (aLabel.wordWrap()) {
    const int needed = aLabel.heightForWidth(aLabel.width());
    if (needed > aLabel.height())
      Fault(aFaults, aPath, what + " needs " + std::to_string(needed) + " px of height at its width, has " + Size(aLabel.size()));
    return;
  }
  const QSize needed = aLabel.sizeHint();
  if (needed.width() > aLabel.width() || needed.height() > aLabel.height())
    Fault(aFaults, aPath, what + " needs " + Size(needed) + ", has " + Size(aLabel.size()));
}

void CheckButton(const QAbstractButton& aButton, const QString& aPath, TFaults& aFaults) {
  const QString caption = Caption(aButton.text());
  if (caption.isEmpty()) return;
  const std::string what = "button \"" + Text(caption) + "\"";
  if (Elided(caption)) Fault(aFaults, aPath, what + " is elided");
  QSize needed;
  // The size hint of these two includes the indicator and its spacing, which the caption's width
  // alone would miss.
  if (qobject_cast<const QCheckBox*>(&aButton) || qobject_cast<const QRadioButton*>(&aButton)) {
    needed = aButton.sizeHint();
  } else {
    // A push or tool button draws its caption within its frame; the style's minimum width of
    // a push button is no need of the text.
    const QFontMetrics metrics(aButton.font());
    const int icon = aButton.icon().isNull() ? 0 : aButton.iconSize().width() + 4;
    // A caption of 60 px with a 16 px icon needs 60 + (16 + 4) + 8 = 88 px of width.
    needed = QSize(metrics.horizontalAdvance(caption) + icon + 8, metrics.height() + 2);
  }
  if (needed.width() > aButton.width() || needed.height() > aButton.height())
    Fault(aFaults, aPath, what + " needs " + Size(needed) + ", has " + Size(aButton.size()));
}

void CheckGroupTitle(const QGroupBox& aBox, const QString& aPath, TFaults& aFaults) {
  const QString title = Caption(aBox.title());
  if (title.isEmpty()) return;
  // Only a checkable box draws an indicator before its title, so the others are not charged for
  // it.
  const int indicator = aBox.isCheckable() ? aBox.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4 : 0;
  const int needed = QFontMetrics(aBox.font()).horizontalAdvance(title) + indicator + 16;
  if (needed > aBox.width())
    Fault(aFaults, aPath,
          "group title \"" + Text(title) + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(aBox.width()));
}

// The box shows each of its items whole when chosen: two items that differ at their ends must
// not look the same.
void CheckCombo(const QComboBox& aBox, const QString& aPath, TFaults& aFaults) {
  QStyleOptionComboBox option;
  option.initFrom(&aBox);
  option.editable = aBox.isEditable();
  option.currentText = aBox.currentText();
  // The style is asked for the text field alone, since the frame and the arrow take part of the
  // box's width.
  const QRect field = aBox.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &aBox);
  const QFontMetrics metrics(aBox.font());
  // The search starts from the current text because an editable box may show one that is not in
  // its list. Blanks at either end do not count towards the width.
  QString longest = aBox.currentText().trimmed();
  for (int i = 0; i < aBox.count(); ++i)
    if (metrics.horizontalAdvance(aBox.itemText(i).trimmed()) > metrics.horizontalAdvance(longest))
      longest = aBox.itemText(i).trimmed();
  if (longest.isEmpty()) return;
  const int needed = metrics.horizontalAdvance(longest);
  if (needed > field.width())
    Fault(aFaults, aPath,
          "combo box item \"" + Text(longest) + "\" needs " + std::to_string(needed) + " px, shows " +
              std::to_string(field.width()));
}

// A window's caption as the title bar writes it (the program's name after a dash), bold, beside
// the window menu icon and the three title buttons.
void CheckCaption(const QWidget& aWindow, const QString& aPath, TFaults& aFaults) {
  // Child widgets have no title bar, even if a window title is set on them.
  if (!aWindow.isWindow() || aWindow.windowTitle().isEmpty()) return;
  QString caption = aWindow.windowTitle();
  const QString program = QApplication::applicationDisplayName();
  // A title that already ends with the program's name is taken as it is, so the name is not
  // counted twice.
  if (!caption.endsWith(program)) caption += QString::fromUtf8(" \u2014 ") + program;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  // A caption of 300 px therefore needs a window at least 430 px wide.
  const int needed = QFontMetrics(font).horizontalAdvance(caption) + kTitleBarParts;
  if (needed > aWindow.width())
    Fault(aFaults, aPath,
          "caption \"" + Text(caption) + "\" needs " + std::to_string(needed) + " px, the window is " +
              std::to_string(aWindow.width()));
}

void CheckLineEdit(const QLineEdit& aEdit, const QString& aPath, TFaults& aFaults) {
  // Only what the page writes into a read-only edit must show whole; a typed text may scroll.
  if (!aEdit.isReadOnly() || aEdit.text().isEmpty()) return;
  const QMargins margins = aEdit.textMargins();
  // The frame is taken off on both sides: an edit 200 px wide with a 2 px frame and no text
  // margins has 200 - 4 - 4 = 192 px for its text.
  const int room = aEdit.width() - margins.left() - margins.right() - 2 * aEdit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 4;
  const int needed = QFontMetrics(aEdit.font()).horizontalAdvance(aEdit.text());
  if (needed > room)
    Fault(aFaults, aPath,
          "edit \"" + Text(aEdit.text()) + "\" needs " + std::to_string(needed) + " px, shows " + std::to_string(room));
}

// Called for bars met on the walk and directly for the bar of a tab widget. A tab gets one fault
// at most: when it lies outside the bar, its text is not measured.
void CheckTabBar(const QTabBar& aBar, const QString& aPath, TFaults& aFaults) {
  for (int i = 0; i < aBar.count(); ++i) {
    if (!aBar.isTabVisible(i)) continue;
    const QRect tab = aBar.tabRect(i);
    if (!aBar.rect().contains(tab))
      Fault(aFaults, aPath, "tab \"" + Text(Caption(aBar.tabText(i))) + "\" lies outside its tab bar");
    else if (QFontMetrics(aBar.font()).horizontalAdvance(Caption(aBar.tabText(i))) > tab.width())
      Fault(aFaults, aPath, "tab \"" + Text(Caption(aBar.tabText(i))) + "\" is cut");
  }
}

// A tree column narrower than its items elides them.
void CheckTree(QTreeView& aTree, const QString& aPath, TFaults& aFaults) {
  const QAbstractItemModel* model = aTree.model();
  if (!model) return;
  const QHeaderView* header = aTree.header();
  QStyleOptionViewItem option;
  option.initFrom(&aTree);
  option.font = aTree.font();
  option.decorationSize = aTree.iconSize().isValid() ? aTree.iconSize() : QSize(16, 16);
  option.features = QStyleOptionViewItem::HasDisplay;
  // Each column is measured by a fresh pass over the root's rows and those below expanded items;
  // collapsed branches are not drawn and do not count.
  for (int c = 0; c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    int needed = 0;
    std::vector<std::pair<QModelIndex, int>> rows{{aTree.rootIndex(), 0}};
    // The list grows while it is read, which gives a breadth-first walk without recursion. The
    // limit is tested between parents, so a parent that has been started is still measured in
    // full, and very large trees are measured in part.
    for (size_t i = 0; i < rows.size() && rows.size() < 2000; ++i) {
      // A copy, not a reference: the push_back below may move the vector's elements.
      const auto [parent, depth] = rows[i];
      for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, c, parent);
        // Only the first column is indented. With an indentation of 20 px and a decorated root, a
        // top-level item starts at 20 px and its child at 40 px.
        const int indent = c == 0 ? aTree.indentation() * (depth + (aTree.rootIsDecorated() ? 1 : 0)) : 0;
        needed = std::max(needed, aTree.itemDelegateForIndex(index)->sizeHint(option, index).width() + indent);
        // Expansion and children belong to the row's first column, whichever column is being
        // measured.
        const QModelIndex first = model->index(r, 0, parent);
        if (aTree.isExpanded(first)) rows.push_back({first, depth + 1});
      }
    }
    if (needed > header->sectionSize(c))
      Fault(aFaults, aPath,
            "column " + std::to_string(c) + " needs " + std::to_string(needed) + " px for its items, has " +
                std::to_string(header->sectionSize(c)));
  }
}

// Every cell of a grid in its column: one line for a data cell, header texts wrapped at spaces.
void CheckGrid(const TGridView& aGrid, const QString& aPath, TFaults& aFaults) {
  const TGridModel* model = aGrid.GridModel();
  if (!model) return;
  // A spanned cell is measured once, at its first cell.
  std::vector<char> covered(size_t(model->RowCount()) * model->ColCount(), 0);
  for (int r = 0; r < model->RowCount(); ++r)
    for (int c = 0; c < model->ColCount(); ++c) {
      // Marks are made from a span's first cell only. Going on from a covered cell could mark
      // cells beyond the span, and their texts would go unmeasured.
      if (covered[size_t(r) * model->ColCount() + c]) continue;
      for (int rr = r; rr < r + aGrid.rowSpan(r, c) && rr < model->RowCount(); ++rr)
        for (int cc = c; cc < c + aGrid.columnSpan(r, c) && cc < model->ColCount(); ++cc)
          if (rr != r || cc != c) covered[size_t(rr) * model->ColCount() + cc] = 1;
    }
  for (int r = 0; r < model->RowCount(); ++r) {
    if (aGrid.isRowHidden(r)) continue;
    for (int c = 0; c < model->ColCount(); ++c) {
      if (aGrid.isColumnHidden(c) || covered[size_t(r) * model->ColCount() + c]) continue;
      // The model takes the column first, the view's span and hidden queries the row first.
      const TGridCell& cell = model->Cell(c, r);
      if (cell.Kind != TCellKind::Text || cell.Text.isEmpty()) continue;
      const int colSpan = aGrid.columnSpan(r, c), rowSpan = aGrid.rowSpan(r, c);
      int width = 0, height = 0;
      // Hidden columns and rows inside a span add nothing to the room of its cell.
      for (int i = 0; i < colSpan; ++i) width += aGrid.isColumnHidden(c + i) ? 0 : aGrid.columnWidth(c + i);
      for (int i = 0; i < rowSpan; ++i) height += aGrid.isRowHidden(r + i) ? 0 : aGrid.rowHeight(r + i);
      QFont font = aGrid.font();
      font.setBold(cell.Bold);
      const QFontMetrics metrics(font);
      const int room = width - 6;
      QSize needed;
      if (model->IsFixed(c, r)) {
        // The height of 10000 lets the text wrap freely, so the result tells how high it gets at
        // this width. A single word wider than the room cannot wrap and makes the bound wider,
        // which is then reported as missing width.
        const QRect bound = metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap | int(cell.Alignment), cell.Text);
        needed = QSize(bound.width() + 6, bound.height());
      } else {
        needed = QSize(metrics.horizontalAdvance(cell.Text) + 6, metrics.height());
      }
      if (needed.width() > width || needed.height() > height)
        Fault(aFaults, aPath,
              "cell (" + std::to_string(c) + ", " + std::to_string(r) + ") \"" + Text(cell.Text) + "\" needs " +
                  Size(needed) + ", has " + Size(QSize(width, height)));
    }
  }
}

// Tick labels and plot area of a chart within the chart, as the chart draws them.
void CheckChart(QCustomPlot& aChart, const QString& aPath, TFaults& aFaults) {
  // The axis rectangles and tick lists are brought up to date by a replot; without it the check
  // would measure the layout of an earlier draw.
  aChart.replot(QCustomPlot::rpImmediateRefresh);
  const QRect chart = aChart.rect();
  for (QCPAxisRect* area : aChart.axisRects()) {
    if (!chart.contains(area->rect()))
      Fault(aFaults, aPath, "plot area " + Size(area->rect().size()) + " lies outside the chart " + Size(chart.size()));
    for (QCPAxis* axis : area->axes()) {
      if (!axis->visible() || !axis->tickLabels()) continue;
      const QFontMetrics metrics(axis->tickLabelFont());
      // The gap between the plot area and the near edge of the labels. With no offset, a padding
      // of 5 and outward ticks of 4 and 2 px it is 5 + 4 = 9 px.
      const int distance = axis->offset() + axis->tickLabelPadding() +
                           (axis->tickLabelSide() == QCPAxis::lsOutside ? std::max(axis->tickLengthOut(), axis->subTickLengthOut()) : 0);
      const QVector<double> ticks = axis->tickVector();
      const QVector<QString> labels = axis->tickVectorLabels();
      for (int i = 0; i < ticks.size() && i < labels.size(); ++i) {
        // The tick list can hold ticks just beyond the axis range, whose labels are not drawn.
        if (!axis->range().contains(ticks[i]) || labels[i].isEmpty()) continue;
        const QSize size = metrics.boundingRect(QRect(), Qt::TextDontClip, labels[i]).size();
        const int at = qRound(axis->coordToPixel(ticks[i]));
        QRect label;
        switch (axis->axisType()) {
          // Labels are centred on their tick along the axis. One 40 px wide at pixel 590 covers
          // 570 to 609 and so leaves a chart 600 px wide.
          case QCPAxis::atBottom: label = QRect(at - size.width() / 2, area->bottom() + distance, size.width(), size.height()); break;
          case QCPAxis::atTop: label = QRect(at - size.width() / 2, area->top() - distance - size.height(), size.width(), size.height()); break;
          case QCPAxis::atLeft: label = QRect(area->left() - distance - size.width(), at - size.height() / 2, size.width(), size.height()); break;
          case QCPAxis::atRight: label = QRect(area->right() + distance, at - size.height() / 2, size.width(), size.height()); break;
        }
        if (!chart.contains(label))
          Fault(aFaults, aPath, "tick label \"" + Text(labels[i]) + "\" lies outside the chart " + Size(chart.size()));
      }
    }
  }
}

// The casts are independent tests, not a chain, so a widget that fits more than one type gets each
// matching check.
void CheckSelf(QWidget& aWidget, const QString& aPath, TFaults& aFaults) {
  CheckCaption(aWidget, aPath, aFaults);
  if (auto* label = qobject_cast<QLabel*>(&aWidget)) CheckLabel(*label, aPath, aFaults);
  if (auto* button = qobject_cast<QAbstractButton*>(&aWidget)) CheckButton(*button, aPath, aFaults);
  if (auto* box = qobject_cast<QGroupBox*>(&aWidget)) CheckGroupTitle(*box, aPath, aFaults);
  if (auto* combo = qobject_cast<QComboBox*>(&aWidget)) CheckCombo(*combo, aPath, aFaults);
  if (auto* edit = qobject_cast<QLineEdit*>(&aWidget)) CheckLineEdit(*edit, aPath, aFaults);
  if (auto* bar = qobject_cast<QTabBar*>(&aWidget)) CheckTabBar(*bar, aPath, aFaults);
  if (auto* tree = qobject_cast<QTreeView*>(&aWidget)) CheckTree(*tree, aPath, aFaults);
  if (auto* grid = qobject_cast<TGridView*>(&aWidget)) CheckGrid(*grid, aPath, aFaults);
  if (auto* text = qobject_cast<QTextEdit*>(&aWidget); text && text->horizontalScrollBar()->maximum() > 0)
    Fault(aFaults, aPath,
          "page " + std::to_string(int(text->document()->idealWidth())) + " px wide scrolls sideways in " +
              std::to_string(text->viewport()->width()) + " px");
  if (auto* chart = qobject_cast<QCustomPlot*>(&aWidget)) CheckChart(*chart, aPath, aFaults);
}

// Widgets whose children are their own parts, not the page's.
bool IsAtomic(const QWidget& aWidget) {
  // Scroll area descendants such as grids, trees and text edits stop here after their own check.
  // Walk deals with QScrollArea before it asks, since that type would match too.
  return qobject_cast<const QComboBox*>(&aWidget) || qobject_cast<const QAbstractSpinBox*>(&aWidget) ||
         qobject_cast<const QLineEdit*>(&aWidget) || qobject_cast<const QTabBar*>(&aWidget) ||
         qobject_cast<const QAbstractButton*>(&aWidget) || qobject_cast<const QLabel*>(&aWidget) ||
         qobject_cast<const QMenuBar*>(&aWidget) || qobject_cast<const QCustomPlot*>(&aWidget) ||
         qobject_cast<const QAbstractScrollArea*>(&aWidget);
}

// Takes direct children only. Dialogs and other windows owned by the widget are left out, because
// they are not laid out inside it.
std::vector<QWidget*> VisibleChildren(const QWidget& aWidget) {
  std::vector<QWidget*> children;
  for (QObject* object : aWidget.children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child && !child->isWindow() && child->isVisible()) children.push_back(child);
  }
  return children;
}

void Walk(QWidget& aWidget, const QString& aPath, TFaults& aFaults);

// The child's geometry is in the parent's coordinates, so it can be compared with the parent's own
// rectangle; a child that just touches the edge is inside.
void WalkChild(QWidget& aParent, QWidget& aChild, const QString& aPath, TFaults& aFaults) {
  const QString path = aPath + "/" + Name(aChild);
  if (!aParent.rect().contains(aChild.geometry()))
    Fault(aFaults, path,
          "lies outside its parent (" + std::to_string(aChild.x()) + ", " + std::to_string(aChild.y()) + ", " +
              Size(aChild.size()) + " in " + Size(aParent.size()) + ")");
  Walk(aChild, path, aFaults);
}

void Walk(QWidget& aWidget, const QString& aPath, TFaults& aFaults) {
  if (!aWidget.isVisible()) return;
  CheckSelf(aWidget, aPath, aFaults);
  // A scroll area's content may lie beyond its viewport; the content's own children may not.
  // It scrolls down, not sideways: a page wider than its area hides its right edge.
  if (auto* area = qobject_cast<QScrollArea*>(&aWidget)) {
    QWidget* content = area->widget();
    if (content && content->isVisible()) {
      if (content->width() > area->viewport()->width())
        Fault(aFaults, aPath,
              "content " + std::to_string(content->width()) + " px wide scrolls sideways in " +
                  std::to_string(area->viewport()->width()) + " px");
      // A page may scroll to its charts and texts; its tables lie above the fold, whole.
      const QRect fold = area->viewport()->rect();
      for (QTableView* table : content->findChildren<QTableView*>()) {
        // Mapping to the viewport includes the present scroll position. At the top of a page with
        // a 600 px fold, a table at 450 with a height of 200 ends at 649 and is reported.
        const QRect at(table->mapTo(area->viewport(), QPoint(0, 0)), table->size());
        if (table->isVisible() && !fold.contains(at))
          Fault(aFaults, aPath + "/" + Name(*table),
                "table (" + std::to_string(at.y()) + " to " + std::to_string(at.bottom()) + ") is cut by the fold of its page at " +
                    std::to_string(fold.height()));
      }
      // Goes straight to Walk, past the containment test of WalkChild, which would report any
      // content taller than its viewport.
      Walk(*content, aPath + "/" + Name(*content), aFaults);
    }
    return;
  }
  // A tab widget's bar and pane touch by design: its current page is walked.
  if (auto* tabs = qobject_cast<QTabWidget*>(&aWidget)) {
    CheckTabBar(*tabs->tabBar(), aPath + "/tabs", aFaults);
    if (QWidget* page = tabs->currentWidget()) {
      // The page sits in a stack inside the tab widget, so its own geometry is relative to that
      // stack and has to be mapped first.
      const QRect pane(page->mapTo(tabs, QPoint(0, 0)), page->size());
      const QString path = aPath + "/" + Name(*page);
      if (!tabs->rect().contains(pane)) Fault(aFaults, path, "lies outside its tab widget");
      Walk(*page, path, aFaults);
    }
    return;
  }
  if (IsAtomic(aWidget)) return;
  const std::vector<QWidget*> children = VisibleChildren(aWidget);
  // Each pair is compared once and reported under the earlier child. Neighbours that only touch,
  // such as 0 to 99 and 100 to 199, do not intersect.
  for (size_t i = 0; i < children.size(); ++i)
    for (size_t j = i + 1; j < children.size(); ++j)
      if (children[i]->geometry().intersects(children[j]->geometry()))
        Fault(aFaults, aPath + "/" + Name(*children[i]), "overlaps " + Text(Name(*children[j])));
  for (QWidget* child : children) WalkChild(aWidget, *child, aPath, aFaults);
}

}  // namespace

// The window must be shown and laid out before the call: Walk returns at once for a hidden widget,
// so the empty result would then look the same as a layout without faults.
std::vector<std::string> Faults(QWidget& aWindow) {
  TFaults faults;
  Walk(aWindow, Name(aWindow), faults);
  return faults;
}

}  // namespace layoutcheck

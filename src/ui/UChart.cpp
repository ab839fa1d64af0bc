/*
 * Turns the pages' drawing calls into QCustomPlot objects and offers the finished chart for saving
 * as a bitmap. Points become graphs, lines become curves, and labels and ellipses become items,
 * all owned by the plot; the chart keeps plain pointers only to the caption, the labels and the
 * points drawn with a key. Those pointers have to be dropped whenever the plot deletes the
 * objects. Saving runs from the pop-up menu through the file dialog to the bitmap, and the folder
 * used is stored in the preference file for the next proposal.
 */
#include "ui/UChart.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "framework/UCookieTool.h"
#include "framework/USettingsBroker.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"

namespace {

constexpr const char* kFolderKey = "SaveChartToFolder";

QPen MakePen(const QColor& aColour, TChartPen aPen, double aWidth) {
  QPen pen(aColour, aWidth);
  pen.setStyle(aPen == TChartPen::Dotted ? Qt::DotLine : Qt::SolidLine);
  return pen;
}

std::string CookieFile() { return TCookieTool::getIniDir() + "Cookie.ini"; }

}  // namespace

QCPScatterStyle::ScatterShape ChartSymbolShape(int aSymbol) {
  switch (aSymbol) {
    case 5: return QCPScatterStyle::ssCross;
    case 17: return QCPScatterStyle::ssCircle;
    case 3: return QCPScatterStyle::ssPlus;
    case 11: return QCPScatterStyle::ssDiamond;
    case 26: return QCPScatterStyle::ssSquare;
    default: return QCPScatterStyle::ssDisc;
  }
}

TChart::TChart(QWidget* aParent) : QCustomPlot(aParent) {
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, &TChart::ShowPopup);
  xAxis->grid()->setVisible(true);
  yAxis->grid()->setVisible(true);
  setMinimumSize(200, 150);
}

void TChart::ClearChart() {
  clearGraphs();
  clearPlottables();
  clearItems();
  // The plot has just deleted these graphs and labels, so the remembered pointers must go as well,
  // or Point and Labels would hand out dangling ones.
  FKeyedPoints.clear();
  FLabels.clear();
  SetCaption({});
  replot();
}

void TChart::SetCaption(const QString& aCaption) {
  if (aCaption.isEmpty()) {
    if (FCaption) {
      plotLayout()->remove(FCaption);
      // Removing the caption leaves an empty layout row; simplify drops it, so that setting and
      // clearing captions repeatedly does not pile up rows.
      plotLayout()->simplify();
      FCaption = nullptr;
    }
    return;
  }
  if (!FCaption) {
    // The new row moves the plot area down and frees cell (0, 0) for the caption.
    plotLayout()->insertRow(0);
    FCaption = new QCPTextElement(this, aCaption, QFont(font().family(), font().pointSize() + 1, QFont::Bold));
    plotLayout()->addElement(0, 0, FCaption);
  }
  FCaption->setText(aCaption);
}

QString TChart::Caption() const { return FCaption ? FCaption->text() : QString(); }

void TChart::SetAxisCaptions(const QString& aX, const QString& aY) {
  xAxis->setLabel(aX);
  yAxis->setLabel(aY);
}

void TChart::SetXRange(double aLow, double aHigh) { xAxis->setRange(aLow, aHigh); }
void TChart::SetYRange(double aLow, double aHigh) { yAxis->setRange(aLow, aHigh); }

void TChart::SetXLogarithmic(bool aLogarithmic) {
  xAxis->setScaleType(aLogarithmic ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
}

void TChart::SetXTickTexts(const QMap<double, QString>& aTicks) {
  auto ticker = QSharedPointer<QCPAxisTickerText>::create();
  ticker->setTicks(aTicks);
  xAxis->setTicker(ticker);
}

QMap<double, QString> TChart::XTickTexts() const {
  // The cast gives null while the axis still has another kind of ticker, and the result is then an
  // empty map.
  auto ticker = xAxis->ticker().dynamicCast<QCPAxisTickerText>();
  return ticker ? ticker->ticks() : QMap<double, QString>();
}

void TChart::SetYGridStep(double aStep) {
  FYGridStep = aStep;
  if (aStep > 0) {
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(aStep);
    // With ssNone the step is used exactly as given, however many ticks the visible range then
    // holds.
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    yAxis->setTicker(ticker);
  } else {
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
  }
}

QCPGraph* TChart::AddPoint(double aX, double aY, int aSymbol, const QColor& aColour, int aKey) {
  // A negative key means the point is not tracked: it is never replaced and Point cannot find it.
  // For a key already drawn, the old graph is deleted first, so a pointer returned earlier for
  // that key is no longer valid.
  if (aKey >= 0) {
    auto old = FKeyedPoints.find(aKey);
    if (old != FKeyedPoints.end()) {
      removeGraph(old->second);
      FKeyedPoints.erase(old);
    }
  }
  QCPGraph* graph = addGraph();
  graph->setLineStyle(QCPGraph::lsNone);
  graph->setPen(QPen(aColour));
  graph->setScatterStyle(QCPScatterStyle(ChartSymbolShape(aSymbol), aColour, aColour, 7));
  graph->addData(aX, aY);
  if (aKey >= 0) FKeyedPoints[aKey] = graph;
  return graph;
}

QCPGraph* TChart::Point(int aKey) const {
  auto it = FKeyedPoints.find(aKey);
  return it == FKeyedPoints.end() ? nullptr : it->second;
}

QCPCurve* TChart::AddLine(const QVector<double>& aX, const QVector<double>& aY, const QColor& aColour,
                          TChartPen aPen, double aWidth) {
  // A curve joins its points in the order given, even where x runs backwards, whereas a graph
  // would sort them by x. The constructor registers the curve with the plot, which then owns it.
  auto* curve = new QCPCurve(xAxis, yAxis);
  curve->setData(aX, aY);
  curve->setPen(MakePen(aColour, aPen, aWidth));
  curve->setScatterStyle(QCPScatterStyle::ssNone);
  return curve;
}

QCPCurve* TChart::AddSegment(double aX1, double aY1, double aX2, double aY2, const QColor& aColour,
                             TChartPen aPen, double aWidth) {
  return AddLine({aX1, aX2}, {aY1, aY2}, aColour, aPen, aWidth);
}

QCPItemText* TChart::AddLabel(const QString& aText, double aX, double aY, const QColor& aColour, bool aAtData) {
  auto* label = new QCPItemText(this);
  label->setText(aText);
  label->setColor(aColour);
  label->setClipToAxisRect(false);
  // A light box keeps the text readable where it crosses a line or a grid line.
  label->setBrush(QColor(255, 255, 255, 220));
  label->setPadding(QMargins(3, 1, 3, 1));
  if (aAtData) {
    label->position->setType(QCPItemPosition::ptPlotCoords);
    label->position->setCoords(aX, aY);
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  } else {
    label->position->setType(QCPItemPosition::ptAxisRectRatio);
    // The ratio counts from the top of the plot area and aY from the bottom, so aY = 0.95 becomes
    // 0.05, just under the upper edge.
    label->position->setCoords(aX, 1 - aY);
    label->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  FLabels.push_back(label);
  return label;
}

QCPItemEllipse* TChart::AddEllipse(double aCentreX, double aCentreY, double aRadiusX, double aRadiusY,
                                   const QColor& aColour, TChartPen aPen) {
  auto* ellipse = new QCPItemEllipse(this);
  // The corners are in data coordinates, with larger values at the top: centre (2, 3) with radii 1
  // and 0.5 gives (1, 3.5) and (3, 2.5).
  ellipse->topLeft->setCoords(aCentreX - aRadiusX, aCentreY + aRadiusY);
  ellipse->bottomRight->setCoords(aCentreX + aRadiusX, aCentreY - aRadiusY);
  ellipse->setPen(MakePen(aColour, aPen, 1));
  return ellipse;
}

std::vector<QCPGraph*> TChart::Points() const {
  std::vector<QCPGraph*> points;
  for (int i = 0; i < graphCount(); ++i) points.push_back(const_cast<TChart*>(this)->graph(i));
  return points;
}

std::vector<QCPCurve*> TChart::Lines() const {
  std::vector<QCPCurve*> lines;
  for (int i = 0; i < plottableCount(); ++i)
    if (auto* curve = qobject_cast<QCPCurve*>(const_cast<TChart*>(this)->plottable(i))) lines.push_back(curve);
  return lines;
}

std::vector<QCPItemText*> TChart::Labels() const { return FLabels; }

void TChart::EnableSaveToFile(const QString& aCookieSection, const QString& aFileName) {
  FCookieSection = aCookieSection;
  FFileName = aFileName;
  // The menu is built once. A later call changes just the section and the file name, which the
  // action reads when it is triggered.
  if (FPopupMenu) return;
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("ChartPopupMenu");
  FSaveAction = FPopupMenu->addAction(tr("Save to file"));
  FSaveAction->setObjectName("MiSaveToFile");
  connect(FSaveAction, &QAction::triggered, this, [this] { SaveToFileInteractive(); });
}

void TChart::ShowPopup(const QPoint& aPos) {
  // Until EnableSaveToFile has been called there is no menu, and a right click does nothing.
  if (FPopupMenu) FPopupMenu->popup(mapToGlobal(aPos));
}

QString TChart::ProposedFolder() const {
  if (!FCookieSection.isEmpty()) {
    TCookieTool cookie(CookieFile());
    if (cookie.HasFile() && cookie.isRelevant()) {
      const std::string folder = cookie.getSetting(FCookieSection.toStdString(), kFolderKey);
      // A remembered folder that has since been deleted or renamed is passed over in favour of the
      // home folder.
      if (!folder.empty() && QDir(QString::fromStdString(folder)).exists()) return QString::fromStdString(folder);
    }
  }
  return QString::fromStdString(TSettingsBroker::GetHomeFolder());
}

void TChart::TakeFolder(const QString& aFolder) const {
  if (FCookieSection.isEmpty()) return;
  TCookieTool cookie(CookieFile());
  if (cookie.HasFile() && cookie.isRelevant())
    cookie.updateSetting(FCookieSection.toStdString(), kFolderKey, aFolder.toStdString());
}

bool TChart::SaveToFileInteractive() {
  TFileDialogRequest request;
  request.Caption = tr("Save to file");
  request.Folder = ProposedFolder();
  request.FileName = FFileName;
  request.Filter = "Bitmaps (*.bmp)";
  request.DefaultSuffix = "bmp";
  const auto chosen = Dialogs().SaveFileName(request);
  // Cancelling is no error, so it returns false without a message.
  if (!chosen || chosen->isEmpty()) return false;
  if (!SaveBitmap(*chosen)) {
    GetUserMessage().setText("The chart could not be saved to " + chosen->toStdString() + ".", umtError);
    return false;
  }
  // The folder is stored only after a successful write, so a place where saving failed does not
  // become the next proposal.
  TakeFolder(QFileInfo(*chosen).absolutePath());
  return true;
}

bool TChart::SaveBitmap(const QString& aFile) { return saveBmp(aFile, width(), height()); }

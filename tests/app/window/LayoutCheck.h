#pragma once
// The layout check of the window tests: walks the visible widgets of a window and names what an
// analyst could not read whole. A label, button, check box, radio button, group title or line
// edit whose text needs more room than it has (an elided text counts as cut); a combo box narrower
// than its longest item; a window whose caption does not fit its title bar; a text page that
// scrolls sideways; a tab bar that hides tabs; a tree column that elides its items; a grid cell
// whose text does not fit its column (header texts may wrap within their cell); a child outside
// its parent's visible area (the content of a scroll area may reach below its viewport, not
// beside it, but its tables lie whole above the fold); two visible siblings that overlap; a chart
// whose tick labels or plot area fall outside the chart.

#include <string>
#include <vector>

class QWidget;

namespace layoutcheck {

// One line per fault, each starting with the path of the widget ("TFormMain/.../LblTestTrend").
std::vector<std::string> Faults(QWidget& aWindow);

}  // namespace layoutcheck

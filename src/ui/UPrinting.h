#pragma once
// Printing of what a page shows: a grid cell by cell (the grids' own print) and a whole widget as
// it looks on screen (the print of a form). Both print on a QPrinter that the caller has set up,
// through the print dialog or as the default printer of the dialogs service (DefaultPrinterFor).

#include <QPageLayout>
#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;
class TGridView;

struct TGridPrintOptions {
  QString JobName;  // the name of the print job
  // The band left free above the grid on every page, in tenths of a millimetre.
  int HeaderSize = 0;
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
};

// Prints every cell of aView's grid with the view's column widths, row heights and font (no
// sizing of rows or columns to their texts): the texts with their alignment and colours, merged
// cells merged, check boxes and radio buttons by the text of their cell only. The grid prints at
// its screen size, made smaller down to 60 % of it where that makes it fit the page's width. Rows
// that do not fit go on following pages, columns that still do not fit on further pages to the
// right; the fixed rows and columns are repeated on every page. Returns the number of pages;
// raises when the printer cannot be opened.
int PrintGrid(const TGridView& aView, QPrinter& aPrinter, const TGridPrintOptions& aOptions);

// Prints aWidget as it shows, on one page: at its screen size, made smaller where it would not
// fit. Raises when the printer cannot be opened.
void PrintWidget(QWidget& aWidget, QPrinter& aPrinter);

// Prints a report page on as many pages as it needs, as the screen shows it: a word or number
// never breaks within itself (a table too wide for the page makes the whole page smaller), and a
// heading that would stand at the foot of a page goes to the next page with what follows it.
// Returns the number of pages; raises when the printer cannot be opened.
int PrintDocument(const QTextDocument& aDocument, QPrinter& aPrinter);

// Sets aPrinter to the dialogs service's default printer; raises "There is no default printer."
// when there is none.
void DefaultPrinterFor(QPrinter& aPrinter);

/*
 * Hands the parent to QWidget, which then owns the page.
 */
#include "analysis/UOptionsFrame.h"

TOptionsFrame::TOptionsFrame(QWidget* aParent) : QWidget(aParent) {}

#pragma once
// Window captions shown whole: a window manager writes a window's caption and the program's name
// into its title bar beside an icon and three buttons, and cuts what does not fit.

class QWidget;

// The width at which the title bar of aWindow shows its caption whole.
int CaptionWidth(const QWidget& aWindow);
// Keeps aWindow at least CaptionWidth wide, also after a change of its caption, and as wide as its
// content needs.
void KeepCaptionWhole(QWidget& aWindow);

// Arithmetic of the dialog layout: scaling the 96-DPI description to the
// display, and centring a window on the screen.
#pragma once

// Character height of the dialog font for a display of `dpi` pixels per inch:
// 11 pixels at 96, scaled by the resolution.
int DialogFontCharHeight(int dpi);

// A layout value designed for a text height of 13 pixels, scaled to the font's
// actual text height.
int ScaleLayoutValue(int value, int textHeight);

struct Point {
  int x;
  int y;
};

// Top-left corner that centres a window on the screen; halves are truncated
// and negative results raised to 0.
Point CenteredOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

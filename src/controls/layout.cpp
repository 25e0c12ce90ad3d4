/*
 * Stateless integer arithmetic that sizes and places dialogs.
 */
#include "controls/layout.h"

#include <windows.h>

// MulDiv rounds to nearest: 120 dpi gives 13.75, so 14.
int DialogFontCharHeight(int dpi) { return MulDiv(11, dpi, 96); }

int ScaleLayoutValue(int value, int textHeight) { return MulDiv(value, textHeight, 13); }

Point CenteredOrigin(int screenWidth, int screenHeight, int windowWidth, int windowHeight) {
  const int x = (screenWidth - windowWidth) / 2;
  const int y = (screenHeight - windowHeight) / 2;
  // An oversized window keeps its top-left corner on screen.
  return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

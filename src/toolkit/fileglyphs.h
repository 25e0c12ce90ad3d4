// The small pictures of the file controls, drawn with GDI into a square box:
// folders (open, current, closed) and drive types.
#pragma once

#include <windows.h>

#include "toolkit/dirrules.h"

void DrawFolderPicture(HDC dc, const RECT& box, FolderPicture picture);
void DrawDrivePicture(HDC dc, const RECT& box, DriveKind kind);

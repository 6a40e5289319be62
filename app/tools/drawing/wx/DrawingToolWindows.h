#pragma once
// The drawing tools' windows on wx: the attribute dialog (2100) over CAttrTrackMenuDlg and the
// circle settings dialog (2101) over a CircleRecord. DrawingToolWindowsStartup puts them into
// the drawing tools' hooks.
#include "platform/KwRecords.h"

class wxDialog;
class wxWindow;
class CAttrTrackMenuDlg;
class CircleRecord;

void DrawingToolWindowsStartup();
// The circle settings dialog over `record` (not shown); OK writes the choice into it.
wxDialog* CreateCircleDialog(CircleRecord& record, wxWindow* parent);

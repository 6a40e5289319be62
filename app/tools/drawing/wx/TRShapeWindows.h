#pragma once
// The drawing tool's windows on wx: the palette (2014), the measure window (2023), the
// circle method dialog (2020), the radius dialog (2099) and the element property dialog
// (2098). TRShapeWindowsStartup puts them into the drawing tool's hooks and registers their
// control tables.
#include <cstdint>

class wxDialog;
class wxWindow;
class CTRShapeMenuDlg;
struct CircleMethodChoice;

void TRShapeWindowsStartup();
// The property dialog over `logic` (not shown).
wxDialog* CreateTRShapeMenuDialog(CTRShapeMenuDlg& logic, wxWindow* parent);
// The circle method dialog (withMethod) or the radius dialog over `choice` (not shown).
wxDialog* CreateCircleMethodDialog(CircleMethodChoice& choice, bool withMethod, wxWindow* parent);

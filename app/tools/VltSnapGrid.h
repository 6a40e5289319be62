#pragma once
// The map grid as items of a temporary layer, for snapping to grid lines and crossings: one
// point per crossing and one two-point arc per line, for the view's visible area only, in
// plane rectangular, degree, UTM or paper-millimetre grid coordinates, with the spacing of the
// display mode or chosen from the zoom. The layer's nearest-item search then finds grid
// positions as it finds other items.
#include <cstdint>

class VltLayer;
class VltDispMode;
class VltMgr;
class VltTrackView;

// Fills the temporary layer (which carries a copy of the current layer's descriptor) with the
// grid of the display mode for the view's visible area. False when the grid is off or its
// kind cannot be generated. A grid too dense to be useful is left empty but counts as made
// (the paper kind answers false when both spacings fall below a centimetre on screen).
bool AddGrid(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view);
bool AddGridPlaneRect(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view);
bool AddGridDeg(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view);
bool AddGridUtm(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view);
bool AddGridPaper(VltLayer& grid, VltDispMode& mode, VltMgr& project, VltTrackView& view);

// Rounds an automatic spacing in degrees to 1, 2, 5, 10, 15, 20, 30 or 60 degrees, minutes or
// seconds.
double NiceDmsStep(double value);
// Rounds an automatic spacing to 1, 2, 5 or 10 times a power of ten (0 for values below 1e-100).
double NiceDecimalStep(double value);

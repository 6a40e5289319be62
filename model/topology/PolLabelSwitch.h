#pragma once
// The process-wide mask-search switch of polygon label points: on from start-up, it lets
// polygons without holes use the raster label finder and makes every answer checked
// against the polygon tree. Operations that retry a label search turn it off only around
// the nested call; the painters read it too. Main thread only.
#include <cstdint>

int32_t& PolLabelMaskSearch();

#pragma once
// Which classes of displaced lines are drawn: lines at their true place, the sources of
// displaced lines and the displaced copies, as the integer field "転位フラグ" of a layer's
// arc table marks them (0, 1, 2). The choice is kept in the project's keys and applied to
// the display-off bit of every arc that carries the flag.
#include <array>
#include <cstdint>
#include <functional>

class VltMgr;

struct DisplacementChoice {
  std::array<int32_t, 3> shown{1, 1, 1};  // not displaced, source, displaced
};

// The project's keys, 1 where absent.
DisplacementChoice LoadDisplacementChoice(VltMgr& project);
void StoreDisplacementChoice(VltMgr& project, const DisplacementChoice& choice);
// Shows or hides every live arc of every layer by its flag class; true when an arc had one.
bool ApplyDisplacementDisplay(VltMgr* project);

// The displacement display command: `ask` edits the choice (true on OK); after OK the choice
// is stored and applied and `redraw` runs when an arc was affected. 1 done, -4 no arc has a
// flag class, 9 cancelled, -2 without a project.
int32_t RunDisplacementDisplay(VltMgr* project, const std::function<bool(DisplacementChoice&)>& ask,
                               const std::function<void()>& redraw);

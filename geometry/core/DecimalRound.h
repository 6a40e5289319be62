#pragma once
// Decimal rounding and number cleaning, shared with the foundation.
#include "foundation/KwDecimalRound.h"

// System headers that most of the project's files include, precompiled once per target
// (trh_precompile_system_headers in cmake/TrHound.cmake). Only headers that never change
// with the project's code belong here, so that no edit rebuilds more than it did.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The drawing headers that the platform's graphics types bring into most of the rendering code.
#if __has_include(<cairo.h>) && __has_include(<pango/pangocairo.h>)
#include <cairo.h>
#include <pango/pangocairo.h>
#endif

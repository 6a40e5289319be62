#pragma once
// With TRH_WINDOW_SHOTS set to a folder, a picture of the screen goes there under `name`
// (for looking at the drawing tools' windows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/ui/UiTestSession.h"

inline void ShowForALook(const char* name) {
  if (const char* dir = std::getenv("TRH_WINDOW_SHOTS")) {
    ui_test::Settle(300);
    const std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | convert xwd:- ") + dir + "/" + name + ".png";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
}

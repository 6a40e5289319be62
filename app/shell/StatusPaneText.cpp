#include "app/shell/StatusPaneText.h"

#include "app/shell/CMainFrame.h"

int SetStatusPaneText(int pane, const char16_t* text, int width) {
  CMainFrame* frame = GetMainFrame();
  return frame ? frame->SetPaneTextEx(pane, text, 0, width) : 0;
}

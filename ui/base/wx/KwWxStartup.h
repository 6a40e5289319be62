#pragma once
// The user interface's start-up once wx runs (after wxEntryStart or in wxApp::OnInit), and its
// shut-down before wx ends (wxApp::OnExit). See ui/base/KwUiStartup.h for the part before.
//
// KwWxUiStartup: the screen's dpi; the interface's face names join the font resolver; the
// registered names are bound (clipboard formats as X atoms, equal in every program on the
// display; window messages from 0xC000); the message font, theme colours, safe pump and Escape
// key providers; the wx services (file dialogs, clipboard, monitors, screen capture); the
// painters' cancel poller.
class Runtime;

void KwWxUiStartup(Runtime& runtime);
void KwWxUiShutdown(Runtime& runtime);

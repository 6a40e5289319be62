#pragma once
// The online library's place in the program's start-up (after the model's): registers the
// web tile layer with the kept-object hand-off, so the project's web tile slots hold live
// layers, and makes the Runtime's tile services.
class Runtime;

void VltOnlineStartup(Runtime& runtime);

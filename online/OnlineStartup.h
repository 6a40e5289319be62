#pragma once
// The online library's place in the program's start-up (after the model's): registers the
// web tile layer and the WMS and WMTS clients with the kept-object hand-off, so the
// project's web tile slots and client lists hold live objects, and makes the Runtime's tile services.
class Runtime;

void VltOnlineStartup(Runtime& runtime);

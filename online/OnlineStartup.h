#pragma once
// The online library's place in the program's start-up (after the model's): registers the
// web tile layer, the WMS and WMTS clients and the wide-area vector set with the kept-object
// hand-off, so the project's web tile, client and wide-area slots hold live objects; installs
// the wide-area load-layer callback and makes the Runtime's tile services.
class Runtime;

void VltOnlineStartup(Runtime& runtime);

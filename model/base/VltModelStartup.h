#pragma once
// The model's start-up is defined with the project manager, the top of the model
// (model/project/VltModelStartup.h); this declaration keeps older includes building.
class Runtime;

void VltModelStartup(Runtime& runtime);

#pragma once
// The model's place in the program's start-up (KwStartupSlots::model): registers the
// model classes that files name with the class registry and adds the model's process-wide
// services to the Runtime. Later parts of the model add their own steps here.
class Runtime;

void VltModelStartup(Runtime& runtime);

#pragma once
// Connects the quick-shape sets to the projects of the model: the project readers make
// real VltQShape sets by class name, a set asks its owning project to record the undo
// step of an added element and for the coordinate system of its current layer, and the
// project's undo histories read, put back and remove quick-shape elements through it.
// Called by the program's start-up after the model's, and by tests that need the link.
class Runtime;

void VltQShapeStartup(Runtime& runtime);

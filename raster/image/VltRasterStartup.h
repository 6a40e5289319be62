#pragma once
// The raster library's place in the program's start-up (called from the model's slot,
// after the model's own start-up): registers VltImage as a class that files name and as
// the hand-off class "VltImage" (project and layer readers then make real images, not
// kept bodies), installs the layers' image factory and the codec of the picture files
// that XML documents reference, and receives the "ImageCoordInit" default descriptor.
class Runtime;

void VltRasterStartup(Runtime& runtime);

// The wide-area raster set's part of the start-up (raster/widearea): registers the set and
// layer classes and makes the set the class of the project's held wide-area slot.
void VltWideAreaStartup(Runtime& runtime);

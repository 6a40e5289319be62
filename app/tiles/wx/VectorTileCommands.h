#pragma once
// Registers the vector tile download (ids 41111-41139) with the document's dispatcher.
void RegisterVectorTileCommandHandlers();

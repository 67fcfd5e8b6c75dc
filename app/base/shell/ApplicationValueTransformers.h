// Registers the application's value transformers by name at start-up. The byte, file-name, archive
// description and icon transformers belong to the archive window; until it exists they pass their value
// through unchanged.
#pragma once

namespace quova {

void registerApplicationValueTransformers();

}  // namespace quova

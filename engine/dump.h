// Describes a node tree as JSON, in the shape of the script runner's dumps.
#pragma once

#include "engine/json.h"
#include "engine/node.h"

namespace engine {

void dumpNode(Json& out, Node* node);

}  // namespace engine

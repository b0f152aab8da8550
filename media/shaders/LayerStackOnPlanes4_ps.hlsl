#define LAYERS 4
#define ON_PLANES
#include "LayerStack.hlsli"

#define LAYERS 3
#define ON_PLANES
#include "LayerStack.hlsli"

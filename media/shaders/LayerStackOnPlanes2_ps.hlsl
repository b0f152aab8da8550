#define LAYERS 2
#define ON_PLANES
#include "LayerStack.hlsli"

#define LAYERS 5
#define ON_PLANES
#include "LayerStack.hlsli"

#define LAYERS 6
#define ON_PLANES
#include "LayerStack.hlsli"

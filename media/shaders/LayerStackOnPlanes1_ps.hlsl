#define LAYERS 1
#define ON_PLANES
#include "LayerStack.hlsli"

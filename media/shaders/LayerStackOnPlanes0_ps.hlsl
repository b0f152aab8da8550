#define LAYERS 0
#define ON_PLANES
#include "LayerStack.hlsli"

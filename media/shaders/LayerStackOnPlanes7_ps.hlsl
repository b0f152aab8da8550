#define LAYERS 7
#define ON_PLANES
#include "LayerStack.hlsli"

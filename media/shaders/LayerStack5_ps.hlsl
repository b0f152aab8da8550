#define LAYERS 5
#include "LayerStack.hlsli"

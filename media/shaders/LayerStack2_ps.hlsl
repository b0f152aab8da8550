#define LAYERS 2
#include "LayerStack.hlsli"

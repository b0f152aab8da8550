#define LAYERS 4
#include "LayerStack.hlsli"

#pragma once

// The vertex records of the vertex lists: a position, optionally a normal, then a 16-byte payload (texture
// coordinates and alpha, or a colour). All fields are 32-bit floats.
namespace Media {

struct VXYZ_UV {
  float x, y, z;
  float u, v;
  float alpha;
  float unused;  // read by no shader; written 0
};
static_assert(sizeof(VXYZ_UV) == 28);

struct VXYZ_UV_NORM {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float alpha;
  float unused;
};
static_assert(sizeof(VXYZ_UV_NORM) == 40);

struct VXYZ_COL {
  float x, y, z;
  float r, g, b, a;
};
static_assert(sizeof(VXYZ_COL) == 28);

struct VXYZ_COL_NORM {
  float x, y, z;
  float nx, ny, nz;
  float r, g, b, a;
};
static_assert(sizeof(VXYZ_COL_NORM) == 40);

// The two forms the GPU is fed: position + payload (28 bytes) and position + normal + payload (40 bytes).
struct Vertex28 {
  float position[3];
  float payload[4];
};
struct Vertex40 {
  float position[3];
  float normal[3];
  float payload[4];
};

}  // namespace Media

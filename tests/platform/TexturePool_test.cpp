#include <gtest/gtest.h>

#include <memory>

#include "platform/gpu/TextureNative.h"
#include "platform/gpu/TexturePool.h"

namespace {

// Objects without Vulkan handles: the pool's bookkeeping is what is looked at, and releasing them destroys nothing.
std::unique_ptr<Gpu::Texture2D::Native> native(VkDeviceSize bytes) {
  auto n = std::make_unique<Gpu::Texture2D::Native>();
  n->bytes = bytes;
  return n;
}

Gpu::Texture2DDesc desc(uint32_t width, uint32_t height) {
  Gpu::Texture2DDesc d;
  d.width = width;
  d.height = height;
  d.format = 10;
  d.bindFlags = Gpu::kBindShaderResource | Gpu::kBindRenderTarget;
  return d;
}

// What goes is kept for the next texture of its description, within the byte bound: the textures given back
// longest ago go first, so a size the frames no longer ask for ages out behind the ones in use.
TEST(TexturePool, KeepsWithinItsBoundAndTheOldestGoFirst) {
  Gpu::TexturePool pool(VK_NULL_HANDLE, 100);
  const Gpu::Texture2DDesc small = desc(4, 4), large = desc(8, 8);

  auto first = native(40), second = native(40), third = native(40);
  const Gpu::Texture2D::Native* secondAddress = second.get();
  const Gpu::Texture2D::Native* thirdAddress = third.get();
  pool.giveBack(small, std::move(first));
  pool.giveBack(small, std::move(second));
  pool.giveBack(large, std::move(third));  // past the bound: the first goes
  EXPECT_EQ(pool.keptBytes(), 80u);

  EXPECT_EQ(pool.take(large).get(), thirdAddress);
  EXPECT_EQ(pool.take(small).get(), secondAddress);
  EXPECT_EQ(pool.take(small), nullptr);
  EXPECT_EQ(pool.take(desc(4, 8)), nullptr);  // another description never takes them
  EXPECT_EQ(pool.keptBytes(), 0u);
  EXPECT_EQ(pool.reused(), 2u);

  // The size changes: the new one's textures push the old ones out.
  pool.giveBack(small, native(30));
  for (int i = 0; i < 3; ++i) pool.giveBack(large, native(30));
  EXPECT_EQ(pool.keptBytes(), 90u);
  EXPECT_EQ(pool.take(small), nullptr);

  // One larger than the bound is not kept at all.
  pool.giveBack(large, native(101));
  EXPECT_EQ(pool.keptBytes(), 0u);
}

// What the frames stop asking for goes once kStaleTakes takes have passed it by, though it is far within the
// bound; what they keep taking stays, and an idle pool (no takes) keeps everything.
TEST(TexturePool, TexturesNoTakeAsksForAgeOut) {
  Gpu::TexturePool pool(VK_NULL_HANDLE, 1000);
  const Gpu::Texture2DDesc old = desc(4, 4), used = desc(8, 8), other = desc(2, 2);
  pool.giveBack(old, native(10));
  pool.giveBack(used, native(20));
  for (uint64_t i = 0; i + 1 < Gpu::TexturePool::kStaleTakes; ++i) {
    auto taken = pool.take(used);
    ASSERT_NE(taken, nullptr);
    pool.giveBack(used, std::move(taken));
  }
  EXPECT_EQ(pool.keptBytes(), 30u);  // the old one still within its takes
  EXPECT_EQ(pool.take(other), nullptr);
  EXPECT_EQ(pool.keptBytes(), 30u);
  EXPECT_EQ(pool.take(other), nullptr);  // one take too many for it
  EXPECT_EQ(pool.keptBytes(), 20u);
  EXPECT_EQ(pool.take(old), nullptr);
  EXPECT_NE(pool.take(used), nullptr);
}

// A trim keeps at most the bytes asked for, the textures given back last; what a frame asks for is counted over
// the textures taken from the pool and those made because none was kept.
TEST(TexturePool, TrimKeepsTheLastGivenBackAndAskedBytesCountEveryTexture) {
  Gpu::TexturePool pool(VK_NULL_HANDLE, 1000);
  const Gpu::Texture2DDesc a = desc(4, 4), b = desc(8, 8);
  pool.giveBack(a, native(30));
  pool.giveBack(b, native(40));
  pool.giveBack(a, native(30));
  EXPECT_EQ(pool.askedBytes(), 0u);
  pool.trim(100);
  EXPECT_EQ(pool.keptBytes(), 100u);
  pool.trim(75);  // the first one given back goes
  EXPECT_EQ(pool.keptBytes(), 70u);
  EXPECT_NE(pool.take(b), nullptr);
  EXPECT_EQ(pool.askedBytes(), 40u);
  pool.countMade(50);
  EXPECT_EQ(pool.askedBytes(), 90u);
  pool.trim(0);
  EXPECT_EQ(pool.keptBytes(), 0u);
  EXPECT_EQ(pool.take(a), nullptr);
}

}  // namespace

// The default allocator's small-block pool: blocks keep their bytes across every kind of resize,
// and freed blocks are reused without overlapping live ones.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lpool.h"

namespace {

struct PoolFixture : ::testing::Test {
  SmallBlockPool* mPool = luaM_newpool();
  ~PoolFixture() override { luaM_freepool(mPool); }

  void* Resize(void* block, size_t oldsize, size_t newsize) { return luaM_poolalloc(mPool, block, oldsize, newsize, 0, 0); }

  static void Fill(void* block, size_t size, unsigned char seed) {
    for (size_t i = 0; i < size; i++) static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(seed + i);
  }

  static bool Holds(const void* block, size_t size, unsigned char seed) {
    for (size_t i = 0; i < size; i++) {
      if (static_cast<const unsigned char*>(block)[i] != static_cast<unsigned char>(seed + i)) return false;
    }
    return true;
  }
};

TEST_F(PoolFixture, ResizesKeepTheBytesWithinAndAcrossSizeClassesAndToLargeAndMappedBlocks) {
  struct Step {
    size_t from;
    size_t to;
  };
  constexpr size_t kMiB = size_t{1} << 20;  // blocks of a megabyte or more are mapped on their own
  const Step steps[] = {{1, 15},        {15, 16},    {16, 17},     {17, 200},       {200, 256},
                        {256, 257},     {257, 5000}, {5000, 300},  {300, 40},       {40, 8},
                        {8, 3 * kMiB},  {3 * kMiB, 5 * kMiB},      {5 * kMiB, 5 * kMiB + 1},
                        {5 * kMiB + 1, 6000},        {6000, kMiB}, {kMiB, 40}};
  size_t size = steps[0].from;
  void* block = Resize(nullptr, 0, size);
  ASSERT_NE(block, nullptr);
  Fill(block, size, 7);
  for (const Step& step : steps) {
    ASSERT_EQ(step.from, size);
    block = Resize(block, step.from, step.to);
    ASSERT_NE(block, nullptr);
    size_t kept = step.from < step.to ? step.from : step.to;
    EXPECT_TRUE(Holds(block, kept, 7)) << step.from << " -> " << step.to;
    Fill(block, step.to, 7);
    size = step.to;
  }
  EXPECT_EQ(Resize(block, size, 0), nullptr);
}

TEST_F(PoolFixture, FreedBlocksAreReusedWithoutOverlappingLiveOnes) {
  constexpr int kBlocks = 20000;  // more slabs' worth than are taken one by one before chunks
  std::vector<void*> blocks;
  for (int i = 0; i < kBlocks; i++) {
    size_t size = 8 + static_cast<size_t>(i % 30) * 8;
    void* b = Resize(nullptr, 0, size);
    ASSERT_NE(b, nullptr);
    Fill(b, size, static_cast<unsigned char>(i));
    blocks.push_back(b);
  }
  for (int i = 0; i < kBlocks; i += 2) blocks[i] = Resize(blocks[i], 8 + static_cast<size_t>(i % 30) * 8, 0);
  for (int i = 0; i < kBlocks; i += 2) {  // refill the holes with blocks of the same sizes
    size_t size = 8 + static_cast<size_t>(i % 30) * 8;
    blocks[i] = Resize(nullptr, 0, size);
    ASSERT_NE(blocks[i], nullptr);
    Fill(blocks[i], size, static_cast<unsigned char>(i + 1));
  }
  for (int i = 0; i < kBlocks; i++) {
    size_t size = 8 + static_cast<size_t>(i % 30) * 8;
    EXPECT_TRUE(Holds(blocks[i], size, static_cast<unsigned char>(i % 2 == 0 ? i + 1 : i))) << i;
  }
  for (int i = 0; i < kBlocks; i++) Resize(blocks[i], 8 + static_cast<size_t>(i % 30) * 8, 0);
}

TEST_F(PoolFixture, FreedMappingsServeLaterBlocksWhichKeepTheirBytesApartFromLiveOnes) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Step {
    int slot;
    size_t size;  // the slot's block is resized to this (0: freed)
  };
  // Freed mappings are kept as spares: taken whole or cut down for new blocks and for grown ones
  // (a copy), the smallest given up when more are freed than are kept.
  const Step steps[] = {{0, 7 * kMiB}, {1, kMiB},     {0, 0},        {1, 5 * kMiB}, {2, 3 * kMiB}, {3, kMiB},
                        {4, 9 * kMiB}, {5, 2 * kMiB}, {4, 0},        {2, 0},        {3, 0},        {5, 0},
                        {6, kMiB},     {1, 0},        {7, 11 * kMiB}, {6, 8 * kMiB}, {0, 3 * kMiB}};
  constexpr int kSlots = 8;
  void* blocks[kSlots] = {};
  size_t sizes[kSlots] = {};
  for (const Step& step : steps) {
    int i = step.slot;
    blocks[i] = Resize(blocks[i], sizes[i], step.size);
    size_t kept = sizes[i] < step.size ? sizes[i] : step.size;
    EXPECT_TRUE(Holds(blocks[i], kept, static_cast<unsigned char>(i))) << "slot " << i << " to " << step.size;
    sizes[i] = step.size;
    if (step.size > 0) {
      ASSERT_NE(blocks[i], nullptr);
      Fill(blocks[i], step.size, static_cast<unsigned char>(i));
    }
    for (int j = 0; j < kSlots; j++) EXPECT_TRUE(Holds(blocks[j], sizes[j], static_cast<unsigned char>(j))) << j;
  }
  for (int i = 0; i < kSlots; i++) Resize(blocks[i], sizes[i], 0);
}

TEST_F(PoolFixture, GrownBlocksAreZeroPastTheirOldSizeWhicheverWayTheyGrow) {
  constexpr size_t kMiB = size_t{1} << 20;
  struct Step {
    int slot;
    size_t size;  // the slot's block is resized to this (0: freed); a larger size grows it zeroed
  };
  // Fresh mappings, spares left dirty by their last blocks (taken new and for a copy), slack of a
  // mapping written before a shrink, and a mapping extended in place, besides pooled and C blocks.
  const Step steps[] = {{0, 2 * kMiB}, {0, 100},    {0, 104},          {0, 200},     {0, 5000},
                        {0, 300},      {1, 16 * kMiB}, {2, 4 * kMiB},  {1, 0},       {2, 0},
                        {0, 3 * kMiB}, {0, 7 * kMiB / 2}, {0, 3 * kMiB}, {0, 39 * kMiB / 10},
                        {0, 13 * kMiB}, {0, 20 * kMiB}, {3, 2 * kMiB}};
  constexpr int kSlots = 4;
  void* blocks[kSlots] = {};
  size_t sizes[kSlots] = {};
  for (const Step& step : steps) {
    int i = step.slot;
    size_t old = sizes[i];
    blocks[i] = step.size > old ? luaM_poolgrowzeroed(mPool, blocks[i], old, step.size) : Resize(blocks[i], old, step.size);
    sizes[i] = step.size;
    if (step.size == 0) continue;
    ASSERT_NE(blocks[i], nullptr);
    size_t kept = old < step.size ? old : step.size;
    EXPECT_TRUE(Holds(blocks[i], kept, static_cast<unsigned char>(i + 1))) << "slot " << i << " to " << step.size;
    const unsigned char* bytes = static_cast<const unsigned char*>(blocks[i]);
    size_t firstset = kept;  // the first byte past the kept ones that is not zero
    while (firstset < step.size && bytes[firstset] == 0) firstset++;
    EXPECT_EQ(firstset, step.size) << "slot " << i << " from " << old << " to " << step.size;
    Fill(blocks[i], step.size, static_cast<unsigned char>(i + 1));  // leaves the bytes that a later block may get
  }
  for (int i = 0; i < kSlots; i++) Resize(blocks[i], sizes[i], 0);
}

}  // namespace

namespace {

TEST(CheckedAllocator, KeepsTheBytesAcrossResizes) {
  void* block = luaM_checkedalloc(nullptr, nullptr, 0, 24, 0, 0);
  ASSERT_NE(block, nullptr);
  memcpy(block, "twenty-three characters", 24);
  block = luaM_checkedalloc(nullptr, block, 24, 4000, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memcmp(block, "twenty-three characters", 24), 0);
  EXPECT_EQ(luaM_checkedalloc(nullptr, block, 4000, 0, 0, 0), nullptr);
}

TEST(CheckedAllocatorDeathTest, AWrongOldSizeStopsTheProgram) {
  void* block = luaM_checkedalloc(nullptr, nullptr, 0, 32, 0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_DEATH(luaM_checkedalloc(nullptr, block, 31, 0, 0, 0), "block of 32 bytes resized or freed as 31 bytes");
  luaM_checkedalloc(nullptr, block, 32, 0, 0, 0);
}

}  // namespace

// The background sink against what its target receives: every byte once
// and in order, whatever mix of copied writes and handed-over blocks
// brought it, and nothing after the first failed write.
#include "io/listing_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "io/background_sink.h"
#include "support/scripted_sink.h"

namespace listprep {
namespace {

constexpr std::size_t kBlock = listing_writer::kBlockSize;

using testing::scripted_sink;

// A target that pauses for a moment at every eighth write, so that the
// sink's slots fill up.  Only the sink's thread writes to it; look at it
// after finish().
void make_slow(scripted_sink& target) {
  target.on_write([&target](std::string_view) {
    if ((target.writes + 1) % 8 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

std::string random_bytes(std::mt19937& random, std::size_t n) {
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(BackgroundSink, MixedWritesReachTheTargetInOrder) {
  // Many more blocks than slots, of sizes from nothing to more than a
  // block, some copied and some handed over; handed-over buffers are
  // sometimes smaller than a block.  The buffer handed back is scribbled
  // over at once: if the sink still needed it, the target would see it.
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow target" : "fast target");
    std::mt19937 random(slow ? 2 : 1);
    scripted_sink target;
    if (slow) make_slow(target);
    background_sink sink(target);
    std::string expected;
    byte_block buffer(kBlock);
    for (int i = 0; i < 150; ++i) {
      const std::size_t sizes[] = {0,      1 + random() % 100, kBlock - 1,
                                   kBlock, kBlock + 1,         2 * kBlock + 3};
      const std::size_t size =
          random() % 3 == 0 ? sizes[random() % 6] : 1 + random() % 5000;
      const std::string bytes = random_bytes(random, size);
      expected += bytes;
      switch (random() % 3) {
        case 0:
          ASSERT_TRUE(sink.write(bytes));
          break;
        case 1:  // the buffer a writer would have, grown for a long line
          if (buffer.size() < size) buffer.resize(size);
          std::copy(bytes.begin(), bytes.end(), buffer.begin());
          ASSERT_TRUE(sink.write_block(buffer, size));
          break;
        default:  // a buffer of just the bytes
          buffer.assign(bytes.begin(), bytes.end());
          ASSERT_TRUE(sink.write_block(buffer, size));
          break;
      }
      ASSERT_GE(buffer.size(), kBlock);
      std::fill(buffer.begin(), buffer.end(), '#');
    }
    ASSERT_TRUE(sink.finish());
    EXPECT_TRUE(target.text == expected)
        << "target got " << target.text.size() << " bytes, expected "
        << expected.size();
  }
}

TEST(BackgroundSink, NothingReachesTheTargetAfterAFailedWrite) {
  // Calls alternate between copies and handed-over blocks, each of a
  // thousand bytes.  Every call up to the failing write is queued.  From
  // the call that needs that write's slot again on, the failure is known,
  // so that call and every later one say false.
  constexpr std::size_t kSlots = background_sink::kSlots;
  for (const std::size_t fail_at : {1u, 2u, 4u, 5u, 11u}) {
    SCOPED_TRACE(fail_at);
    scripted_sink target;
    target.failing_at_write(fail_at);
    background_sink sink(target);
    std::string before_failure;
    bool refused = false;
    for (std::size_t call = 1; call <= fail_at + kSlots + 4; ++call) {
      const std::string bytes(1000, static_cast<char>('a' + call % 26));
      if (call < fail_at) before_failure += bytes;
      byte_block buffer(bytes.begin(), bytes.end());
      const bool ok = call % 2 == 0 ? sink.write(bytes)
                                    : sink.write_block(buffer, bytes.size());
      if (call <= fail_at) {
        EXPECT_TRUE(ok) << call;
      }
      if (call >= fail_at + kSlots) {
        EXPECT_FALSE(ok) << call;
      }
      if (refused) {
        EXPECT_FALSE(ok) << call;
      }
      refused = refused || !ok;
    }
    EXPECT_FALSE(sink.finish());
    EXPECT_FALSE(sink.finish());
    EXPECT_EQ(target.writes, fail_at);
    EXPECT_EQ(target.writes_after_failure, 0u);
    EXPECT_EQ(target.text, before_failure);
  }
}

TEST(BackgroundSink, FinishingTwiceOrOnlyByDestruction) {
  {
    scripted_sink target;
    background_sink sink(target);
    EXPECT_TRUE(sink.finish());
    EXPECT_TRUE(sink.finish());
    EXPECT_EQ(target.writes, 0u);
  }
  {
    scripted_sink target;
    background_sink sink(target);
    byte_block block = {'b', 'c', 'x'};
    ASSERT_TRUE(sink.write("a"));
    ASSERT_TRUE(sink.write_block(block, 2));
    EXPECT_TRUE(sink.finish());
    EXPECT_TRUE(sink.finish());
    EXPECT_EQ(target.text, "abc");
  }
  {
    scripted_sink target;
    {
      background_sink sink(target);
      ASSERT_TRUE(sink.write("queued, never finished"));
    }
    EXPECT_EQ(target.text, "queued, never finished");
  }
}

TEST(ListingWriter, SameListingThroughTheBackgroundSink) {
  // Lines of every length up to a few hundred, and lines longer than a
  // block, which the writer hands on as copies rather than blocks.
  string_sink direct;
  scripted_sink behind_target;
  background_sink behind(behind_target);
  listing_writer to_direct(direct), to_behind(behind);
  for (std::size_t i = 0; i < 20000; ++i) {
    const std::string line =
        i % 5000 == 4999
            ? std::string(kBlock + i % 3, 'L')
            : std::string(i % 300, static_cast<char>('a' + i % 26));
    to_direct.write_line(line);
    to_behind.write_line(line);
  }
  ASSERT_TRUE(to_direct.flush());
  ASSERT_TRUE(to_behind.flush());
  ASSERT_TRUE(behind.finish());
  EXPECT_TRUE(behind_target.text == direct.text);
  EXPECT_EQ(behind_target.text.size(), direct.text.size());
}

}  // namespace
}  // namespace listprep

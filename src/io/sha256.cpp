/*
 * Computes SHA-256 incrementally and wraps a byte source so that what is read through it is hashed
 * on the way. Added bytes are cut into 64-byte blocks, each folded into the eight state words; a
 * remainder waits in a pending buffer for the next call. The digest pads through the same path, so
 * it changes the state and must come last, after the wrapped source has been drained.
 */
#include "io/sha256.h"

#include <cstring>
#include <vector>

namespace listprep {
namespace {

constexpr std::uint32_t kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1,
    0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3,
    0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786,
    0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
    0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
    0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a,
    0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// N must lie between 1 and 31, since a shift by 0 on one side means a shift by 32 on the other,
// which is undefined.
constexpr std::uint32_t rotate_right(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

}  // namespace

sha256::sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void sha256::block(const unsigned char* bytes) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are big-endian whatever the host's order. The casts come before the shifts so that a
    // high byte is not shifted into the sign bit of an int.
    w[i] = static_cast<std::uint32_t>(bytes[i * 4]) << 24 |
           static_cast<std::uint32_t>(bytes[i * 4 + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[i * 4 + 2]) << 8 |
           static_cast<std::uint32_t>(bytes[i * 4 + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotate_right(w[i - 15], 7) ^
                             rotate_right(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotate_right(w[i - 2], 17) ^
                             rotate_right(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0];
  std::uint32_t b = state_[1];
  std::uint32_t c = state_[2];
  std::uint32_t d = state_[3];
  std::uint32_t e = state_[4];
  std::uint32_t f = state_[5];
  std::uint32_t g = state_[6];
  std::uint32_t h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 =
        rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
    const std::uint32_t choice = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + choice + kRounds[i] + w[i];
    const std::uint32_t s0 =
        rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + majority;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old state, not replacing it, chains this block to those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void sha256::add(std::string_view bytes) {
  length_ += bytes.size();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t size = bytes.size();
  // Top up a partial block first; if it still isn't full, the bytes just wait. Past this point the
  // pending buffer is empty, so whole blocks are hashed straight from the caller's memory.
  if (pending_size_ > 0) {
    const std::size_t take = std::min(size, pending_.size() - pending_size_);
    std::memcpy(pending_.data() + pending_size_, data, take);
    pending_size_ += take;
    data += take;
    size -= take;
    if (pending_size_ < pending_.size()) return;
    block(pending_.data());
    pending_size_ = 0;
  }
  for (; size >= 64; data += 64, size -= 64) block(data);
  std::memcpy(pending_.data(), data, size);
  pending_size_ = size;
}

std::string sha256::hex_digest() {
  // Taken before the padding is added, because add() counts those bytes in length_ too.
  const std::uint64_t bits = length_ * 8;
  // A one bit, zeros up to 8 bytes before a block's end, the length.
  unsigned char tail[72] = {0x80};
  // The count includes the 0x80 byte. With 3 bytes pending it is 53, and 3 + 53 + 8 fills one
  // block; with 60 pending the length no longer fits, so it is 60 and two blocks are filled. The
  // longest tail, at 56 pending, is 64 + 8 = 72 bytes.
  const std::size_t zeros = (pending_size_ < 56 ? 56 : 120) - pending_size_;
  for (std::size_t i = 0; i < 8; ++i) {
    tail[zeros + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  }
  add(std::string_view(reinterpret_cast<const char*>(tail), zeros + 8));
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint32_t word : state_) {
    for (int shift = 28; shift >= 0; shift -= 4) {
      hex.push_back(kDigits[(word >> shift) & 0xf]);
    }
  }
  return hex;
}

std::ptrdiff_t hashing_source::read(char* buffer, std::size_t size) {
  const std::ptrdiff_t n = source_.read(buffer, size);
  // Hash just the bytes delivered, not the whole buffer; end (0) and failure (negative) pass
  // through unhashed.
  if (n > 0) {
    hash_.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    size_ += static_cast<std::uint64_t>(n);
  }
  return n;
}

bool hashing_source::read_to_end() {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    // Goes through this class's own read(), which does the hashing and counting; the buffer's
    // contents are then discarded.
    const std::ptrdiff_t n = read(buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) return true;
  }
}

}  // namespace listprep

// Buffers of bytes that are written before they are read: the reader's
// blocks of the capture and the listing's blocks on their way out.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace listprep {

// An allocator whose elements made without a value are left as they
// come, not zeroed: zeroing a block that is about to be filled is work
// for nothing.
template <typename T>
struct uninitialised_allocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = uninitialised_allocator<U>;
  };
  uninitialised_allocator() = default;
  template <typename U>
  uninitialised_allocator(
      const uninitialised_allocator<U>& /*other*/) noexcept {}

  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// A block of bytes: resizing it leaves the new bytes unset.
using byte_block = std::vector<char, uninitialised_allocator<char>>;

}  // namespace listprep

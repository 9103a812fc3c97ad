#pragma once
// Which bytes of a 16-byte chunk are a given byte, a bit for each (bit i
// for byte i): the readers of line-based texts look at sixteen bytes at a
// time before a byte-wise search pays. Every byte of the chunk must be
// readable.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

inline constexpr std::size_t kByteChunk = 16;

// The bytes at `at` that equal `c`.
inline std::uint32_t ChunkBytesEqual(const char* at, char c) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
#else
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kByteChunk; ++i)
    if (at[i] == c) bits |= std::uint32_t{1} << i;
  return bits;
#endif
}

// The bytes at `at` from `low` to `high` (as unsigned bytes, low <= high).
inline std::uint32_t ChunkBytesBetween(const char* at, char low, char high) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Shifted so that the range starts at zero, a byte is in it when it is
  // at most the range's width.
  const __m128i shifted = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
  const __m128i width = _mm_set1_epi8(static_cast<char>(static_cast<unsigned char>(high) - static_cast<unsigned char>(low)));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted)));
#else
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kByteChunk; ++i) {
    const auto byte = static_cast<unsigned char>(at[i]);
    if (byte >= static_cast<unsigned char>(low) && byte <= static_cast<unsigned char>(high)) bits |= std::uint32_t{1} << i;
  }
  return bits;
#endif
}

// The bytes at `at` that equal those at `pattern` (16 readable bytes too).
inline std::uint32_t ChunkBytesSame(const char* at, const char* pattern) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, other)));
#else
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kByteChunk; ++i)
    if (at[i] == pattern[i]) bits |= std::uint32_t{1} << i;
  return bits;
#endif
}

}  // namespace platform

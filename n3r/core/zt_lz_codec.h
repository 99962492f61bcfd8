// The toolkit's own LZ codec (compressed blocks of target versions below 39): tokens of up to 270
// literals and a back-reference of 4 to 273 bytes at a 16-bit distance into a 65,536-byte
// history primed with the preset dictionary; matches are found through hash chains keyed on four
// bytes, searching at most 65 chain entries.
#pragma once

#include <cstdint>
#include <memory>

#include "core/zt_compression.h"
#include "core/zt_fifo.h"

class ZT_LZ_Compressor : public ZT_Compressor {
public:
  static constexpr int32_t history_size = 65536;
  static constexpr int32_t max_literals = 270;
  static constexpr int32_t max_match = 273;

  // Allocates the history at full size once; throws ZT_Result 5 without memory.
  explicit ZT_LZ_Compressor(ZT_File& file);
  ZT_Result start() override;
  ZT_Result compress(int32_t count, const void* bytes) override;
  // Writes the pending match, the waiting literals, the end token 0 and "}".
  ZT_Result stop() override;

private:
  // The history holds the bytes from absolute position m_total - held on; a chain entry is an
  // absolute position + 1 (0 ends a chain), and entries older than the history are dead.
  int64_t oldest() const { return m_total - m_held; }
  uint8_t history_at(int64_t position) const { return m_history[position & (history_size - 1)]; }
  static uint32_t hash(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return ((((static_cast<uint32_t>(b3) * 8) ^ b2) * 4 ^ b1) * 8) ^ b0;
  }
  void prime_history();
  ZT_Result add_byte(uint8_t byte, bool as_literal);
  // Searches the chain from `entry` for a longer match of the buffered input.
  void find_match(int64_t entry);
  ZT_Result emit_match();
  ZT_Result emit_literals(int32_t count);
  ZT_Result put(const uint8_t* bytes, int32_t count);

  ZT_FIFO<uint8_t> m_input;
  std::unique_ptr<uint8_t[]> m_history;
  std::unique_ptr<int64_t[]> m_next;   // per history slot: the next older entry of its chain
  std::unique_ptr<int64_t[]> m_heads;  // per hash: the newest entry
  int64_t m_total = 0;
  int32_t m_held = 0;
  uint8_t m_literals[max_literals];
  int32_t m_literal_count = 0;
  int32_t m_match_length = 3;
  int64_t m_match = 0;  // entry of the current match, 0 for none
  bool m_match_complete = false;
  int32_t m_chain_steps = 0;
};

class ZT_LZ_DeCompressor : public ZT_DeCompressor {
public:
  explicit ZT_LZ_DeCompressor(ZT_File& file) : ZT_DeCompressor(file) {}
  // Primes the history with the dictionary for stream versions 23 and later.
  ZT_Result start() override;
  ZT_Result decompress(int32_t count, int32_t& got, void* buffer) override;

private:
  ZT_Result read_byte(uint8_t& byte, int32_t delivered);
  void remember(const uint8_t* bytes, int32_t count);

  int32_t m_stage = 1;
  int32_t m_match_length = 0;
  int32_t m_literal_count = 0;
  int32_t m_offset = 0;
  ZT_FIFO<uint8_t> m_history;
};

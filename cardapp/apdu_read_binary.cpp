// READ BINARY: one command by short file identifier for a short read near the
// start of a file, otherwise a SELECT and a series of 130-byte chunks.
#include <array>
#include <cstring>

#include "apdu_card.h"
#include "apdu_read_binary.h"
#include "apdu_exchange.h"
#include "card_result_codes.h"

namespace cardapp {
namespace {

constexpr int32_t kLargestOffset = 0x7FFF;  // READ BINARY offsets have 15 bits

int32_t ReadShort(int32_t fileId, int32_t offset, int32_t length, ByteArea out) {
  CommandApdu command;
  AssembleCommand(command, 0x00, 0xB0, 0x80 | (fileId & 0x1F), offset, nullptr, 0, length);
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  const int32_t copied = CopyToArea(response.data(), n, out);
  return copied < 0 ? copied : n;
}

// One chunk at chunkOffset; its le data bytes go to data and, when asked for,
// its status word to statusWord. Fewer data bytes than asked is refused: the
// result promises them.
int32_t ReadChunk(int32_t chunkOffset, int32_t le, uint8_t* data, uint8_t* statusWord) {
  CommandApdu command;
  AssembleCommand(command, 0x00, 0xB0, chunkOffset >> 8, chunkOffset & 0xFF, nullptr, 0, le);
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  if (n - kStatusWordSize < le) return CARD_E_CPU_EXCHANGE;
  std::memcpy(data, response.data(), static_cast<size_t>(le));
  if (statusWord != nullptr) std::memcpy(statusWord, response.data() + n - kStatusWordSize, kStatusWordSize);
  return 0;
}

int32_t ReadLong(int32_t fileId, int32_t offset, int32_t length, ByteArea out) {
  // The offset is at most 7FFF and the length at most out's size: no overflow.
  const int32_t lastChunkOffset = offset + (length - 1) / kReadBinaryChunk * kReadBinaryChunk;
  if (lastChunkOffset > kLargestOffset) return CARD_E_CPU_COMMAND_PARAMETER;

  const std::array<uint8_t, 2> identifier = {static_cast<uint8_t>(fileId >> 8), static_cast<uint8_t>(fileId)};
  ResponseArea selectAnswer;
  const int32_t selected = IccSelectFile(0x00, 0x00, identifier.data(), 2, selectAnswer);
  if (selected < 0) return selected;

  // The last chunk's status word follows the data. A length that is an exact
  // multiple of the chunk ends with its last full chunk: a READ BINARY for
  // zero bytes cannot be sent (Le 00 asks for up to 256).
  for (int32_t position = 0; position < length; position += kReadBinaryChunk) {
    const bool last = length - position <= kReadBinaryChunk;
    const int32_t le = last ? length - position : kReadBinaryChunk;
    const int32_t result =
        ReadChunk(offset + position, le, out.data + position, last ? out.data + length : nullptr);
    if (result < 0) return result;
  }
  return length + kStatusWordSize;
}

}  // namespace

int32_t IccReadBinary(int32_t fileId, int32_t offset, int32_t length, ByteArea out) {
  if (offset < 0 || offset > kLargestOffset || length < 1 || length > out.size - kStatusWordSize)
    return CARD_E_CPU_COMMAND_PARAMETER;
  if (offset < 255 && length < kReadBinaryChunk) return ReadShort(fileId, offset, length, out);
  return ReadLong(fileId, offset, length, out);
}

}  // namespace cardapp

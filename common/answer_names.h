// The names of the JSON answers that cardread --json prints and cardd serves,
// beside the holder fields' own (holder_line.h):
//   a card       the six fields by name (cardd puts "code": 0 before them)
//   a QR code    {"qr_text": ...}
//   a failure    {"code": N, "message": ...}, N the card library's result code
//   a refusal    {"error": word, "message": ...}, when there is no result code
//                to give (a holder line that does not split, a busy service)
#pragma once

namespace common::answer {

constexpr char kQrText[] = "qr_text";
constexpr char kCode[] = "code";
constexpr char kMessage[] = "message";
constexpr char kError[] = "error";

}  // namespace common::answer

#include "fault_plan.h"

namespace cardsim {
namespace {

constexpr const char* kNames[kOperationCount] = {
    "dev_open",
    "dev_close",
    "dev_beep",
    "rf_activate",
    "rf_transceive",
    "rf_halt_cpu",
    "rf_find",
    "rf_halt",
    "sam_reset",
    "sam_transceive",
    "sam_release",
    "m1_authenticate",
    "m1_read",
    "m1_write",
    "m1_init_value",
    "m1_read_value",
    "m1_increment",
    "m1_decrement",
    "m1_transfer",
    "m1_restore",
    "pad_load_main_key",
    "pad_load_work_key",
    "pad_select_work_key",
    "pad_set_pin_length",
    "pad_set_timeout",
    "pad_read_plain_pin",
    "pad_read_pin_block",
    "pad_set_mode",
    "IDCard_SetPhotoPath",
    "IDCard_ReadCard",
    "IDCard_GetCardInfo",
    "GetFileBase64Buffer",
    "DeleteOutputFile",
    "DeleteAllPicture",
    "GetTwoDimensionCode",
    "hy_open_device",
    "hy_set_scaner_backlight",
    "hy_GetTwoDimensionCode",
    "hy_close_device",
};

bool CountsFromLoad(Operation op) { return op == Operation::DevOpen || op == Operation::ScannerOpen; }

}  // namespace

const char* OperationName(Operation op) {
  size_t i = static_cast<size_t>(op);
  return i < kOperationCount ? kNames[i] : "";
}

bool OperationFromName(std::string_view name, Operation* op) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (name == kNames[i]) {
      *op = static_cast<Operation>(i);
      return true;
    }
  }
  return false;
}

void FaultPlan::StartSession() {
  for (size_t i = 0; i < kOperationCount; ++i)
    if (!CountsFromLoad(static_cast<Operation>(i))) calls_[i] = 0;
}

bool FaultPlan::Fails(Operation op) {
  int call = ++calls_[static_cast<size_t>(op)];
  for (const FailingOperation& f : profile_.failingOperations) {
    if (f.operation != op || call < f.fromCall) continue;
    if (f.count == 0 || call < f.fromCall + f.count) return true;
  }
  return false;
}

size_t FaultPlan::AnswerLength(Interface target, uint8_t ins, size_t length, size_t maximum) const {
  for (const AnswerLengthFault& f : profile_.answerLengths) {
    if (f.target != target || f.ins != ins) continue;
    size_t drop = static_cast<size_t>(f.dropBytes);
    length = drop < length ? length - drop : 0;
    length += static_cast<size_t>(f.addBytes);
    if (length > maximum) length = maximum;
  }
  return length;
}

}  // namespace cardsim

// The reader's identity-card module operations. The photo-path, conversion
// and clean-up operations name no handle: the module serves them alone.
#include "simulated_reader.h"

namespace cardsim {
namespace {

int32_t Outcome(bool done) { return done ? devops::status::kOk : devops::status::kRefused; }

}  // namespace

int32_t SimulatedReader::IdSetPhotoPath(const char* folder) {
  if (faults_.Fails(Operation::IdSetPhotoPath)) return devops::status::kInjectedFault;
  return Outcome(idCard_.SetPhotoPath(folder));
}

int32_t SimulatedReader::IdReadCard(int32_t handle, uint8_t* workArea) {
  return Admitted(handle, Operation::IdReadCard, [&] {
    if (workArea == nullptr) return devops::status::kBadArgument;
    if (!idCard_.HasCard()) return devops::status::kNoCard;
    // A card is there; the photo could not be written (no folder set, or not writable).
    return Outcome(idCard_.ReadCard());
  });
}

int32_t SimulatedReader::IdGetCardInfo(int32_t handle, int32_t item, char* text) {
  return Admitted(handle, Operation::IdGetCardInfo, [&] { return Outcome(idCard_.GetItem(item, text)); });
}

int32_t SimulatedReader::IdFileToBase64(const char* path, char* base64) {
  if (faults_.Fails(Operation::IdFileToBase64)) return devops::kSignedFailure;
  return idCard_.FileToBase64(path, base64);
}

int32_t SimulatedReader::IdDeleteOutputFile() {
  if (faults_.Fails(Operation::IdDeleteOutputFile)) return devops::status::kInjectedFault;
  idCard_.DeleteOutputFile();
  return devops::status::kOk;
}

int32_t SimulatedReader::IdDeleteAllPicture() {
  if (faults_.Fails(Operation::IdDeleteAllPicture)) return devops::status::kInjectedFault;
  idCard_.DeleteAllPicture();
  return devops::status::kOk;
}

}  // namespace cardsim

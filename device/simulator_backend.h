// The default backend: the simulated reader, in this process. Every operation
// goes straight to the reader of the same name.
#pragma once

#include <memory>
#include <utility>

#include "backend.h"
#include "simulated_reader.h"

namespace device {

class SimulatorBackend final : public DeviceBackend {
 public:
  explicit SimulatorBackend(std::unique_ptr<cardsim::SimulatedReader> reader) : reader_(std::move(reader)) {}

  cardsim::SimulatedReader& reader() { return *reader_; }

  bool HasOpenHandles() const override { return reader_->HasOpenHandles(); }
  int32_t Open(int32_t port, int32_t baud) override { return reader_->Open(port, baud); }
  int32_t Close(int32_t handle) override { return reader_->Close(handle); }
  int32_t Beep(int32_t handle, int32_t time, int32_t time2, int32_t count) override {
    return reader_->Beep(handle, time, time2, count);
  }
  int32_t RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, size_t answerCapacity,
                     uint8_t* answerLength) override {
    return reader_->RfActivate(handle, mode, serial, answer, answerCapacity, answerLength);
  }
  int32_t RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                       size_t responseCapacity, uint16_t* responseLength) override {
    return reader_->RfTransceive(handle, command, commandLength, response, responseCapacity, responseLength);
  }
  int32_t RfHaltCpu(int32_t handle) override { return reader_->RfHaltCpu(handle); }
  int32_t RfFind(int32_t handle, int32_t mode, uint8_t* serial) override {
    return reader_->RfFind(handle, mode, serial);
  }
  int32_t RfHalt(int32_t handle) override { return reader_->RfHalt(handle); }
  int32_t SamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, size_t answerCapacity,
                   uint8_t* answerLength) override {
    return reader_->SamReset(handle, slot, param, answer, answerCapacity, answerLength);
  }
  int32_t SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength, uint8_t* response,
                        size_t responseCapacity, uint16_t* responseLength) override {
    return reader_->SamTransceive(handle, slot, command, commandLength, response, responseCapacity, responseLength);
  }
  int32_t SamRelease(int32_t handle, int32_t slot) override { return reader_->SamRelease(handle, slot); }
  int32_t M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) override {
    return reader_->M1Authenticate(handle, keyType, block, key);
  }
  int32_t M1Read(int32_t handle, int32_t block, uint8_t* data) override { return reader_->M1Read(handle, block, data); }
  int32_t M1Write(int32_t handle, int32_t block, const uint8_t* data) override {
    return reader_->M1Write(handle, block, data);
  }
  int32_t M1InitValue(int32_t handle, int32_t block, int32_t value) override {
    return reader_->M1InitValue(handle, block, value);
  }
  int32_t M1ReadValue(int32_t handle, int32_t block, int32_t* value) override {
    return reader_->M1ReadValue(handle, block, value);
  }
  int32_t M1Increment(int32_t handle, int32_t block, int32_t value) override {
    return reader_->M1Increment(handle, block, value);
  }
  int32_t M1Decrement(int32_t handle, int32_t block, int32_t value) override {
    return reader_->M1Decrement(handle, block, value);
  }
  int32_t M1Transfer(int32_t handle, int32_t block) override { return reader_->M1Transfer(handle, block); }
  int32_t M1Restore(int32_t handle, int32_t block) override { return reader_->M1Restore(handle, block); }
  int32_t PadLoadMainKey(int32_t handle, int32_t a, int32_t b, int32_t c) override {
    return reader_->PadLoadMainKey(handle, a, b, c);
  }
  int32_t PadLoadWorkKey(int32_t handle, int32_t keyType, int32_t a, int32_t b, const char* keyHex) override {
    return reader_->PadLoadWorkKey(handle, keyType, a, b, keyHex);
  }
  int32_t PadSelectWorkKey(int32_t handle, int32_t a, int32_t b) override {
    return reader_->PadSelectWorkKey(handle, a, b);
  }
  int32_t PadSetPinLength(int32_t handle, int32_t length) override { return reader_->PadSetPinLength(handle, length); }
  int32_t PadSetTimeout(int32_t handle, int32_t seconds) override { return reader_->PadSetTimeout(handle, seconds); }
  int32_t PadReadPlainPin(int32_t handle, int32_t capacity, char* pinText) override {
    return reader_->PadReadPlainPin(handle, capacity, pinText);
  }
  int32_t PadReadPinBlock(int32_t handle, int32_t a, int32_t b, char* pinHex) override {
    return reader_->PadReadPinBlock(handle, a, b, pinHex);
  }
  int32_t PadSetMode(int32_t mode) override { return reader_->PadSetMode(mode); }
  int32_t IdSetPhotoPath(const char* folder) override { return reader_->IdSetPhotoPath(folder); }
  int32_t IdReadCard(int32_t handle, uint8_t* workArea) override { return reader_->IdReadCard(handle, workArea); }
  int32_t IdGetCardInfo(int32_t handle, int32_t item, char* text) override {
    return reader_->IdGetCardInfo(handle, item, text);
  }
  int32_t IdFileToBase64(const char* path, char* base64) override { return reader_->IdFileToBase64(path, base64); }
  int32_t IdDeleteOutputFile() override { return reader_->IdDeleteOutputFile(); }
  int32_t IdDeleteAllPicture() override { return reader_->IdDeleteAllPicture(); }
  int32_t ReaderQrCode(int32_t handle, int32_t scanParam, char* text) override {
    return reader_->ReaderQrCode(handle, scanParam, text);
  }
  int32_t ScannerOpen(int32_t port, int32_t baud) override { return reader_->ScannerOpen(port, baud); }
  int32_t ScannerBacklight(int32_t handle, int32_t on) override { return reader_->ScannerBacklight(handle, on); }
  int32_t ScannerQrCode(int32_t handle, int32_t scanParam, char* text) override {
    return reader_->ScannerQrCode(handle, scanParam, text);
  }
  int32_t ScannerClose(int32_t handle) override { return reader_->ScannerClose(handle); }

 private:
  std::unique_ptr<cardsim::SimulatedReader> reader_;
};

}  // namespace device

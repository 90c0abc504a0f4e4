// Model facts and the factory contents of the configuration blocks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emu/device.h"

namespace emu::detail {

enum class Family { k626M, k652M, k830T, k351H };

struct ModelInfo {
  const char* id;
  Family family;
  int channels;
  const char* firmware;    // newest firmware the emulator reports by default
  int link_type;           // unit type reported as LINKDEVICE (-1: MASTERNUM list)
  uint8_t discovery_type;  // type code of a discovery answer
};

const ModelInfo* FindModel(const std::string& id);

struct Size {
  int width;
  int height;
};
// Picture size of the live stream for a resolution (0 full, 1 half, 2 quarter).
Size FrameSizeFor(Family family, int resolution, int video_mode);

using Blocks = std::map<std::string, std::vector<uint8_t>>;

// Byte size of a configuration option, 0 for an unknown name (and for ALL).
size_t BlockSize(const std::string& option);
// Options that make up the "ALL" reply of a family, in wire order (ONLINE last).
std::vector<std::string> AllOrder(Family family);
// Factory contents of every block. `ip` is the device address (first octet first).
// The PPPOE block's layout follows the firmware: account at 4/36 (32 bytes
// each) from "1052" on the 626M family and "1007" on the others, else 36/52.
bool NewerPppoeLayout(const ModelInfo& model, const std::string& firmware);
void PutPppoe(std::vector<uint8_t>& block, const ModelInfo& model, const std::string& firmware,
              const std::string& user, const std::string& password);
Blocks FactoryBlocks(const DeviceConfig& config, const ModelInfo& model, const uint8_t ip[4],
                     uint16_t web_port);

// Little-endian field helpers.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v);
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v);
uint16_t Get16(const std::vector<uint8_t>& b, size_t at);
uint32_t Get32(const std::vector<uint8_t>& b, size_t at);
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const std::string& text);
std::string GetText(const std::vector<uint8_t>& b, size_t at, size_t width);

}  // namespace emu::detail

// The "ALL" reply cut into configuration blocks. Input: a flag byte (bit 0
// the family that ends with PERI, bit 1 the newer PPPOE layout), then the
// reply. A reply shorter than the family's fixed part leaves every block as
// it was; a longer one fills each block from its place in the reply, and
// ONLINE holds the rest when it fits, else zeros.
#include <cstring>
#include <string>

#include "config/sys_cfg.h"
#include "fuzz_util.h"

namespace fuzz {
SeedList Seeds() {
  std::string all626(2044, '\1'), all652(1136, '\2');
  return {
      {"626m", std::string(1, '\0') + all626 + std::string(240, 'o')},
      {"652m_new", std::string(1, '\3') + all652 + "admin"},
      {"short", std::string(1, '\1') + std::string(1000, 's')},
      {"long_tail", std::string(1, '\2') + all626 + std::string(241, 't')},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int peripheral = data[0] & 1, newPppoe = (data[0] >> 1) & 1;
  const uint8_t* reply = data + 1;
  const w32::DWORD length = static_cast<w32::DWORD>(size - 1);
  SysCfgBlockSet blocks;
  std::memset(&blocks, 0xEE, sizeof(blocks));
  const SysCfgBlockSet before = blocks;
  const int ok = SplitAllReply(reply, length, peripheral, newPppoe, &blocks);
  const w32::DWORD fixed = AllReplyFixedSize(peripheral);
  if (length < fixed) {
    FUZZ_CHECK(ok == 0, "a short reply was taken");
    FUZZ_CHECK(std::memcmp(&blocks, &before, sizeof(blocks)) == 0, "a short reply stored bytes");
    return 0;
  }
  FUZZ_CHECK(ok == 1, "a complete reply was refused");
  FUZZ_CHECK(std::memcmp(blocks.INF, reply, 44) == 0, "INF");
  const w32::BYTE* pppoe = newPppoe ? blocks.PPPOE_New : blocks.PPPOE_Old;
  const w32::BYTE* other = newPppoe ? blocks.PPPOE_Old : blocks.PPPOE_New;
  FUZZ_CHECK(std::memcmp(pppoe, reply + 820, 68) == 0, "PPPOE slot");
  FUZZ_CHECK(std::memcmp(other, before.PPPOE_Old, 68) == 0, "the other PPPOE slot changed");
  FUZZ_CHECK(std::memcmp(blocks.ALARM, reply + 1096, 24) == 0, "ALARM");
  if (peripheral) {
    FUZZ_CHECK(std::memcmp(blocks.PERI, reply + 1120, 16) == 0, "PERI");
    FUZZ_CHECK(std::memcmp(blocks.DVRREC, before.DVRREC, 132) == 0, "DVRREC on a PERI family");
  } else {
    FUZZ_CHECK(std::memcmp(blocks.DVRREC, reply + 1912, 132) == 0, "DVRREC");
  }
  const w32::DWORD rest = length - fixed;
  w32::BYTE online[240] = {};
  if (rest <= 240) std::memcpy(online, reply + fixed, rest);
  FUZZ_CHECK(std::memcmp(blocks.ONLINE, online, 240) == 0, "ONLINE");
  return 0;
}

// The settings sheet's loaded values and its pages' starting values, taken
// from configuration blocks of any content. Input: a model byte, four
// firmware characters, then the bytes of the blocks. Every text ends inside
// its field (the title, the time server and the sender's continuation end
// with their block), and what the pages that start from the blocks hold is
// what the sheet loads.
#include <cstring>
#include <memory>
#include <string>

#include "config/block_fields.h"
#include "config/system_sheet.h"
#include "core/app_state.h"
#include "core/utilities.h"
#include "fuzz_util.h"

namespace fuzz {
SeedList Seeds() {
  // A model byte and four firmware characters ("10" and two zeros: a
  // version text of another length), then the blocks.
  auto head = [](char model, const char* firmware) {
    return std::string(1, model) + std::string(firmware, 4);
  };
  const std::string zero(sizeof(SysCfgBlockSet), '\0'), full(sizeof(SysCfgBlockSet), 'x');
  return {
      {"zero_626", head(0, "1078") + zero},
      {"full_652", head(2, "1013") + full},
      {"full_830_old", head(3, "1002") + full},
      {"full_351", head(4, "10\0\0") + full},
  };
}
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kModels[] = {"626M", "618M", "652M", "830T", "351H", "999X"};
  if (size < 5) return 0;
  static auto app = std::make_unique<CAppState>();
  g_lpApp = app.get();
  std::memset(&app->SysCfgBlocks, 0, sizeof(app->SysCfgBlocks));
  app->str_ProductID = kModels[data[0] % 6];
  app->str_FWVersion = std::string(reinterpret_cast<const char*>(data) + 1, 4).c_str();
  const size_t n = std::min(size - 5, sizeof(SysCfgBlockSet));
  std::memcpy(&app->SysCfgBlocks, data + 5, n);
  {
    MySystemDialog sheet;
    sheet.LoadSystemConfig();
    FUZZ_CHECK(sheet.m_cfgMailFrom.GetLength() <= 15 + 27, "sender longer than its fields");
    FUZZ_CHECK(sheet.m_cfgSntpServer.GetLength() <= 28, "time server past its field");
    FUZZ_CHECK(sheet.m_cfgTitle.GetLength() <= 16, "title past its field");
    FUZZ_CHECK(sheet.m_cfgFtpServer.GetLength() < 32 && sheet.m_cfgFtpUser.GetLength() < 16,
               "FTP text past its field");
    FUZZ_CHECK(sheet.m_cfgChannel1Name.GetLength() <= 3, "channel name past three characters");
    FUZZ_CHECK(sheet.m_cfgDdnsDomain.GetLength() <= 48, "domain past its field");
    // The pages read the blocks only when they are shown, and APPLY reads no
    // page that was not. A DDNS page shown and left alone makes APPLY write
    // no provider: its list position (none where the single-provider list
    // lacks it) names the stored provider, or equals the loaded one.
    const bool single = HasCapability(128) != 0;
    const CString stored = BlockText(app->SysCfgBlocks.SMTP, 88, 16);
    int shown = ShownDdnsProvider(stored, single, CDNSPage().m_iProvider);
    if (single && shown > 0) shown = -1;
    FUZZ_CHECK(DdnsProviderToSend(shown, sheet.m_cfgDdnsProvider, stored, single) == nullptr,
               "an untouched DDNS page sends a provider");
  }
  g_lpApp = nullptr;
  return 0;
}

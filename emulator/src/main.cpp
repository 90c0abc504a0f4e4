// dvr-emulator: the emulated device as a program of its own.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "emu/device.h"
#include "emu/faults.h"

namespace {

const char kUsage[] =
    "usage: dvr-emulator [options]\n"
    "Serves an emulated network video recorder until interrupted.\n"
    "\n"
    "  --model M          626M 618M 614M 652M 830T 351H 353H 355H (default 626M)\n"
    "  --firmware XXXX    firmware version text (default: the newest of the model)\n"
    "  --account U:P:L[:T] user, password, level 30/20/10/0, life time in minutes\n"
    "                     (repeatable; default admin:admin:30 and user:user:10)\n"
    "  --max-users N      simultaneous sessions before logins get 202 (default 5)\n"
    "  --multich          626M family: multi-channel recorder\n"
    "  --channels N       camera channels 1-16 (default: the model's, 626M/351H 16,\n"
    "                     618M/353H 8, 614M/355H 4, 652M 2, 830T 1)\n"
    "  --pal              PAL video standard (default NTSC)\n"
    "  --fps N            live stream frame rate (default 10; 0 = as fast as the client reads)\n"
    "  --plain-picture    each channel's picture one flat colour, without text\n"
    "  --address A        address to listen on (default 127.0.0.1)\n"
    "  --port N           web port (default 0: any free port)\n"
    "  --discovery        answer UDP discovery (binds UDP on all addresses)\n"
    "  --discovery-port N UDP port of discovery requests (default 7777)\n"
    "  --answer-port N    UDP port discovery answers go to (default 3332)\n"
    "  --discovery-type N type code of search answers (default: the model's)\n"
    "  --mac HEX12        MAC address (default 0011223344AB)\n"
    "  --host-name NAME   host name of the login reply (default DVR1)\n"
    "  --capabilities N   INF capability bits (default 3: R.E.T.R. and hot point)\n"
    "  --video-loss MASK  channels without signal, bit n = channel n+1\n"
    "  --frame-text TEXT  text carried in every frame header\n"
    "  --reboot-ms N      how long a reboot keeps the device away (default 5000)\n"
    "  --flash-delay-ms N grace before units of a closed firmware upload flash (default 1000)\n"
    "  --session-idle-ms N  idle sessions retire after this (default 60000)\n"
    "  --fault TEXT       add a fault, e.g. \"login-busy count=2\" (repeatable):\n";
// Then the fault kinds and modes (from the parser's table), then:
const char kUsageEnd[] =
    "                     every fault takes count=N (default 1, -1 = forever)\n"
    "  --help             this text\n";

int Number(const char* opt, const char* text) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  if (*text == '\0' || *end != '\0')
    throw std::invalid_argument(std::string(opt) + ": not a number");
  return static_cast<int>(v);
}

emu::Account ParseAccount(const std::string& text) {
  emu::Account a;
  size_t p1 = text.find(':'), p2 = text.find(':', p1 + 1);
  if (p1 == std::string::npos || p2 == std::string::npos)
    throw std::invalid_argument("--account wants user:password:level[:lifetime]");
  a.user = text.substr(0, p1);
  a.password = text.substr(p1 + 1, p2 - p1 - 1);
  const size_t p3 = text.find(':', p2 + 1);
  a.level = Number("--account", text.substr(p2 + 1, p3 - p2 - 1).c_str());
  if (p3 != std::string::npos) a.lifetime_minutes = Number("--account", text.c_str() + p3 + 1);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  emu::DeviceConfig cfg;
  // A device left running for days keeps only its newest requests.
  cfg.log_limit = 1000;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string opt = argv[i];
      auto value = [&]() -> const char* {
        if (i + 1 >= argc) throw std::invalid_argument(opt + " needs a value");
        return argv[++i];
      };
      if (opt == "--help" || opt == "-h") {
        std::fputs(kUsage, stdout);
        std::fputs(emu::FaultUsage().c_str(), stdout);
        std::fputs(kUsageEnd, stdout);
        return 0;
      } else if (opt == "--model")
        cfg.model = value();
      else if (opt == "--firmware")
        cfg.firmware = value();
      else if (opt == "--account")
        cfg.accounts.push_back(ParseAccount(value()));
      else if (opt == "--max-users")
        cfg.max_users = Number("--max-users", value());
      else if (opt == "--multich")
        cfg.multich = true;
      else if (opt == "--channels")
        cfg.channels = Number("--channels", value());
      else if (opt == "--pal")
        cfg.video_mode = 1;
      else if (opt == "--fps")
        cfg.fps = Number("--fps", value());
      else if (opt == "--plain-picture")
        cfg.plain_picture = true;
      else if (opt == "--address")
        cfg.address = value();
      else if (opt == "--port")
        cfg.web_port = static_cast<uint16_t>(Number("--port", value()));
      else if (opt == "--discovery")
        cfg.discovery = true;
      else if (opt == "--discovery-port")
        cfg.discovery_port = static_cast<uint16_t>(Number(argv[i], value()));
      else if (opt == "--answer-port")
        cfg.discovery_answer_port = static_cast<uint16_t>(Number(argv[i], value()));
      else if (opt == "--discovery-type")
        cfg.discovery_type = Number("--discovery-type", value());
      else if (opt == "--mac")
        cfg.mac = value();
      else if (opt == "--host-name")
        cfg.host_name = value();
      else if (opt == "--capabilities")
        cfg.capabilities = static_cast<uint32_t>(Number("--capabilities", value()));
      else if (opt == "--video-loss")
        cfg.video_loss = static_cast<uint32_t>(Number("--video-loss", value()));
      else if (opt == "--frame-text")
        cfg.frame_text = value();
      else if (opt == "--reboot-ms")
        cfg.reboot_ms = Number("--reboot-ms", value());
      else if (opt == "--flash-delay-ms")
        cfg.flash_delay_ms = Number("--flash-delay-ms", value());
      else if (opt == "--session-idle-ms")
        cfg.session_idle_ms = Number(argv[i], value());
      else if (opt == "--fault")
        cfg.faults.push_back(emu::ParseFault(value()));
      else
        throw std::invalid_argument("unknown option " + opt + " (see --help)");
    }
    if (!emu::IsKnownModel(cfg.model)) throw std::invalid_argument("unknown model " + cfg.model);

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    emu::Device device(cfg);
    device.Start();
    std::printf(
        "dvr-emulator: model %s firmware %s listening on %s\n", cfg.model.c_str(),
        cfg.firmware.empty() ? emu::DefaultFirmware(cfg.model).c_str() : cfg.firmware.c_str(),
        device.Address().c_str());
    if (device.DiscoveryPort() != 0)
      std::printf("dvr-emulator: discovery on UDP port %u\n", device.DiscoveryPort());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    device.Stop();
    std::printf("dvr-emulator: stopped\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dvr-emulator: %s\n", e.what());
    return 2;
  }
}
